// PNG files of rendered frames. One writer serves a whole render: its buffers and the deflate
// stream are made once, so writing a frame allocates nothing. Same pixels, same bytes.
#pragma once

#include "core/Types.h"

#include <vector>
#include <zlib.h>

class PngWriter
{
public:
    PngWriter(Int32U width, Int32U height);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // RGB rows bottom-up, as glReadPixels gives them, written top-down. Throws RunTimeException
    // naming the file when it cannot be written whole.
    void Write(const char* path, const unsigned char* bottomUpRgb);

private:
    Int32U m_nWidth;
    Int32U m_nHeight;
    z_stream m_stream;
    std::vector<unsigned char> m_raw;  // filter byte + row, top-down
    std::vector<unsigned char> m_file; // the whole file
};
