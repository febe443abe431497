// Reading PNG files written by the programs under test, as 8-bit RGB rows top-down.
#pragma once

#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

struct RgbImage
{
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb; // top-down
    const unsigned char* At(unsigned x, unsigned y) const { return &rgb[(y * width + x) * 3]; }
};

// Throws std::runtime_error naming the file when it is no readable PNG (the test then fails
// with that message).
inline RgbImage ReadRgbPng(const std::string& path)
{
    RgbImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error("not a PNG: " + path);
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
    {
        png_image_free(&png);
        throw std::runtime_error("bad PNG data: " + path);
    }
    image.width = png.width;
    image.height = png.height;
    return image;
}
