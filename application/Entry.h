// The process entry: builds the application, runs its chain, and turns an escaping error into
// the error box and exit code -1.
#pragma once

#include "application/Application.h"
#include "application/CommandLine.h"
#include "core/Exception.h"

// Shows an error to the user: caption and text.
typedef void (*ErrorReporter)(const char* caption, const char* text);

// The platform's error box, top-most, plus the same text on standard error (a box cannot show
// without a display). CORVALIS_NO_MESSAGE_BOX in the environment keeps only the standard-error
// line, for unattended runs.
void ShowErrorBox(const char* caption, const char* text);

// The application running in this process, or null. Set while the chain runs.
extern Application* g_pRunningApplication;

// One-time process settings made before the application is built; SIGINT and SIGTERM become
// stop requests (core/StopRequest.h) that the frame loop and script calls answer.
void PrepareProcess();

template <class App>
int RunApplication(const char* commandLine, ErrorReporter report = ShowErrorBox)
{
    struct RunningGuard
    {
        explicit RunningGuard(Application* app) { g_pRunningApplication = app; }
        ~RunningGuard() { g_pRunningApplication = nullptr; }
    };

    try
    {
        ArgumentList arguments;
        SplitCommandLine(commandLine, arguments);
        App application(&arguments);
        RunningGuard running(&application);
        if (application.Parse())
            application.Run();
        application.Terminate();
        return 1;
    }
    catch (const Exception& e)
    {
        report("Unhandled exception", e.GetMessage().GetBuffer());
    }
    catch (...)
    {
        report("Unhandled exception", "Unknown exception");
    }
    return -1;
}

template <class App>
int RunApplicationMain(int argc, const char* const* argv)
{
    PrepareProcess();
    String commandLine = JoinCommandLine(argc, argv);
    return RunApplication<App>(commandLine.GetBuffer());
}
