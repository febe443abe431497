// libFuzzer target: the PNG decoder on arbitrary bytes (chunk checksums made valid) read
// from a folder file.
#include "core/Exception.h"
#include "files/Directory.h"
#include "files/File.h"
#include "resources/DecodedImage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Plain buffers: the clean-up at exit must not meet destroyed strings.
char g_folder[128];
char g_input[160];

void RemoveScratch()
{
    std::remove(g_input);
    rmdir(g_folder);
}

const char* InputPath()
{
    if (g_folder[0] == '\0')
    {
        std::snprintf(g_folder, sizeof g_folder, "/dev/shm/corvalis-fuzz-png-%d", int(getpid()));
        std::snprintf(g_input, sizeof g_input, "%s/input.png", g_folder);
        mkdir(g_folder, 0700);
        std::atexit(RemoveScratch);
    }
    return g_input;
}

// libpng rejects a chunk whose checksum is wrong before looking inside it, so mutated
// inputs would rarely get past the first chunk: recompute every complete chunk's CRC.
std::vector<uint8_t> WithValidChecksums(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    size_t at = 8;
    while (at + 12 <= bytes.size())
    {
        uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                          uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        if (length > bytes.size() - at - 12)
            break;
        uLong crc = crc32(0L, bytes.data() + at + 4, uInt(length + 4));
        size_t end = at + 8 + length;
        bytes[end] = uint8_t(crc >> 24);
        bytes[end + 1] = uint8_t(crc >> 16);
        bytes[end + 2] = uint8_t(crc >> 8);
        bytes[end + 3] = uint8_t(crc);
        at = end + 4;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes = WithValidChecksums(data, size);
    FILE* out = std::fopen(InputPath(), "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(bytes.data(), 1, size, out) != size)
        std::abort();
    std::fclose(out);

    Directory directory(g_folder);
    File file(directory, "input.png");
    // Bad data must come back as an image without pixels, never as an exception.
    DecodedImage image = DecodePng(file);
    if (image.HasPixels())
    {
        Int64U bytes = image.GetPixelBytes();
        if (bytes != Int64U(image.width) * image.components * image.height)
            std::abort();
        // Touch the whole buffer so the sanitizers see any short allocation.
        volatile Byte sum = 0;
        for (Int64U i = 0; i < bytes; i += 61)
            sum = sum + image.pixels[i];
        sum = sum + image.pixels[bytes - 1];
    }
    return 0;
}
