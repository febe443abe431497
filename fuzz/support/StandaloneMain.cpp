// Runs a libFuzzer target where libFuzzer is not available (the gcc trees): each seed file once,
// then a fixed number of inputs made from them by a fixed pseudo-random sequence of byte
// mutations, so a short run costs the same every time. The first sanitizer report or signal
// ends the process as it would end a fuzzing run; in a sanitizer build the input it ran is
// written to crash-standalone-<pid> in the working directory first, to replay with that file
// as the only argument.
//   fuzz_<name> [-runs=N] [-seed=S] [file or folder ...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(CORVALIS_SANITIZE)
#include <sanitizer/common_interface_defs.h>

#include <unistd.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Bytes* g_pCurrent = nullptr;

#if defined(CORVALIS_SANITIZE)
void SaveCurrentInput()
{
    if (g_pCurrent == nullptr)
        return;
    char path[64];
    std::snprintf(path, sizeof path, "crash-standalone-%d", int(getpid()));
    if (std::FILE* out = std::fopen(path, "wb"))
    {
        std::fwrite(g_pCurrent->data(), 1, g_pCurrent->size(), out);
        std::fclose(out);
        std::fprintf(stderr, "the input is in %s\n", path);
    }
}
#endif

void Run(const Bytes& input)
{
    g_pCurrent = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_pCurrent = nullptr;
}

Bytes Mutate(const std::vector<Bytes>& seeds, std::mt19937& random)
{
    // One in eight: fresh bytes (for the script targets, a program of calls rather than a
    // damaged seed text).
    if (seeds.empty() || random() % 8 == 0)
    {
        Bytes fresh(1 + random() % 512);
        for (auto& byte : fresh)
            byte = Bytes::value_type(random());
        return fresh;
    }
    Bytes out = seeds[random() % seeds.size()];
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits; ++e)
    {
        switch (random() % 5)
        {
        case 0: // a new byte anywhere
            out.insert(out.begin() + (out.empty() ? 0 : random() % (out.size() + 1)),
                       Bytes::value_type(random()));
            break;
        case 1: // a byte changed
            if (!out.empty())
                out[random() % out.size()] = Bytes::value_type(random());
            break;
        case 2: // a run cut out
            if (!out.empty())
            {
                const std::size_t at = random() % out.size();
                out.erase(out.begin() + at,
                          out.begin() + std::min(out.size(), at + 1 + random() % 16));
            }
            break;
        case 3: // a run of random bytes appended
            for (int n = int(random() % 32); n > 0; --n)
                out.push_back(Bytes::value_type(random()));
            break;
        default: // a piece of another seed spliced in
        {
            const Bytes& other = seeds[random() % seeds.size()];
            if (!other.empty())
            {
                const std::size_t from = random() % other.size();
                const std::size_t length =
                    std::min<std::size_t>(other.size() - from, 1 + random() % 64);
                out.insert(out.begin() + (out.empty() ? 0 : random() % (out.size() + 1)),
                           other.begin() + from, other.begin() + from + length);
            }
        }
        }
    }
    if (out.size() > (1u << 16))
        out.resize(1u << 16);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
#if defined(CORVALIS_SANITIZE)
    __sanitizer_set_death_callback(SaveCurrentInput);
#endif
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long runs = 100;
    unsigned seed = 1;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "-runs=", 6) == 0)
            runs = std::atol(argv[i] + 6);
        else if (std::strncmp(argv[i], "-seed=", 6) == 0)
            seed = unsigned(std::atol(argv[i] + 6));
        else if (std::filesystem::is_directory(argv[i]))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                seeds.push_back(ReadFile(file));
        }
        else
            seeds.push_back(ReadFile(argv[i]));
    }
    for (const Bytes& input : seeds)
        Run(input);
    std::mt19937 random(seed);
    for (long n = 0; n < runs; ++n)
        Run(Mutate(seeds, random));
    std::printf("Done %zu seeds and %ld made inputs\n", seeds.size(), runs);
    return 0;
}
