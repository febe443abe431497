/*
 * Checks String from the outside: growth, conversion, searching, cutting, replacing and comparing,
 * together with the exceptions raised for bad positions. Many tests walk a local table of cases,
 * and a trace or streamed value names the failing row where one is given. Results pass through
 * small helpers that turn a String into a std::string, a throw into its message, and a piece of
 * work into a number of allocations. Each test builds its own strings, so the state they share is
 * the memory manager's counter, which is read as a difference and never as an absolute value.
 */
#include "core/Exception.h"
#include "core/Memory.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace
{
// Copies by length and not up to the first zero, so embedded zeros take part in the comparisons.
// It therefore can't notice a missing terminator; tests that care look at the byte after the text
// themselves.
std::string Text(const String& s)
{
    return std::string(s.GetBuffer(), static_cast<std::size_t>(s.GetLength()));
}

// Message of the engine exception thrown by f, or "" when nothing was thrown.
template <class E>
std::string MessageOf(const std::function<void()>& f)
{
    // Only E and types derived from it are caught here. Any other exception leaves the helper and
    // fails the test, so the expected type is checked as well as the message.
    try
    {
        f();
    }
    catch (const E& e)
    {
        return Text(e.GetMessage());
    }
    // An empty result means that f ran to its end, which the Replace test for an absent character
    // relies on. An exception with an empty message would look the same.
    return "";
}

// Allocations counted by the memory manager while f runs.
int AllocationsDuring(const std::function<void()>& f)
{
    // The counter belongs to the whole manager, so f should hold only the work being measured.
    // Strings that merely prepare a case are built before the call.
    MainMemoryManagerContent& manager = MainMemoryManager::Instance();
    const int before = manager.GetAllocCount();
    f();
    return manager.GetAllocCount() - before;
}

// These texts are compared character for character with the thrown messages, so changing the
// wording in String breaks the tests that use them.
const char* const kRandomAccess = "Wrong String random access";
const char* const kExtractionLength = "Wrong length for extraction";
const char* const kBounds = "Lower bound greater then Upper bound";
} // namespace

TEST(String, DefaultIsEmptyWithCapacityTen)
{
    String s;
    EXPECT_EQ(0, s.GetLength());
    EXPECT_EQ(10u, s.GetCapacity());
    EXPECT_STREQ("", s.GetBuffer());
}

// Capacity counts the terminator and grows by half, rounded down, until the text fits: 10, 15, 22,
// 33, 49, 73, 109. Nine characters need 10 bytes and stay at 10, while ten need 11 and move to 15.
// A hundred need 101 and end at 109.
TEST(String, CapacityFollowsTheAppendRule)
{
    struct Case
    {
        int length;
        Int32U capacity;
    } cases[] = {{0, 10},  {9, 10},  {10, 15}, {14, 15}, {15, 22},
                 {21, 22}, {22, 33}, {32, 33}, {33, 49}, {100, 109}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string text(static_cast<std::size_t>(c.length), 'x');
        EXPECT_EQ(c.capacity, String(text.c_str()).GetCapacity());

        // Appending one character at a time passes through each step, while the constructor above
        // and += below get the full length at once. All three must end at the same capacity.
        String appended;
        for (int i = 0; i < c.length; ++i)
            appended.Append('x');
        EXPECT_EQ(c.capacity, appended.GetCapacity());
        EXPECT_EQ(text, Text(appended));

        String concatenated;
        concatenated += text.c_str();
        EXPECT_EQ(c.capacity, concatenated.GetCapacity());
    }
}

TEST(String, GrowingToTheFinalSizeTakesOneBlock)
{
    // 40 characters pass the steps 10, 15, 22, 33, 49 but need only the last block.
    EXPECT_EQ(1, AllocationsDuring([] { String s("0123456789012345678901234567890123456789"); }));
    // The string exists before the count starts, so the single allocation is the growth alone. 40
    // characters need 41 bytes, which makes 49 the first step that fits.
    String s;
    EXPECT_EQ(1, AllocationsDuring([&] { s += "0123456789012345678901234567890123456789"; }));
    EXPECT_EQ(49u, s.GetCapacity());
}

