// PNG decoding with libpng over a File.
//
// libpng is C: a C++ exception must never unwind through its frames. Its errors therefore
// take the way libpng intends, png_error -> error callback -> longjmp back to the setjmp in
// ReadImage, and read failures of the File are caught in the read callback and turned into
// png_error. ReadImage keeps no object with a destructor in its frame, and everything it
// allocates lives in PngReader, owned by the caller, so a longjmp skips nothing.
#include "resources/DecodedImage.h"

#include "core/Debug.h"
#include "core/Exception.h"
#include "files/File.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <new>

namespace
{

struct PngReader
{
    File* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    Byte* pixels = nullptr;
    char message[512] = {};
};

enum class ReadStatus
{
    Decoded,
    LibraryError,  // message holds libpng's text
    InvalidFormat, // 16-bit samples or an unexpected layout after conversion
    TooLarge,
};

// Reads exactly count bytes; false on a short read or a read error of either back-end.
Bool ReadFully(File& file, void* buffer, Int32 count)
{
    Byte* bytes = static_cast<Byte*>(buffer);
    Int32 total = 0;
    while (total < count)
    {
        Int32 result = file.Read(bytes + total, count - total);
        if (result <= 0)
            return false;
        total += result;
    }
    return true;
}

void OnError(png_structp png, png_const_charp text)
{
    PngReader* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "libpng error: %s\n", text);
    png_longjmp(png, 1);
}

// Warnings (bad ancillary chunks and the like) are not worth any output.
void OnWarning(png_structp, png_const_charp)
{
}

void OnRead(png_structp png, png_bytep data, size_t length)
{
    PngReader* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    Bool complete = false;
    if (length <= size_t(INT_MAX))
    {
        try
        {
            complete = ReadFully(*reader->file, data, Int32(length));
        }
        catch (...)
        {
            complete = false; // a folder read at the end of the file throws
        }
    }
    // Outside the handler: longjmp must not leave a catch block.
    if (!complete)
        png_error(png, "Read Error");
}

ReadStatus ReadImage(PngReader& reader, DecodedImage& image)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)))
        return ReadStatus::LibraryError;

    png_set_read_fn(png, &reader, OnRead);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, g_nMaxImageSide, g_nMaxImageSide);
    png_read_info(png, info);

    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bitDepth = bitDepth;
    image.colorType = colorType;
    if (bitDepth > 8)
        return ReadStatus::InvalidFormat;

    // Textures are RGB or RGBA: palette and grey images are widened to that.
    Bool widened = false;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(png);
        widened = true;
    }
    else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        widened = true;
    }
    if (widened && png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);

    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bitDepth = png_get_bit_depth(png, info);
    image.colorType = png_get_color_type(png, info);
    image.rowBytes = Int32U(png_get_rowbytes(png, info));

    Int32U channels = png_get_channels(png, info);
    Int32U expected;
    if (image.colorType == PNG_COLOR_TYPE_RGBA)
        expected = 4;
    else if (image.colorType == PNG_COLOR_TYPE_RGB)
        expected = 3;
    else
        return ReadStatus::InvalidFormat;
    if (channels != expected || image.bitDepth != 8 ||
        Int64U(image.rowBytes) != Int64U(image.width) * expected)
        return ReadStatus::InvalidFormat;

    Int64U total = Int64U(image.rowBytes) * image.height;
    if (total > g_nMaxImageBytes)
        return ReadStatus::TooLarge;

    reader.pixels = new (std::nothrow) Byte[total];
    reader.rows = new (std::nothrow) png_bytep[image.height];
    if (reader.pixels == nullptr || reader.rows == nullptr)
        png_error(png, "Visual PNG: out of memory");

    // libpng delivers the top row first; it is stored last.
    for (Int32U k = 0; k < image.height; ++k)
        reader.rows[k] = reader.pixels + Int64U(image.height - 1 - k) * image.rowBytes;
    png_read_image(png, reader.rows);
    png_read_end(png, nullptr);

    image.components = expected;
    image.format = expected == 4 ? g_nImageFormatRGBA : g_nImageFormatRGB;
    return ReadStatus::Decoded;
}

} // namespace

DecodedImage DecodePng(File& file, String* failure)
{
    DecodedImage image;
    file.Open(true);

    String reason;
    png_byte signature[8];
    Bool isPng = false;
    try
    {
        isPng = ReadFully(file, signature, 8) && png_sig_cmp(signature, 0, 8) == 0;
    }
    catch (const Exception&)
    {
        isPng = false; // shorter than a signature
    }

    if (!isPng)
    {
        reason = String("not a PNG file : ") + file.GetPath();
    }
    else
    {
        PngReader reader;
        reader.file = &file;
        reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
        if (reader.png != nullptr)
            reader.info = png_create_info_struct(reader.png);
        if (reader.png == nullptr || reader.info == nullptr)
        {
            png_destroy_read_struct(reader.png ? &reader.png : nullptr, nullptr, nullptr);
            reason = "libpng error: cannot create the read structures\n";
        }
        else
        {
            ReadStatus status = ReadImage(reader, image);
            png_destroy_read_struct(&reader.png, &reader.info, nullptr);
            delete[] reader.rows;
            if (status == ReadStatus::Decoded)
            {
                image.pixels.reset(reader.pixels);
                return image;
            }
            delete[] reader.pixels;
            if (status == ReadStatus::LibraryError)
                reason = reader.message;
            else if (status == ReadStatus::InvalidFormat)
                reason = String("invalid texture format : ") + file.GetPath();
            else
                reason = String("image too large : ") + file.GetPath();
        }
    }

    // A damaged or unsupported image is not an error: the texture simply gets no pixels.
    if (failure != nullptr)
        *failure = reason;
    DebugOutput(reason.GetBuffer());
    try
    {
        file.Close();
    }
    catch (const Exception&)
    {
    }
    return image;
}
