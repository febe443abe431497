// The commands a program declares on its command line, in registration order.
#pragma once

#include "core/String.h"
#include "core/Vector.h"

class Syntax
{
public:
    struct Command
    {
        String shortName;
        String longName;
        String description;
    };

    // Throws LogicException when either name clashes with a declared command.
    void Add(const String& shortName, const String& longName, const String& description);
    int GetCount() const;
    // Throws InvalidArgumentException for an index outside [0, count[.
    const Command& GetCommand(int index) const;

private:
    Vector<Command> m_commands;
};
