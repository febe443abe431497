// A decoded image as the texture upload wants it: 8-bit RGB or RGBA rows, tightly packed,
// bottom row first (OpenGL's texture row 0).
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <memory>

class File;

// OpenGL's pixel format values, kept here so this layer needs no GL header.
const Int32U g_nImageFormatRGB = 0x1907;  // GL_RGB
const Int32U g_nImageFormatRGBA = 0x1908; // GL_RGBA

// Images larger than this are refused rather than allocated.
const Int32U g_nMaxImageSide = 16384;
const Int64U g_nMaxImageBytes = Int64U(256) << 20;

struct DecodedImage
{
    Int32U width = 0;
    Int32U height = 0;
    // As read from the PNG header (before conversion to RGB or RGBA).
    Int32 bitDepth = 0;
    Int32 colorType = 0;
    Int32U format = g_nImageFormatRGBA;
    Int32U components = 4;
    Int32U rowBytes = 0;
    // height rows of rowBytes bytes, the image's bottom row first; null when decoding failed.
    std::unique_ptr<Byte[]> pixels;

    Bool HasPixels() const { return pixels != nullptr; }
    Int64U GetPixelBytes() const { return pixels ? Int64U(rowBytes) * height : 0; }
};

// Opens the file for reading and decodes it as a PNG. Bad data never throws: a missing
// signature, a libpng error, an oversized or unsupported image (16-bit samples) give an
// image without pixels, and the reason goes to failure when given. Grey, grey+alpha and
// palette images are converted to RGB, or RGBA when they carry transparency.
// Errors of File::Open itself (already open, cannot open) propagate.
DecodedImage DecodePng(File& file, String* failure = nullptr);
