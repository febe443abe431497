// The two lowest layers of the application chain: command-line parsing and help.
#pragma once

#include "application/CommandLine.h"
#include "application/Syntax.h"
#include "core/String.h"
#include "core/Vector.h"

class Application
{
public:
    // The argument list stays owned by the caller and must outlive the application.
    explicit Application(ArgumentList* arguments);
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void Terminate();
    virtual bool Initialize(const OptionMap& options) = 0;
    virtual void RegisterSyntax(Syntax& syntax);

    // Registers every layer's commands; on "-h" prints the help and answers false, otherwise
    // answers Initialize's result.
    bool Parse();
    void PrintHelp();
    // Lower layers have no frame loop; the engine layer hides this with its own.
    void Run() {}

    const String& GetProgramName() const { return m_programName; }
    const ArgumentList& GetArguments() const { return *m_arguments; }
    const Syntax& GetSyntax() const { return m_syntax; }

private:
    ArgumentList* m_arguments;
    Syntax m_syntax;
    String m_programName;
};

class KernelApplication : public Application
{
public:
    explicit KernelApplication(ArgumentList* arguments);

    bool Initialize(const OptionMap& options) override;
    void RegisterSyntax(Syntax& syntax) override;
};

// The full path of the running executable (symbolic links resolved), empty when unknown.
String GetRunningProgramFile();
// The file name of the running executable, without its folder.
String GetRunningProgramName();
