// Writes PNG test images with libpng.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Holds one PNG as plain data, which WritePng turns into a file: it checks the row count, gathers
// row pointers and passes them to Write, where the libpng calls run behind a setjmp. PatternPng
// fills such a picture with predictable bytes. An empty palette, an empty transparency or a zero
// gamma means that the matching chunk is left out.
struct PngPicture
{
    unsigned width = 1;
    unsigned height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> transparency; // tRNS: palette alphas
    double gamma = 0.0;                 // written as gAMA when not 0
    // Top row first, each row as libpng takes it (packed for bit depths below 8, big-endian
    // samples for 16-bit).
    std::vector<std::vector<png_byte>> rows;
};

namespace png_writer_detail
{
// Everything with a destructor lives in the caller; a libpng error longjmps back here.
inline bool Write(FILE* out, const PngPicture& picture, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Returns nonzero when a libpng call below fails; then only the structs are freed, and the
    // caller still closes the FILE. Neither png nor info changes after this point, so both keep
    // their values across the jump.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    // The header comes first because the palette setter checks its data against the colour type
    // given here.
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()),
                     nullptr);
    if (picture.gamma != 0.0)
        png_set_gAMA(png, info, picture.gamma);
    png_write_info(png, info);
    // Runs the interlace passes itself, so rows holds whole-image rows either way.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace png_writer_detail

inline void WritePng(const std::string& path, const PngPicture& picture)
{
    std::vector<png_bytep> rows;
    for (const auto& row : picture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // Checked before the file is opened, so a mismatch leaves an existing file untouched. Only the
    // number of rows is compared; their length is up to the caller, 12 bytes for 3 RGBA pixels of
    // 8 bits.
    if (rows.size() != picture.height)
        throw std::runtime_error("PngPicture rows do not match its height");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot create " + path);
    bool written = png_writer_detail::Write(out, picture, rows.data());
    std::fclose(out);
    if (!written)
        throw std::runtime_error("libpng could not write " + path);
}

// An 8-bit image whose byte at (x, y, channel) is (x * 7 + y * 13 + channel * 50) & 255.
inline PngPicture PatternPng(unsigned width, unsigned height, int colorType)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = colorType;
    // Anything but RGBA gets three channels. Byte (30, 5, 3) is 210 + 65 + 150 = 425, stored as
    // 169.
    unsigned channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    for (unsigned y = 0; y < height; ++y)
    {
        std::vector<png_byte> row;
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < channels; ++c)
                row.push_back(png_byte((x * 7 + y * 13 + c * 50) & 255));
        picture.rows.push_back(row);
    }
    return picture;
}
