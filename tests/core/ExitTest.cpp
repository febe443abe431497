// Exit-time behaviour: singleton destruction order by longevity, the dead-reference rule,
// and the memory report. Each scenario runs in a fresh copy of this test program, started
// with CORVALIS_CORE_SCENARIO naming it; the scenario runs during static initialisation,
// before anything else could have created a singleton, and ends with exit().

#include "core/Memory.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Contents that log their destruction to standard error.
template <int Longevity, char Tag>
struct LoggedContent
{
    ~LoggedContent() { std::fprintf(stderr, "destroy %c\n", Tag); }
};

typedef LoggedContent<90, 'R'> ResourceLike; // longevity 90
typedef LoggedContent<1, 'A'> FirstOne;      // longevity 1
typedef LoggedContent<1, 'B'> SecondOne;     // longevity 1

template <int Longevity, char Tag>
unsigned int GetLongevity(LoggedContent<Longevity, Tag>*)
{
    return Longevity;
}

// Longevity 90; its destructor asks for a longevity-1 content that died before it.
struct ReviverContent
{
    ~ReviverContent()
    {
        std::fprintf(stderr, "destroy R\n");
        try
        {
            Singleton<FirstOne>::Instance();
            std::fprintf(stderr, "no error\n");
        }
        catch (const std::logic_error& e)
        {
            std::fprintf(stderr, "caught %s\n", e.what());
        }
        try
        {
            Singleton<FirstOne>::Instance();
            std::fprintf(stderr, "fresh\n");
        }
        catch (const std::logic_error& e)
        {
            std::fprintf(stderr, "caught again %s\n", e.what());
        }
    }
};
inline unsigned int GetLongevity(ReviverContent*)
{
    return 90;
}

void TouchMemoryManager()
{
    String text("touch");
}

void RunScenario(const std::string& name)
{
    if (name == "resource-first")
    {
        // The 90 content exists before the memory manager; longevity still decides.
        Singleton<ResourceLike>::Instance();
        TouchMemoryManager();
        Singleton<FirstOne>::Instance();
        Singleton<SecondOne>::Instance();
    }
    else if (name == "memory-first")
    {
        TouchMemoryManager();
        Singleton<SecondOne>::Instance();
        Singleton<FirstOne>::Instance();
        Singleton<ResourceLike>::Instance();
    }
    else if (name == "dead-reference")
    {
        TouchMemoryManager();
        Singleton<ReviverContent>::Instance();
        Singleton<FirstOne>::Instance();
    }
    else if (name == "counts")
    {
        // 1 + 2 blocks allocated and freed, 1 block leaked: 4 allocations, 3 releases.
        {
            String text("hello");
            Vector<int> numbers;
            for (int i = 0; i < 11; ++i)
                numbers.PushBack(i);
        }
        new String("leaked");
    }
    else if (name == "late-release")
    {
        // An empty vector made before the memory manager exists is destroyed after it:
        // the block it releases then must not bring the process down.
        static Vector<String> s_lateVector;
        s_lateVector.PushBack("outlives the manager");
    }
    std::exit(0);
}

[[maybe_unused]] const bool g_bScenarioRan = [] {
    if (const char* name = std::getenv("CORVALIS_CORE_SCENARIO"))
        RunScenario(name);
    return false;
}();

struct ChildResult
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, n);
    return text;
}

