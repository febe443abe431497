// PNG decoding over files read from a folder and from a zip archive.
#include "TestPngWriter.h"
#include "ResourceFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

// Tests add all their entries first and then call Decode, which writes the store once and reads
// every later entry from that same directory.
class PngDecoderTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        scratch = TestScratchFolder();
        // The scratch folder is known only at this point, so the placeholder store built with an
        // empty path is replaced before any entry is added.
        store = Store(scratch);
    }

    // Writes the PNG to a scratch file and adds it to the store under name.
    void AddPng(const std::string& name, const PngPicture& picture)
    {
        // The source file lies beside the tree folder rather than in it, so it never appears as an
        // entry. Its path is predictable, which lets a test read the encoded bytes back and damage
        // them.
        std::string path = scratch + "/source-" + name;
        WritePng(path, picture);
        store.AddFile(name, path);
    }

    // Decodes the entry through the directory the store became.
    DecodedImage Decode(const std::string& name, String* failure = nullptr)
    {
        // The store is written on the first call only. An entry added after that would not reach
        // the directory, so every AddPng and Add must come before the first Decode.
        if (!directory)
            directory = std::make_unique<Directory>(store.Write(GetParam()).c_str());
        File file(*directory, name.c_str());
        DecodedImage image = DecodePng(file, failure);
        EXPECT_EQ(file.IsOpen(), image.HasPixels()) << "a failed decoding closes its file";
        return image;
    }

    std::string scratch;
    Store store{""};
    std::unique_ptr<Directory> directory;
};

INSTANTIATE_TEST_SUITE_P(Stores, PngDecoderTest, testing::Values(false, true), BackendName);

// Row k of the decoded buffer must be row height-1-k of the source.
void ExpectBottomRowFirst(const DecodedImage& image, const PngPicture& picture)
{
    // A failed ASSERT leaves only this helper, not the calling test, so checks that follow the
    // call still run.
    ASSERT_TRUE(image.HasPixels());
    ASSERT_EQ(image.GetPixelBytes(), Int64U(image.rowBytes) * picture.height);
    for (unsigned k = 0; k < picture.height; ++k)
    {
        // With a height of 2, buffer row 0 is compared with source row 1, and buffer row 1 with
        // source row 0.
        const auto& source = picture.rows[picture.height - 1 - k];
        ASSERT_EQ(source.size(), image.rowBytes);
        ASSERT_EQ(std::memcmp(image.pixels.get() + size_t(k) * image.rowBytes, source.data(),
                              source.size()),
                  0)
            << "buffer row " << k;
    }
}

TEST_P(PngDecoderTest, RgbaImageIsStoredBottomRowFirst)
{
    PngPicture picture = PatternPng(256, 128, PNG_COLOR_TYPE_RGBA);
    AddPng("big.png", picture);
    DecodedImage image = Decode("big.png");

    EXPECT_EQ(image.width, 256u);
    EXPECT_EQ(image.height, 128u);
    EXPECT_EQ(image.format, g_nImageFormatRGBA);
    EXPECT_EQ(image.format, 0x1908u); // GL_RGBA
    EXPECT_EQ(image.components, 4u);
    // 256 pixels of 4 bytes give 1024 bytes a row, and 128 such rows give the 131072 bytes
    // expected below.
    EXPECT_EQ(image.rowBytes, 1024u);
    EXPECT_EQ(image.GetPixelBytes(), 131072u);
    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(std::memcmp(image.pixels.get(), picture.rows[127].data(), 1024), 0);
    ExpectBottomRowFirst(image, picture);
}