TEST(String, IntegerConversions)
{
    // The casts choose the constructor for each integer type. A char is written as a number, so 65
    // gives "65" and not "A". The smallest values have no positive counterpart in their type, so
    // simply negating them first would overflow. Powers of ten and -100007 check the digit count
    // and the inner zeros.
    struct Case
    {
        String value;
        const char* text;
    } cases[] = {
        {String(0), "0"},
        {String(-105), "-105"},
        {String(INT_MIN), "-2147483648"},
        {String(INT_MAX), "2147483647"},
        {String(-1000000000), "-1000000000"},
        {String(1000000000), "1000000000"},
        {String(-100007), "-100007"},
        {String(10), "10"},
        {String(static_cast<char>(65)), "65"},
        {String(static_cast<char>(-128)), "-128"},
        {String(static_cast<unsigned char>(255)), "255"},
        {String(static_cast<unsigned char>(100)), "100"},
        {String(static_cast<short>(-32768)), "-32768"},
        {String(static_cast<short>(-10000)), "-10000"},
        {String(static_cast<unsigned short>(65535)), "65535"},
        {String(static_cast<unsigned short>(10000)), "10000"},
        {String(UINT_MAX), "4294967295"},
        {String(4000000000u), "4000000000"},
        {String(static_cast<Int64>(INT64_MIN)), "-9223372036854775808"},
        {String(static_cast<Int64>(-1000000000000000000)), "-1000000000000000000"},
        {String(static_cast<Int64>(INT64_MAX)), "9223372036854775807"},
        {String(static_cast<Int64U>(UINT64_MAX)), "18446744073709551615"},
        {String(static_cast<Int64U>(10000000000000000000ull)), "10000000000000000000"},
        {String(static_cast<long long>(-42)), "-42"},
        {String(true), "True"},
        {String(false), "False"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(c.value));
}

TEST(String, TextConstructors)
{
    // The array has no terminator, so the constructor must rely on the count of 5 and copy the
    // zeros like other bytes.
    const char bytes[] = {'a', 0, 'b', 0, 'c'};
    String withZeros(bytes, 5);
    EXPECT_EQ(5, withZeros.GetLength());
    EXPECT_EQ(std::string(bytes, 5), Text(withZeros));
    // A comparison that stopped at the first zero would take these two for equal.
    EXPECT_FALSE(withZeros == "a");

    // A typed variable makes the argument a const char* when the overload is chosen. Null text, a
    // zero count and a negative count all give an empty string instead of an error.
    const char* none = nullptr;
    EXPECT_EQ(0, String(none).GetLength());
    EXPECT_EQ(0, String("abc", 0).GetLength());
    EXPECT_EQ(0, String("abc", -3).GetLength());
    EXPECT_EQ(0, String::GetLength(none));
    EXPECT_EQ(3, String::GetLength("abc"));
}

TEST(String, CopyKeepsCapacityAndAssignmentReusesTheBuffer)
{
    String source("0123456789012345"); // capacity 22
    String copy(source);
    EXPECT_EQ(22u, copy.GetCapacity());
    EXPECT_EQ(Text(source), Text(copy));
    // The copy must own a separate block, or changing one string would change the other.
    EXPECT_NE(source.GetBuffer(), copy.GetBuffer());

    // The 16 characters of source need 17 bytes and fit into the 33 already held, so assignment
    // neither allocates nor shrinks the capacity to the source's 22.
    String target("0123456789012345678901"); // capacity 33
    EXPECT_EQ(0, AllocationsDuring([&] { target = source; }));
    EXPECT_EQ(33u, target.GetCapacity());
    EXPECT_EQ("0123456789012345", Text(target));

    String small("ab"); // grows from 10 by the rule: 15, 22, 33
    // 31 characters and the terminator need 32 bytes, so 33 is the first step that is large
    // enough.
    small = "0123456789012345678901234567890";
    EXPECT_EQ(33u, small.GetCapacity());

    String self("abc");
    // Source and destination are one object here, so an assignment that cleared or released its
    // buffer before reading would lose the text.
    const String& same = self;
    self = same;
    EXPECT_EQ("abc", Text(self));
    // The source pointer lies inside the buffer being written. The text moves down by one place,
    // so the copy has to cope with overlapping ranges and must not free the block first.
    self = self.GetBuffer() + 1; // a part of itself
    EXPECT_EQ("bc", Text(self));
}

TEST(String, MovedFromStringStaysUsable)
{
    String source("moved text");
    String target(std::move(source));
    EXPECT_EQ("moved text", Text(target));
    // A moved-from string has to be a real empty string: its buffer is still readable as "" and
    // not null. The lines below then use it as the source of a copy, the target of an append and
    // the source of an assignment.
    EXPECT_EQ(0, source.GetLength()); // NOLINT(bugprone-use-after-move)
    EXPECT_STREQ("", source.GetBuffer());
    EXPECT_TRUE(source == "");
    String copy(source);
    EXPECT_TRUE(copy == "");
    source += "again";
    EXPECT_EQ("again", Text(source));
    copy = source;
    EXPECT_EQ("again", Text(copy));
}

TEST(String, IndexOperatorChecksBounds)
{
    String s("abc");
    EXPECT_EQ('a', s[0]);
    EXPECT_EQ('c', s[2]);
    // Position 3 equals the length. The terminator stored there doesn't count as a character, so
    // reading it throws like any other position outside the text.
    for (int pos : {-1, 3, 100})
        EXPECT_EQ(kRandomAccess, MessageOf<OutOfRangeException>([&] { (void)s[pos]; })) << pos;
    // An empty string has no valid position, not even 0.
    EXPECT_EQ(kRandomAccess, MessageOf<OutOfRangeException>([] { (void)String()[0]; }));
}

TEST(String, CaseChangesTouchAsciiLettersOnly)
{
    // '@' and '[' are the neighbours of 'A' and 'Z', and '`' and '{' those of 'a' and 'z', so a
    // range check that is off by one shows up here. The bytes C3 A9 are one UTF-8 letter and must
    // pass unchanged.
    const char mixed[] = "aZ09@[`{\xC3\xA9 mIx";
    String lower(mixed), upper(mixed), capital("\xC3\xA9t\xC3\xA9");
    lower.Lower();
    upper.Upper();
    EXPECT_EQ("az09@[`{\xC3\xA9 mix", Text(lower));
    EXPECT_EQ("AZ09@[`{\xC3\xA9 MIX", Text(upper));
    // Capitalize looks at the first byte only. That byte isn't an ASCII letter here, so nothing
    // changes and the 't' further on is left alone.
    capital.Capitalize();
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", Text(capital));
    String word("hello world");
    word.Capitalize();
    EXPECT_EQ("Hello world", Text(word));
    String empty;
    // With no first character to change, the call must do nothing and not throw.
    empty.Capitalize();
    EXPECT_EQ("", Text(empty));
}

TEST(String, ToInt)
{
    // A lone minus sign counts as 0. Values beyond the int range wrap modulo 2^32 without an
    // error: 4294967296 is 2^32 and gives 0, and 2147483648 gives INT_MIN.
    struct Case
    {
        const char* text;
        int value;
    } values[] = {{"0", 0},
                  {"-", 0},
                  {"-12", -12},
                  {"007", 7},
                  {"2147483647", INT_MAX},
                  {"-2147483648", INT_MIN},
                  {"4294967296", 0}, // wraps in 32 bits
                  {"2147483648", INT_MIN}};
    for (const Case& c : values)
        EXPECT_EQ(c.value, String(c.text).ToInt()) << c.text;

    EXPECT_EQ("Cannot convert string \"\" in integer",
              MessageOf<InvalidArgumentException>([] { String().ToInt(); }));
    // Parsing is stricter than atoi: a plus sign, leading spaces and trailing characters are
    // refused, and a minus is accepted only in first place. The message quotes the whole text. An
    // empty string has its own message, checked above.
    for (const char* bad : {"12a", "+5", " 5", "5-", "--5", "1.5"})
        EXPECT_EQ(std::string("Invalid string to convert \"") + bad + "\"",
                  MessageOf<InvalidArgumentException>([&] { String(bad).ToInt(); }));
}

TEST(String, Extraction)
{
    // Left(n) keeps the first n characters, and -1 means all of them. Right(n) starts at position
    // n, so Right(2) gives "cdef" and not the last two. Extract takes a position and a count,
    // ExtractFromTo a start and an end that is left out. The limits differ: Extract(9) gives "",
    // but Right(7) throws. Extract(INT_MAX, 5) must be refused although position plus count
    // overflows an int.
    const String source("abcdef");
    struct Case
    {
        const char* name;
        // The lambdas hold source by reference and run later in the loop, so source must be
        // declared before the table and outlive it.
        std::function<String()> extract;
        const char* result; // nullptr when it throws
        const char* error;
    } cases[] = {
        {"Left(2)", [&] { return source.Left(2); }, "ab", nullptr},
        {"Left(-1)", [&] { return source.Left(-1); }, "abcdef", nullptr},
        {"Left(0)", [&] { return source.Left(0); }, "", nullptr},
        {"Left(6)", [&] { return source.Left(6); }, "abcdef", nullptr},
        {"Left(7)", [&] { return source.Left(7); }, nullptr, kExtractionLength},
        {"Left(-2)", [&] { return source.Left(-2); }, nullptr, kBounds},
        {"Right(2)", [&] { return source.Right(2); }, "cdef", nullptr},
        {"Right(6)", [&] { return source.Right(6); }, "", nullptr},
        {"Right(7)", [&] { return source.Right(7); }, nullptr, kBounds},
        {"Right(-1)", [&] { return source.Right(-1); }, nullptr, kRandomAccess},
        {"Right(INT_MIN)", [&] { return source.Right(INT_MIN); }, nullptr, kRandomAccess},
        {"ExtractFromTo(INT_MIN, 7)", [&] { return source.ExtractFromTo(INT_MIN, 7); }, nullptr,
         kExtractionLength},
        {"Extract(1, 3)", [&] { return source.Extract(1, 3); }, "bcd", nullptr},
        {"Extract(2)", [&] { return source.Extract(2); }, "cdef", nullptr},
        {"Extract(6)", [&] { return source.Extract(6); }, "", nullptr},
        {"Extract(9)", [&] { return source.Extract(9); }, "", nullptr},
        {"Extract(3, -2)", [&] { return source.Extract(3, -2); }, "", nullptr},
        {"Extract(4, 5)", [&] { return source.Extract(4, 5); }, nullptr, kExtractionLength},
        {"Extract(-2, 4)", [&] { return source.Extract(-2, 4); }, nullptr, kRandomAccess},
        {"Extract(INT_MAX, 5)", [&] { return source.Extract(INT_MAX, 5); }, nullptr,
         kExtractionLength},
        {"ExtractFromTo(1, 3)", [&] { return source.ExtractFromTo(1, 3); }, "bc", nullptr},
        {"ExtractFromTo(2)", [&] { return source.ExtractFromTo(2); }, "cdef", nullptr},
        {"ExtractFromTo(3, 3)", [&] { return source.ExtractFromTo(3, 3); }, "", nullptr},
        {"ExtractFromTo(3, 1)", [&] { return source.ExtractFromTo(3, 1); }, nullptr, kBounds},
        {"ExtractFromTo(2, 7)", [&] { return source.ExtractFromTo(2, 7); }, nullptr,
         kExtractionLength},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.result)
        {
            EXPECT_EQ(c.result, Text(c.extract()));
        }
        else
        {
            EXPECT_EQ(c.error, MessageOf<OutOfRangeException>([&] { c.extract(); }));
        }
        EXPECT_EQ("abcdef", Text(source));
    }
}

