/*
 * Turns program arguments into one text, cuts that text at spaces, and matches the pieces with the
 * commands declared in a Syntax. The resulting OptionMap is searched linearly by short name.
 */
#include "application/CommandLine.h"

void SplitCommandLine(const char* commandLine, ArgumentList& arguments)
{
    if (commandLine == nullptr)
        return;
    const char* p = commandLine;
    while (*p != 0)
    {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p != 0 && *p != ' ')
            ++p;
        // Trailing spaces leave start on the terminator, where there is nothing to add.
        if (p != start)
            arguments.PushBack(String(start, static_cast<int>(p - start)));
    }
}

String JoinCommandLine(int argc, const char* const* argv)
{
    String line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += " ";
        line += argv[i];
    }
    return line;
}

OptionMap::OptionMap(const ArgumentList& arguments, const Syntax& syntax)
{
    const String empty;
    for (int i = 0; i < syntax.GetCount(); ++i)
    {
        const Syntax::Command& c = syntax.GetCommand(i);
        bool pending = false;
        // Each command scans the whole list separately, so one argument can be both a value and a
        // command: "-di -os" gives -di the value "-os", and -os an empty one.
        for (const String& a : arguments)
        {
            if (a == c.shortName || a == c.longName)
            {
                if (pending)
                {
                    Add(c.shortName, empty);
                    pending = false;
                }
                else
                {
                    pending = true;
                }
            }
            else if (pending)
            {
                Add(c.shortName, a);
                pending = false;
            }
        }
        // A command that ends the list has no value to follow it.
        if (pending)
            Add(c.shortName, empty);
    }
}

bool OptionMap::Has(const String& name) const
{
    // Keys are short names only: after "--help", Has("-h") is true and Has("--help") false.
    for (const Pair<String, String>& entry : *this)
    {
        if (entry.key == name)
            return true;
    }
    return false;
}
