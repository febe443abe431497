/*
 * Keeps the declared commands in a list that grows only through Add, which checks a new pair of
 * names against every earlier one. Help printing and option matching then walk it by index.
 */
#include "application/Syntax.h"

#include "core/Exception.h"

void Syntax::Add(const String& shortName, const String& longName, const String& description)
{
    for (const Command& c : m_commands)
    {
        // Short and long names share one namespace, hence the crossed comparisons.
        if (c.shortName == shortName || c.longName == longName || c.shortName == longName ||
            c.longName == shortName)
        {
            throw LogicException(String::Format("Syntax command %s, %s already exists",
                                                shortName.GetBuffer(), longName.GetBuffer()));
        }
    }
    m_commands.PushBack(Command{shortName, longName, description});
}

int Syntax::GetCount() const
{
    return static_cast<int>(m_commands.GetSize());
}

const Syntax::Command& Syntax::GetCommand(int index) const
{
    // The cast turns -1 into 4294967295, so one comparison rejects negative indexes too.
    if (static_cast<unsigned>(index) >= m_commands.GetSize())
    {
        throw InvalidArgumentException(
            String::Format("Invalid index %d, must be in range [0, %d[", index, GetCount()));
    }
    return m_commands[static_cast<Int32U>(index)];
}
