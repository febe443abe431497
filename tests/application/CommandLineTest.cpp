/*
 * Checks how a command line becomes arguments, how arguments become an option table, and how a
 * syntax rejects bad input. Split and Options turn the parsed results into standard vectors, so
 * whole tables compare with one EXPECT_EQ and element order counts. EngineSyntax supplies the same
 * three commands to the option and syntax tests, whose expected counts and indexes depend on it.
 */
#include "application/Application.h"
#include "application/CommandLine.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> Split(const char* line)
{
    ArgumentList args;
    SplitCommandLine(line, args);
    std::vector<std::string> out;
    for (const String& a : args)
        out.emplace_back(a.GetBuffer(), static_cast<size_t>(a.GetLength()));
    return out;
}

TEST(CommandLine, Splitting)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> expected;
    };
    // Only spaces separate arguments, and runs of them yield no empty entries. Quotes and tabs are
    // ordinary characters, so a quoted path with a space still splits in two.
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"   ", {}},
        {"-h", {"-h"}},
        {"  -h   foo  ", {"-h", "foo"}},
        {"a  b", {"a", "b"}},
        {"\"C:/My Files\"", {"\"C:/My", "Files\""}},
        {"a\tb", {"a\tb"}},
    };
    // Streaming a null char pointer is not allowed, so the null case prints a placeholder.
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.expected) << (c.line ? c.line : "(null)");
}

TEST(CommandLine, JoinGivesTheTextAfterTheProgramName)
{
    const char* argv[] = {"/usr/bin/prog", "-h", "foo"};
    EXPECT_STREQ(JoinCommandLine(3, argv).GetBuffer(), "-h foo");
    // Same array with a count of 1: the count, not the array, decides where joining stops.
    EXPECT_STREQ(JoinCommandLine(1, argv).GetBuffer(), "");
}

Syntax EngineSyntax()
{
    Syntax s;
    s.Add("-h", "--help", "Display this help");
    s.Add("-di", "--devicesinfos", "Display informations about devices");
    s.Add("-os", "--os", "Display informations about the OS");
    return s;
}

typedef std::vector<std::pair<std::string, std::string>> Entries;

Entries Options(const char* line)
{
    ArgumentList args;
    SplitCommandLine(line, args);
    // The temporary syntax dies at the end of this statement, so the loop below must not depend on
    // it.
    OptionMap map(args, EngineSyntax());
    Entries out;
    for (const Pair<String, String>& e : map)
        out.emplace_back(e.key.GetBuffer(), e.value.GetBuffer());
    return out;
}

TEST(OptionMap, Table)
{
    struct Case
    {
        const char* line;
        Entries expected;
    };
    // An option's value is the following argument even when that is itself an option: "-os -di"
    // gives -os the value "-di" and still lists -di.
    const Case cases[] = {
        {"", {}},
        {"--help", {{"-h", ""}}},
        {"-h foo", {{"-h", "foo"}}},
        {"-h -h", {{"-h", ""}}},
        {"-h -h -h", {{"-h", ""}, {"-h", ""}}},
        {"-os -di", {{"-di", ""}, {"-os", "-di"}}},
        {"stray -os x", {{"-os", "x"}}},
        {"-H --HELP", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Options(c.line), c.expected) << c.line;
}

TEST(OptionMap, HasLooksUpShortNamesExactly)
{
    ArgumentList args;
    SplitCommandLine("x --help", args);
    OptionMap map(args, EngineSyntax());
    EXPECT_TRUE(map.Has("-h"));
    EXPECT_FALSE(map.Has("--help"));
    EXPECT_FALSE(map.Has("-di"));
}

TEST(Syntax, ClashesThrowNamingTheNewCommand)
{
    struct Case
    {
        const char* shortName;
        const char* longName;
    };
    // Short and long names share one namespace: short against short, long against long, then each
    // against the other kind.
    const Case clashes[] = {{"-h", "--other"}, {"-x", "--help"}, {"--help", "--y"}, {"-z", "-h"}};
    for (const Case& c : clashes)
    {
        Syntax s = EngineSyntax();
        try
        {
            s.Add(c.shortName, c.longName, "d");
            ADD_FAILURE() << c.shortName << " " << c.longName << " did not throw";
        }
        catch (const LogicException& e)
        {
            std::string expected = std::string("Syntax command ") + c.shortName + ", " +
                                   c.longName + " already exists";
            EXPECT_STREQ(e.GetMessage().GetBuffer(), expected.c_str());
        }
        // A rejected Add must leave the three existing commands as the only ones.
        EXPECT_EQ(s.GetCount(), 3);
    }
    Syntax s = EngineSyntax();
    EXPECT_NO_THROW(s.Add("-H", "--Help", "case matters"));
}

TEST(Syntax, GetCommandBounds)
{
    Syntax s = EngineSyntax();
    EXPECT_STREQ(s.GetCommand(2).longName.GetBuffer(), "--os");
    // With three commands, these are the nearest invalid indexes on either side.
    for (int index : {-1, 3})
    {
        try
        {
            s.GetCommand(index);
            ADD_FAILURE() << index;
        }
        catch (const InvalidArgumentException& e)
        {
            EXPECT_EQ(std::string(e.GetMessage().GetBuffer()),
                      "Invalid index " + std::to_string(index) + ", must be in range [0, 3[");
        }
    }
}

} // namespace