TEST_P(PngDecoderTest, RgbRowsAreTightlyPacked)
{
    // Odd widths make padding visible: 3 pixels of 3 bytes are 9 bytes and 13 pixels are 39, while
    // rows aligned to four bytes would take 12 and 40.
    PngPicture small = PatternPng(3, 2, PNG_COLOR_TYPE_RGB);
    PngPicture interlaced = PatternPng(13, 9, PNG_COLOR_TYPE_RGB);
    interlaced.interlaced = true;
    AddPng("small.png", small);
    AddPng("interlaced.png", interlaced);

    DecodedImage image = Decode("small.png");
    EXPECT_EQ(image.format, g_nImageFormatRGB);
    EXPECT_EQ(image.format, 0x1907u); // GL_RGB
    EXPECT_EQ(image.components, 3u);
    EXPECT_EQ(image.rowBytes, 9u);
    ExpectBottomRowFirst(image, small);

    DecodedImage adam7 = Decode("interlaced.png");
    EXPECT_EQ(adam7.rowBytes, 39u);
    ExpectBottomRowFirst(adam7, interlaced);
}

TEST_P(PngDecoderTest, GreyAndPaletteImagesBecomeRgbOrRgba)
{
    const png_color palette[] = {{10, 20, 30}, {200, 150, 100}};
    const struct
    {
        const char* name;
        int colorType;
        int bitDepth;
        unsigned width;
        // Holds the row as packed in the PNG, not one byte per pixel. At 1 bit, 0xA0 starts with
        // the bits 1, 0, 1, which become white, black, white. At 4 bits, 0x10 0x10 gives the
        // palette indexes 1, 0, 1 and one unused half byte.
        std::vector<png_byte> row;
        bool withPalette;
        // One alpha value per palette entry. With {255, 0} entry 1 is transparent, so the indexes
        // {1, 0} decode to alpha 0 and then 255. An empty list leaves the image without alpha and
        // the result is RGB.
        std::vector<png_byte> transparency;
        Int32U expectedFormat;
        std::vector<png_byte> expected;
    } cases[] = {
        {"grey.png",
         PNG_COLOR_TYPE_GRAY,
         8,
         2,
         {10, 200},
         false,
         {},
         g_nImageFormatRGB,
         {10, 10, 10, 200, 200, 200}},
        {"grey1.png",
         PNG_COLOR_TYPE_GRAY,
         1,
         3,
         {0xA0},
         false,
         {},
         g_nImageFormatRGB,
         {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"greyalpha.png",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         1,
         {30, 128},
         false,
         {},
         g_nImageFormatRGBA,
         {30, 30, 30, 128}},
        {"palette.png",
         PNG_COLOR_TYPE_PALETTE,
         8,
         2,
         {1, 0},
         true,
         {},
         g_nImageFormatRGB,
         {200, 150, 100, 10, 20, 30}},
        {"palette4.png",
         PNG_COLOR_TYPE_PALETTE,
         4,
         3,
         {0x10, 0x10},
         true,
         {},
         g_nImageFormatRGB,
         {200, 150, 100, 10, 20, 30, 200, 150, 100}},
        {"alphapalette.png",
         PNG_COLOR_TYPE_PALETTE,
         8,
         2,
         {1, 0},
         true,
         {255, 0},
         g_nImageFormatRGBA,
         {200, 150, 100, 0, 10, 20, 30, 255}},
    };
    // Adding and decoding need separate loops, because the first Decode writes the store and later
    // additions would be missed.
    for (const auto& c : cases)
    {
        PngPicture picture;
        picture.width = c.width;
        // A single row keeps the bottom-first order out of the expected bytes.
        picture.height = 1;
        picture.colorType = c.colorType;
        picture.bitDepth = c.bitDepth;
        picture.rows = {c.row};
        if (c.withPalette)
            picture.palette.assign(std::begin(palette), std::end(palette));
        picture.transparency = c.transparency;
        AddPng(c.name, picture);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecodedImage image = Decode(c.name);
        ASSERT_TRUE(image.HasPixels());
        EXPECT_EQ(image.format, c.expectedFormat);
        EXPECT_EQ(image.components, c.expectedFormat == g_nImageFormatRGBA ? 4u : 3u);
        EXPECT_EQ(image.bitDepth, 8);
        EXPECT_EQ(
            std::vector<png_byte>(image.pixels.get(), image.pixels.get() + image.GetPixelBytes()),
            c.expected);
    }
}

TEST_P(PngDecoderTest, BadImagesGiveNoPixelsAndNoException)
{
    PngPicture deep = PatternPng(4, 2, PNG_COLOR_TYPE_RGB);
    deep.bitDepth = 16;
    // Samples of 16 bits need twice the bytes, so each 12-byte RGB row grows to 24. The file is
    // then a valid PNG that is refused for its depth alone.
    for (auto& row : deep.rows)
        row.resize(row.size() * 2, 0x7f);
    AddPng("deep.png", deep);
    PngPicture deepAlpha = PatternPng(4, 2, PNG_COLOR_TYPE_RGBA);
    deepAlpha.bitDepth = 16;
    for (auto& row : deepAlpha.rows)
        row.resize(row.size() * 2, 0x7f);
    AddPng("deepalpha.png", deepAlpha);

    AddPng("whole.png", PatternPng(256, 128, PNG_COLOR_TYPE_RGBA));
    std::string whole = ReadBytes(scratch + "/source-whole.png");
    store.Add("truncated.png", whole.substr(0, whole.size() / 2));
    // The closing IEND chunk carries no data and takes 12 bytes: length, type and checksum, 4
    // each.
    store.Add("noend.png", whole.substr(0, whole.size() - 12)); // IEND missing
    std::string badCrc = whole;
    // The checksum starts at offset 29, after the 8-byte signature, 4 of length, 4 of type and 13
    // of header data. XOR with a nonzero value is sure to change the byte.
    badCrc[29] ^= 0x55; // inside the IHDR checksum
    store.Add("badcrc.png", badCrc);
    // These 8 bytes are the whole signature, so the file passes as a PNG and fails later inside
    // libpng, unlike the text and empty entries.
    store.Add("signature.png", whole.substr(0, 8));
    store.Add("text.png", "this is not an image at all");
    store.Add("empty.png", "");
    // One pixel over the width limit, with a height of 1 to keep the file small.
    AddPng("wide.png", PatternPng(g_nMaxImageSide + 1, 1, PNG_COLOR_TYPE_RGB));

    const struct
    {
        const char* name;
        const char* reason; // start of the failure text
    } cases[] = {
        {"deep.png", "invalid texture format : "},
        {"deepalpha.png", "invalid texture format : "},
        {"truncated.png", "libpng error: "},
        {"noend.png", "libpng error: "},
        {"badcrc.png", "libpng error: "},
        {"signature.png", "libpng error: "},
        {"text.png", "not a PNG file"},
        {"empty.png", "not a PNG file"},
        {"wide.png", "libpng error: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        String failure;
        DecodedImage image;
        EXPECT_NO_THROW(image = Decode(c.name, &failure));
        EXPECT_FALSE(image.HasPixels());
        EXPECT_EQ(image.GetPixelBytes(), 0u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of a libpng message is left unchecked.
        EXPECT_EQ(std::string(failure.GetBuffer()).rfind(c.reason, 0), 0u) << failure.GetBuffer();
    }

    String failure;
    Decode("deep.png", &failure);
    // The Decode calls above have already created the directory. This file is never opened and
    // only supplies the path that the message must end with.
    File deepFile(*directory, "deep.png");
    EXPECT_STREQ(
        failure.GetBuffer(),
        (std::string("invalid texture format : ") + deepFile.GetPath().GetBuffer()).c_str());
}

TEST_P(PngDecoderTest, OpenErrorsAreTheCallers)
{
    AddPng("ok.png", PatternPng(2, 2, PNG_COLOR_TYPE_RGB));
    // This local directory hides the fixture's member. Decode is not used here, so the test writes
    // the store itself.
    Directory directory(store.Write(GetParam()).c_str());
    File file(directory, "ok.png");
    // DecodePng opens the file itself, so one that is already open makes it throw. Unlike bad
    // image data, this is reported by an exception and not by an empty image.
    file.Open(true);
    EXPECT_EQ(MessageOf<LogicException>([&] { DecodePng(file); }), "File ok.png is ever openned");
}

} // namespace
