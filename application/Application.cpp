/*
 * Finds the running program's name, then drives start-up through virtual calls. Parse lets the
 * layers declare their commands, matches the arguments against them and either prints the help or
 * hands the options to Initialize. Terminate and the kernel layer do no work of their own here.
 */
#include "application/Application.h"

#include <cstdio>
#include <unistd.h>

String GetRunningProgramFile()
{
    char path[1024];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return String();
    // readlink writes no terminating null, so the length it returned delimits the text.
    return String(path, static_cast<int>(n));
}

String GetRunningProgramName()
{
    String full = GetRunningProgramFile();
    int slash = full.ReverseFind('/');
    return slash < 0 ? full : full.Right(slash + 1);
}

Application::Application(ArgumentList* arguments)
    : m_arguments(arguments), m_programName(GetRunningProgramName())
{
}

Application::~Application() = default;

void Application::Terminate()
{
}

void Application::RegisterSyntax(Syntax& syntax)
{
    syntax.Add("-h", "--help", "Display this help");
}

bool Application::Parse()
{
    // Fills m_syntax, so it must precede the OptionMap; a second Parse would throw, since
    // Syntax::Add rejects names already declared.
    RegisterSyntax(m_syntax);
    OptionMap options(*m_arguments, m_syntax);
    if (options.Has("-h"))
    {
        PrintHelp();
        // Initialize is skipped, so asking for help starts no device.
        return false;
    }
    return Initialize(options);
}

void Application::PrintHelp()
{
    std::printf("\r\n%s command syntax\r\n", m_programName.GetBuffer());
    for (int i = 0; i < m_syntax.GetCount(); ++i)
    {
        const Syntax::Command& c = m_syntax.GetCommand(i);
        std::printf("\t%s, %s : %s\r\n", c.shortName.GetBuffer(), c.longName.GetBuffer(),
                    c.description.GetBuffer());
    }
    std::fflush(stdout);
}

KernelApplication::KernelApplication(ArgumentList* arguments) : Application(arguments)
{
}

bool KernelApplication::Initialize(const OptionMap&)
{
    return true;
}

void KernelApplication::RegisterSyntax(Syntax& syntax)
{
    Application::RegisterSyntax(syntax);
}