TEST(String, CharacterSearch)
{
    const String s("abcabc");
    EXPECT_EQ(2, s.Find('c'));
    EXPECT_EQ(5, s.Find('c', 3));
    EXPECT_EQ(-1, s.Find('z'));
    // A start equal to the length is allowed for Find and simply finds nothing.
    EXPECT_EQ(-1, s.Find('a', 6));
    EXPECT_EQ(5, s.ReverseFind('c'));
    // For ReverseFind the start is the highest position looked at, so the 'c' at 5 is skipped and
    // the one at 2 is found.
    EXPECT_EQ(2, s.ReverseFind('c', 4));
    EXPECT_EQ(0, s.ReverseFind('a', 2));
    EXPECT_EQ(-1, s.ReverseFind('c', 1));
    EXPECT_EQ(-1, s.ReverseFind('a', -2));
    EXPECT_EQ(-1, String().ReverseFind('a'));
    // The two directions treat bad starts differently. Find throws for a negative start, while
    // ReverseFind returned -1 for -2 above and throws only for a start at or past the length.
    EXPECT_EQ(kRandomAccess, MessageOf<OutOfRangeException>([&] { s.Find('a', -1); }));
    EXPECT_EQ(kRandomAccess, MessageOf<OutOfRangeException>([&] { s.ReverseFind('a', 6); }));
}

