/*
 * Runs RunApplication on a small application that logs its stages, then checks which stages ran,
 * the exit code and what was reported. Globals select whether Initialize succeeds, returns false
 * or throws, and the log is global too because the application is destroyed before the checks. A
 * normal run, a refused Initialize and a help request give 1, while an escaping exception gives -1
 * and one report. The fixture resets this shared state before each of its tests.
 */
#include "application/Application.h"
#include "application/Entry.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

struct Report
{
    std::string caption;
    std::string text;
    int count = 0;
};
Report g_report;

void Record(const char* caption, const char* text)
{
    g_report.caption = caption;
    g_report.text = text;
    ++g_report.count;
}

// What the chain did, in order, for the application under test.
std::vector<std::string> g_calls;
// Engine throws the program's own exception type, whose message reaches the report; Other throws a
// standard exception, whose text is replaced by "Unknown exception".
enum class Throw
{
    Nothing,
    Engine,
    Other
};
Throw g_throwIn = Throw::Nothing;
bool g_initializeResult = true;

class ProbeApp : public KernelApplication
{
public:
    explicit ProbeApp(ArgumentList* args) : KernelApplication(args)
    {
        g_calls.push_back("construct");
        // The pointer is still null here and equals this in Initialize, so constructors cannot
        // rely on it.
        EXPECT_EQ(g_pRunningApplication, nullptr);
    }
    ~ProbeApp() override { g_calls.push_back("destroy"); }

    bool Initialize(const OptionMap& options) override
    {
        g_calls.push_back("initialize");
        EXPECT_EQ(g_pRunningApplication, this);
        if (g_throwIn == Throw::Engine)
            throw RunTimeException("boom");
        if (g_throwIn == Throw::Other)
            throw std::runtime_error("not ours");
        // The base is initialised first, whatever g_initializeResult holds, so a forced false
        // still follows real set-up.
        return KernelApplication::Initialize(options) && g_initializeResult;
    }
    void Run() { g_calls.push_back("run"); }
    void Terminate() override
    {
        g_calls.push_back("terminate");
        KernelApplication::Terminate();
    }
};

class Entry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_report = Report();
        g_calls.clear();
        g_throwIn = Throw::Nothing;
        g_initializeResult = true;
    }
};

TEST_F(Entry, NormalRunCallsTheChainInOrderAndGivesOne)
{
    EXPECT_EQ(RunApplication<ProbeApp>("", Record), 1);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"construct", "initialize", "run", "terminate", "destroy"}));
    EXPECT_EQ(g_report.count, 0);
    EXPECT_EQ(g_pRunningApplication, nullptr);
}

TEST_F(Entry, FalseInitializeIsSilentAndSkipsRun)
{
    g_initializeResult = false;
    // A null command line is accepted and behaves as one without options.
    EXPECT_EQ(RunApplication<ProbeApp>(nullptr, Record), 1);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"construct", "initialize", "terminate", "destroy"}));
    EXPECT_EQ(g_report.count, 0);
}

TEST_F(Entry, HelpAnywherePrintsSyntaxAndSkipsInitialize)
{
    for (const char* line : {"-h", "foo --help", "x y -h z"})
    {
        // SetUp runs once per test, not once per loop turn, so the log is emptied here.
        g_calls.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunApplication<ProbeApp>(line, Record), 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out,
                  "\r\ntest_application command syntax\r\n\t-h, --help : Display this help\r\n")
            << line;
        EXPECT_EQ(g_calls, (std::vector<std::string>{"construct", "terminate", "destroy"}));
    }
}

TEST_F(Entry, EscapingErrorsBecomeTheBoxAndMinusOne)
{
    struct Case
    {
        Throw kind;
        const char* text;
    };
    const Case cases[] = {{Throw::Engine, "boom"}, {Throw::Other, "Unknown exception"}};
    for (const Case& c : cases)
    {
        // Called by hand because two applications run in one test. It has to precede the next
        // line, since it sets g_throwIn back to Nothing.
        SetUp();
        g_throwIn = c.kind;
        EXPECT_EQ(RunApplication<ProbeApp>("", Record), -1);
        EXPECT_EQ(g_report.count, 1);
        EXPECT_EQ(g_report.caption, "Unhandled exception");
        EXPECT_EQ(g_report.text, c.text);
        // Terminate is skipped; the object is destroyed while the error unwinds.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"construct", "initialize", "destroy"}));
        EXPECT_EQ(g_pRunningApplication, nullptr);
    }
}

TEST(ProgramName, IsTheExecutableFileName)
{
    // Expects the test executable's own name, so renaming that target breaks this check and the
    // help text above.
    EXPECT_STREQ(GetRunningProgramName().GetBuffer(), "test_application");
}

} // namespace
