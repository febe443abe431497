// Cutting a command line into arguments, and the options found among them.
#pragma once

#include "application/Syntax.h"
#include "core/Map.h"
#include "core/String.h"
#include "core/Vector.h"

// Cuts the text at every space; runs of spaces give no empty argument. No quoting, no escapes.
// A null or empty text gives an empty list.
void SplitCommandLine(const char* commandLine, ArgumentList& arguments);

// The text the platform would hand a GUI entry point: the arguments after the program name,
// joined by single spaces.
String JoinCommandLine(int argc, const char* const* argv);

// Declared commands found among the arguments, keyed by short name, in command order; a key may
// occur more than once. The value is the argument that followed the command, or "".
class OptionMap : public Map<String, String>
{
public:
    OptionMap() = default;
    OptionMap(const ArgumentList& arguments, const Syntax& syntax);

    bool Has(const String& name) const;
};