TEST(String, TextSearch)
{
    // In a reverse search the start is the last position a match may cover, not where it may
    // begin. "bc" at 4 in "abcabc" also covers 5, so start 4 yields 1, and start 1 yields nothing.
    // A start of -1 means the end of the text. Empty search text is never found in either
    // direction.
    struct Case
    {
        const char* text;
        const char* sub;
        int start;
        bool reverse;
        int result;
    } cases[] = {
        {"aaab", "aab", 0, false, 1}, // overlapping candidate
        {"abcabc", "bc", 0, false, 1},  {"abcabc", "bc", 2, false, 4},
        {"abcabc", "", 0, false, -1},   {"abc", "abcd", 0, false, -1},
        {"abcab", "abc", 1, false, -1}, // last candidate runs off the end
        {"abcabc", "bc", -1, true, 4},  {"abcabc", "bc", 4, true, 1},
        {"abcabc", "bc", 1, true, -1},  {"abcabc", "abc", 4, true, 0},
        {"abcabc", "abc", 5, true, 3},  {"aaa", "aa", -1, true, 1},
        {"aaa", "xa", -1, true, -1}, // candidates down to position 0, no wrap to the end
        {"abcabc", "", -1, true, -1},   {"ab", "abc", -1, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sub + " / " + std::to_string(c.start));
        const String s(c.text);
        // The String and const char* overloads must agree on each row.
        if (c.reverse)
        {
            EXPECT_EQ(c.result, s.ReverseFind(String(c.sub), c.start));
            EXPECT_EQ(c.result, s.ReverseFind(c.sub, c.start));
        }
        else
        {
            EXPECT_EQ(c.result, s.Find(String(c.sub), c.start));
            EXPECT_EQ(c.result, s.Find(c.sub, c.start));
        }
    }
    EXPECT_EQ(kRandomAccess, MessageOf<OutOfRangeException>([] { String("abc").Find("b", -1); }));
    EXPECT_EQ(kRandomAccess,
              MessageOf<OutOfRangeException>([] { String("abc").ReverseFind("b", 3); }));
}

