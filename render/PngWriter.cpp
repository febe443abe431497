/*
 * Builds each PNG as one complete file image in memory, then writes it out with plain POSIX calls.
 * The constructor sizes the buffers and fills in the signature and IHDR, which stay the same for
 * every frame. Write replaces only what follows them, one IDAT and the closing IEND. Calls share
 * the buffers and the stream, so they must not overlap.
 */
#include "render/PngWriter.h"

#include "core/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// PNG stores its integers high byte first, whatever the machine's order: 640 becomes 00 00 02 80.
void PutBig32(unsigned char* at, uLong value)
{
    at[0] = (unsigned char)(value >> 24);
    at[1] = (unsigned char)(value >> 16);
    at[2] = (unsigned char)(value >> 8);
    at[3] = (unsigned char)value;
}

// Length, type, data already in place at `chunk + 8`, then the CRC; the chunk's full size.
size_t SealChunk(unsigned char* chunk, const char* type, size_t length)
{
    PutBig32(chunk, uLong(length));
    std::memcpy(chunk + 4, type, 4);
    // The CRC covers the type and the data but not the length field, hence 4 bytes more than the
    // data.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk + 4, uInt(length + 4));
    PutBig32(chunk + 8 + length, crc);
    return length + 12;
}

// Signature plus IHDR.
const size_t kHeaderSize = 8 + 25;

} // namespace

PngWriter::PngWriter(Int32U width, Int32U height) : m_nWidth(width), m_nHeight(height)
{
    std::memset(&m_stream, 0, sizeof m_stream);
    // Fastest level: frames are many and large, and the pixels decide the bytes anyway.
    if (deflateInit(&m_stream, Z_BEST_SPEED) != Z_OK)
        throw RunTimeException("cannot start the PNG compressor");
    // For 2x2 pixels this is 2 * (1 + 6) = 14 bytes.
    m_raw.resize(size_t(height) * (1 + size_t(width) * 3));
    m_file.resize(kHeaderSize + 12 + deflateBound(&m_stream, uLong(m_raw.size())) + 12);

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char* out = m_file.data();
    std::memcpy(out, kSignature, 8);
    unsigned char* header = out + 8 + 8;
    PutBig32(header, width);
    PutBig32(header + 4, height);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filters (each row says "none")
    header[12] = 0; // not interlaced
    SealChunk(out + 8, "IHDR", 13);
}

PngWriter::~PngWriter()
{
    deflateEnd(&m_stream);
}

void PngWriter::Write(const char* path, const unsigned char* bottomUpRgb)
{
    const size_t rowBytes = size_t(m_nWidth) * 3;
    for (Int32U y = 0; y < m_nHeight; ++y)
    {
        // The source row is counted from the end, so y = 0 takes the last row in memory, the top
        // of the picture.
        unsigned char* row = m_raw.data() + size_t(y) * (rowBytes + 1);
        row[0] = 0;
        std::memcpy(row + 1, bottomUpRgb + size_t(m_nHeight - 1 - y) * rowBytes, rowBytes);
    }

    unsigned char* idat = m_file.data() + kHeaderSize;
    // Starts a new stream while keeping the compressor's memory and level.
    deflateReset(&m_stream);
    m_stream.next_in = m_raw.data();
    m_stream.avail_in = uInt(m_raw.size());
    m_stream.next_out = idat + 8;
    m_stream.avail_out = uInt(m_file.size() - kHeaderSize - 8 - 12 - 12);
    if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
        throw RunTimeException("PNG compression failed");
    size_t size = kHeaderSize + SealChunk(idat, "IDAT", m_stream.total_out);
    size += SealChunk(m_file.data() + size, "IEND", 0);

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw RunTimeException(String::Format("cannot write %s: %s", path, std::strerror(errno)));
    const unsigned char* data = m_file.data();
    size_t left = size;
    int error = 0;
    while (left > 0)
    {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write just loops for the rest; a write of 0 bytes counts as EIO, or the loop
        // might never end.
        if (n <= 0)
        {
            error = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        left -= size_t(n);
    }
    // Close can report a write error that came late; an earlier error is kept, as it came first.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw RunTimeException(String::Format("cannot write %s: %s", path, std::strerror(error)));
}