// Runs this test program again on a scenario. With bTraced the child runs under ptrace, as
// under a debugger; *pTraceRefused tells when tracing is not permitted here.
ChildResult RunChild(const char* scenario, bool bDebugEnv, bool bTraced = false,
                     bool* pTraceRefused = nullptr)
{
    ChildResult result;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (!out || !err)
        return result;

    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        setenv("CORVALIS_CORE_SCENARIO", scenario, 1);
        // Sanitizer builds: the "counts" scenario leaks on purpose, and LeakSanitizer
        // cannot run under ptrace.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (bDebugEnv)
            setenv("CORVALIS_DEBUG", "1", 1);
        else
            unsetenv("CORVALIS_DEBUG");
        if (bTraced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(77);
        char path[] = "/proc/self/exe";
        char* argv[] = {path, nullptr};
        execv(path, argv);
        _exit(127);
    }

    int status = 0;
    bool bFirstStop = true;
    while (waitpid(pid, &status, 0) == pid)
    {
        if (!WIFSTOPPED(status))
            break;
        // Traced child: let it run on, passing real signals through.
        int signal = WSTOPSIG(status);
        if (signal == SIGTRAP && bFirstStop)
            signal = 0;
        bFirstStop = false;
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    if (bTraced && WIFEXITED(status) && WEXITSTATUS(status) == 77 && pTraceRefused)
        *pTraceRefused = true;

    result.status = status;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return result;
}

void ExpectCleanExit(const ChildResult& result)
{
    EXPECT_TRUE(WIFEXITED(result.status)) << "status " << result.status << "\n" << result.err;
    if (WIFEXITED(result.status))
    {
        EXPECT_EQ(0, WEXITSTATUS(result.status)) << result.err;
    }
}

// Removes the memory report, leaving the contents' own lines.
std::string WithoutReport(const std::string& text)
{
    std::string::size_type pos = text.find("Number of Alloc");
    return pos == std::string::npos ? text : text.substr(0, pos);
}
} // namespace

TEST(SingletonExit, LongevityDecidesOrderWhateverTheCreationOrder)
{
    for (const char* scenario : {"resource-first", "memory-first"})
    {
        SCOPED_TRACE(scenario);
        ChildResult result = RunChild(scenario, true);
        ExpectCleanExit(result);
        // Longevity 1 first (the later created first), then 90, then the memory manager
        // (100) reporting last.
        const char* expectedOrder = std::string(scenario) == "resource-first"
                                        ? "destroy B\ndestroy A\ndestroy R\n"
                                        : "destroy A\ndestroy B\ndestroy R\n";
        EXPECT_EQ(expectedOrder, WithoutReport(result.err));
        EXPECT_NE(std::string::npos, result.err.find("destroy R\nNumber of Alloc : "))
            << result.err;
    }
}

TEST(SingletonExit, DeadReferenceThrowsOnceThenGivesAFreshInstance)
{
    ChildResult result = RunChild("dead-reference", true);
    ExpectCleanExit(result);
    // The fresh instance is registered during exit and destroyed before the memory manager.
    EXPECT_EQ("destroy A\n"
              "destroy R\n"
              "caught Dead Reference Detected\n"
              "fresh\n"
              "destroy A\n",
              WithoutReport(result.err));
    EXPECT_NE(std::string::npos, result.err.find("Number of Alloc")) << result.err;
}

TEST(MemoryReport, SilentInANormalRun)
{
    ChildResult result = RunChild("counts", false);
    ExpectCleanExit(result);
    EXPECT_EQ("", result.err);
    EXPECT_EQ("", result.out);
}

TEST(MemoryReport, CountsGoToStandardErrorWithDebugEnabled)
{
    ChildResult result = RunChild("counts", true);
    ExpectCleanExit(result);
    EXPECT_EQ("Number of Alloc : 4\nNumber of Free  : 3\n", result.err);
    EXPECT_EQ("", result.out);
}

TEST(MemoryReport, PrintedWhenADebuggerIsAttached)
{
    bool bRefused = false;
    ChildResult result = RunChild("counts", false, true, &bRefused);
    if (bRefused)
        GTEST_SKIP() << "ptrace is not permitted here";
    ExpectCleanExit(result);
    EXPECT_EQ("Number of Alloc : 4\nNumber of Free  : 3\n", result.err);
}

TEST(MemoryReport, ReleaseAfterTheManagerDiedDoesNotAbort)
{
    ChildResult result = RunChild("late-release", true);
    ExpectCleanExit(result);
    // The vector's element and block are counted as allocated; their late release is not.
    EXPECT_EQ("Number of Alloc : 2\nNumber of Free  : 0\n", result.err);
}