TEST(String, ReplaceForms)
{
    // Replacing goes from left to right and continues behind the inserted text, so "aaa" with "aa"
    // to "b" gives "ba", and replacing "a" by "aa" comes to an end. In the two rows named
    // "itself", the argument is the string being rewritten, so its text must still be intact when
    // it is read.
    struct Case
    {
        const char* name;
        const char* text;
        std::function<void(String&)> replace;
        const char* result;
    } cases[] = {
        {"text by shorter", "abab", [](String& s) { s.Replace(String("ab"), String("x")); }, "xx"},
        {"text by longer", "aa", [](String& s) { s.Replace(String("a"), String("xyz")); },
         "xyzxyz"},
        {"no overlap", "aaa", [](String& s) { s.Replace(String("aa"), String("b")); }, "ba"},
        {"inserted text not searched", "aXa",
         [](String& s) { s.Replace(String("a"), String("aa")); }, "aaXaa"},
        {"by empty text", "abcb", [](String& s) { s.Replace(String("b"), String()); }, "ac"},
        {"empty from", "abc", [](String& s) { s.Replace(String(), String("x")); }, "abc"},
        {"absent", "abc", [](String& s) { s.Replace("zz", "y"); }, "abc"},
        {"longer than text", "ab", [](String& s) { s.Replace("abc", "y"); }, "ab"},
        {"whole text", "abc", [](String& s) { s.Replace("abc", ""); }, ""},
        {"char by text", "aa", [](String& s) { s.Replace('a', String("ba")); }, "baba"},
        {"char by char", "a.b.c", [](String& s) { s.Replace('.', '/'); }, "a/b/c"},
        {"itself as from", "abc", [](String& s) { s.Replace(s, String("x")); }, "x"},
        {"itself as to", "ab", [](String& s) { s.Replace(String("b"), s); }, "aab"},
        {"grows the block", "a.b.c.d.e", [](String& s) { s.Replace(".", "-----"); },
         "a-----b-----c-----d-----e"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        String s(c.text);
        c.replace(s);
        EXPECT_EQ(c.result, Text(s));
        // Text reads by length, so the terminator is checked separately after the text has shrunk
        // or grown.
        EXPECT_EQ(0, s.GetBuffer()[s.GetLength()]);
    }
}

TEST(String, ReplaceWithinTheBlockKeepsCapacity)
{
    String s("0123456789012345"); // capacity 22
    // The shorter text keeps the block of 22, which leaves room for the 12 characters and
    // terminator that the next Replace produces.
    s = "a.b..c";
    EXPECT_EQ(0, AllocationsDuring([&] { s.Replace(".", "xyz"); }));
    EXPECT_EQ("axyzbxyzxyzc", Text(s));
    EXPECT_EQ(22u, s.GetCapacity());

    // Growth follows the rule from the current capacity.
    s.Replace("xyz", "0123456789");
    // Three insertions of 10 plus "a", "b" and "c" make 33 characters, or 34 bytes, so the
    // capacity passes 33 and stops at 49.
    EXPECT_EQ(std::string("a0123456789b01234567890123456789c"), Text(s));
    EXPECT_EQ(49u, s.GetCapacity());
}

TEST(String, ReplaceCharByEmptyTextThrowsOnlyOnAnOccurrence)
{
    String s("abc");
    // Replacing a character by an empty String isn't a deletion, unlike the overload that takes
    // text to search for. The error is raised only once the character is found, and the string
    // stays as it was.
    EXPECT_EQ(kRandomAccess, MessageOf<OutOfRangeException>([&] { s.Replace('b', String()); }));
    EXPECT_EQ("abc", Text(s));
    EXPECT_EQ("", MessageOf<OutOfRangeException>([&] { s.Replace('z', String()); }));
}

TEST(String, RemoveAndInsertCharAt)
{
    struct Case
    {
        const char* name;
        std::function<bool(String&)> change;
        const char* result; // nullptr when it throws
        // RemoveCharAt returns true while a character still stands at the given position
        // afterwards, so removing the last one gives false. The insert rows return a fixed false
        // just to share the signature.
        bool returned;
        const char* error;
    } cases[] = {
        {"remove first", [](String& s) { return s.RemoveCharAt(0); }, "bc", true, nullptr},
        {"remove middle", [](String& s) { return s.RemoveCharAt(1); }, "ac", true, nullptr},
        {"remove last", [](String& s) { return s.RemoveCharAt(2); }, "ab", false, nullptr},
        {"remove past end", [](String& s) { return s.RemoveCharAt(3); }, nullptr, false, kBounds},
        {"remove negative", [](String& s) { return s.RemoveCharAt(-1); }, nullptr, false,
         kRandomAccess},
        {"insert at end",
         [](String& s) {
             // A position equal to the length is valid for inserting and appends, while removing
             // there throws.
             s.InsertCharAt(3, 'x');
             return false;
         },
         "abcx", false, nullptr},
        {"insert at start",
         [](String& s) {
             s.InsertCharAt(0, 'x');
             return false;
         },
         "xabc", false, nullptr},
        {"insert inside",
         [](String& s) {
             s.InsertCharAt(2, 'x');
             return false;
         },
         "abxc", false, nullptr},
        {"insert past end",
         [](String& s) {
             s.InsertCharAt(4, 'x');
             return false;
         },
         nullptr, false, kBounds},
        {"insert negative",
         [](String& s) {
             s.InsertCharAt(-1, 'x');
             return false;
         },
         nullptr, false, kRandomAccess},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        String s("abc");
        if (c.result)
        {
            EXPECT_EQ(c.returned, c.change(s));
            EXPECT_EQ(c.result, Text(s));
            EXPECT_EQ(0, s.GetBuffer()[s.GetLength()]);
        }
        else
        {
            EXPECT_EQ(c.error, MessageOf<OutOfRangeException>([&] { c.change(s); }));
            // A refused call must leave the text untouched.
            EXPECT_EQ("abc", Text(s));
        }
    }

    String full("012345678"); // 9 characters fill capacity 10
    full.InsertCharAt(0, 'x');
    EXPECT_EQ("x012345678", Text(full));
    EXPECT_EQ(15u, full.GetCapacity());
}

TEST(String, Format)
{
    EXPECT_EQ("7-abc-2.50", Text(String::Format("%d-%s-%.2f", 7, "abc", 2.5)));
    EXPECT_EQ("", Text(String::Format("%s", "")));
    // Formatted output is cut at 1023 characters: 1022 and 1023 come through whole, 1024 loses one
    // character, and 5000 is shortened without an error.
    for (int length : {1022, 1023, 1024, 5000})
    {
        const std::string text(static_cast<std::size_t>(length), 'q');
        const String formatted = String::Format("%s", text.c_str());
        EXPECT_EQ(std::min(length, 1023), formatted.GetLength()) << length;
        EXPECT_EQ(text.substr(0, 1023), Text(formatted));
    }
}

TEST(String, ConcatenationAndComparison)
{
    String a("ab");
    EXPECT_EQ("abcd", Text(a + String("cd")));
    EXPECT_EQ("abcd", Text(a + "cd"));
    EXPECT_EQ("cdab", Text("cd" + a));
    EXPECT_EQ("ab", Text(a));

    String doubled("0123456789"); // appending itself across a growth
    // The text needs 21 bytes and the block holds 15, so it is replaced while the argument still
    // refers to the same string. The old characters must be read before their block goes away.
    doubled += doubled;
    EXPECT_EQ("01234567890123456789", Text(doubled));
    String tail("abcdefghi");
    // Here the argument is a bare pointer into the old block. 13 characters and the terminator
    // exceed the capacity of 10, so the pointer would dangle if that block were freed before
    // copying.
    tail += tail.GetBuffer() + 5; // a part of itself across a growth
    EXPECT_EQ("abcdefghifghi", Text(tail));
    String nothing("x");
    nothing += static_cast<const char*>(nullptr);
    EXPECT_EQ("x", Text(nothing));

    const char* none = nullptr;
    // A null pointer compares equal to an empty string and unequal to a string with text.
    EXPECT_TRUE(String() == none);
    EXPECT_FALSE(String("a") == none);
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_TRUE("abc" == String("abc"));
    // A prefix isn't a match, whichever side is shorter.
    EXPECT_FALSE(String("abc") == "abcd");
    EXPECT_FALSE(String("abcd") == "abc");
    EXPECT_FALSE(String("abc") == "ABC");
    EXPECT_TRUE(String("abc") != "abd");
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_TRUE(String("abc") != String("ab"));
    // The explicit count keeps the bytes behind the zero. Comparison has to go on past that zero,
    // as the next line differs only in the last byte.
    EXPECT_TRUE(String("a\0b", 3) == String("a\0b", 3));
    EXPECT_FALSE(String("a\0b", 3) == String("a\0c", 3));
    EXPECT_FALSE(String("a\0b", 3) == "a");
}

TEST(String, ComparisonAndSearchDoNotAllocate)
{
    const String s("some resource name");
    // Turning the literal into a temporary String would count as an allocation, so these operators
    // and searches have to work on the plain text directly.
    EXPECT_EQ(0, AllocationsDuring([&] {
                  EXPECT_TRUE(s == "some resource name");
                  EXPECT_FALSE(s != "some resource name");
                  EXPECT_EQ(5, s.Find("resource"));
                  EXPECT_EQ(5, s.ReverseFind("resource"));
              }));
}
