// corvalis-icons: draws the program's icon (demo/ProgramIcon.h, the window's own) for the
// desktop's icon theme at build time.
//   corvalis-icons FOLDER
// writes FOLDER/hicolor/NxN/apps/corvalis-qmx.png (RGBA) for every size the theme's usual
// folders hold, 16 to 256.
#include "demo/ProgramIcon.h"
#include "tools/PngFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: corvalis-icons FOLDER\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        std::vector<uint8_t> rgba(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const uint32_t argb = ProgramIconPixel(size, x, y);
                uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
                p[0] = uint8_t(argb >> 16);
                p[1] = uint8_t(argb >> 8);
                p[2] = uint8_t(argb);
                p[3] = uint8_t(argb >> 24);
            }
        const std::string dimension = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / "hicolor" / dimension / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / "corvalis-qmx.png").string();
        if (!WritePngFile(path, size, size, 4, rgba.data()))
        {
            std::fprintf(stderr, "corvalis-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
