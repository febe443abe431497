// String for scripts. The engine's const char* forms of Find, ReverseFind and Replace and its
// long constructors are not offered: scripts pass String objects there.
#include "core/String.h"
#include "script/wrap/Binding.h"

#include <cstring>

namespace
{
// Format is bound with its text only. Handing script text to a variadic formatter would read
// arguments that were never passed, so the text is taken literally: "%%" gives "%" as printf
// would, every other conversion is kept as written. Cut to 1023 characters like Format.
String FormatText(const char* text)
{
    // The text is built here without a terminator, because its length goes to String separately;
    // the last of the 1024 bytes therefore stays unused.
    char buffer[1024];
    // n counts the characters written and p walks the ones read; the two drift apart by one at
    // each "%%".
    int n = 0;
    // The limit is checked on the output and not on the input, so a text of 1023 "%%" pairs, 2046
    // characters long, still comes through whole as 1023 percent signs. The text must not be null,
    // since the first test already reads it.
    for (const char* p = text; *p && n < 1023; ++p)
    {
        // The copy comes before the pair test, so the first sign of a "%%" is kept and the second
        // is the one skipped.
        buffer[n++] = *p;
        // p[0] is known not to be the terminator, so p[1] is at worst the terminator itself. Pairs
        // are taken from the left: "100%% of %d" gives "100% of %d", and "%%%" gives "%%", one
        // sign from the pair and one from the lone sign after it.
        if (p[0] == '%' && p[1] == '%')
            ++p;
    }
    // Only the first n bytes of the buffer were written, so the count has to go with the pointer.
    // An empty text arrives here with n at 0.
    return String(buffer, n);
}

// The first n characters of a script text, never reading past its end.
String Prefix(lw::Chars text, int n)
{
    // The cast makes both sides of the comparison below ints, so n is compared as a signed number.
    const int available = static_cast<int>(text.length);
    // With the text "hello", n = 3 passes 3 and n = 9 passes 5.
    return String(text.text, n < available ? n : available);
}

using lw::Chars;
using lw::Text;
using lw::TextView;

// Each overload is a lambda with its own parameter list, and the call inside it selects the engine
// overload. The casts to long long and unsigned long long name the exact String constructor wanted
// for the 64-bit types. Building from a text and a count goes through Prefix, and String_Format
// goes through FormatText; the other entries call the engine directly.
const lw::ModuleFunction g_stringFunctions[] = {
    LW_NEW_OVERLOADED(
        String, LW_FN([] { return String(); }),
        LW_FN([](const Int64& v) { return String(static_cast<long long>(v)); }),
        LW_FN([](const Int64U& v) { return String(static_cast<unsigned long long>(v)); }),
        LW_FN([](const String& s) { return String(s); }), LW_FN([](bool b) { return String(b); }),
        LW_FN([](Int64 v) { return String(static_cast<long long>(v)); }),
        LW_FN([](char c) { return String(c); }),
        LW_FN([](const char* text) { return String(text); }),
        LW_FN([](Chars text, int n) { return Prefix(text, n); })),
    LW_DELETE(String, String),
    LW_METHOD_OVERLOADED(String, __add,
                         LW_FN([](const String& a, const String& b) { return a + b; }),
                         LW_FN([](const String& a, const char* b) { return a + b; })),
    LW_METHOD_OVERLOADED(String, ExtractFromTo, LW_FN([](const String& s, int start, int end) {
                             // The arguments pass through unchecked, so the range rules are the
                             // engine's; the shorter form also leaves the end to the engine.
                             return s.ExtractFromTo(start, end);
                         }),
                         LW_FN([](const String& s, int start) { return s.ExtractFromTo(start); })),
    LW_METHOD_OVERLOADED(String, Extract, LW_FN([](const String& s, int start, int length) {
                             // The second number is passed as a length here, whereas ExtractFromTo
                             // above passes it as an end position, so the two are not
                             // interchangeable.
                             return s.Extract(start, length);
                         }),
                         LW_FN([](const String& s, int start) { return s.Extract(start); })),
    LW_METHOD(String, Left, [](const String& s, int n) { return s.Left(n); }),
    LW_METHOD(String, Right, [](const String& s, int start) { return s.Right(start); }),
    LW_METHOD(String, GetCapacity, [](const String& s) { return s.GetCapacity(); }),
    LW_METHOD(String, GetBuffer, [](const String& s) { return s.GetBuffer(); }),
    LW_METHOD(String, Lower, [](String& s) { s.Lower(); }),
    LW_METHOD(String, Upper, [](String& s) { s.Upper(); }),
    LW_METHOD(String, Capitalize, [](String& s) { s.Capitalize(); }),
    LW_METHOD_OVERLOADED(
        String, Find, LW_FN([](const String& s, char c, int start) { return s.Find(c, start); }),
        LW_FN([](const String& s, char c) { return s.Find(c); }),
        LW_FN([](const String& s, const String& sub, int start) { return s.Find(sub, start); }),
        LW_FN([](const String& s, const String& sub) { return s.Find(sub); })),
    LW_METHOD_OVERLOADED(
        String, ReverseFind,
        LW_FN([](const String& s, char c, int start) { return s.ReverseFind(c, start); }),
        LW_FN([](const String& s, char c) { return s.ReverseFind(c); }),
        LW_FN([](const String& s, const String& sub, int start) {
            // The form without start leaves the starting place to the engine's ReverseFind, so no
            // default is repeated in the binding.
            return s.ReverseFind(sub, start);
        }),
        LW_FN([](const String& s, const String& sub) { return s.ReverseFind(sub); })),
    LW_METHOD_OVERLOADED(
        String, Replace,
        LW_FN([](String& s, char from, char to) { s.Replace(from, to); }),
        LW_FN([](String& s, char from, const String& to) { s.Replace(from, to); }),
        LW_FN([](String& s, const String& from, const String& to) { s.Replace(from, to); })),
    LW_METHOD_OVERLOADED(String, __eq,
                         LW_FN([](const String& a, const String& b) { return a == b; }),
                         LW_FN([](const String& a, const char* b) { return a == b; })),
    LW_METHOD(String, ToInt, [](const String& s) { return s.ToInt(); }),
    LW_STATIC_OVERLOADED(String_GetLength, LW_FN([](const String& s) { return s.GetLength(); }),
                         LW_FN([](const char* text) { return String::GetLength(text); })),
    LW_STATIC(String_Format, [](const char* text) { return FormatText(text); }),
    LW_METHOD(String, RemoveCharAt, [](String& s, int pos) { return s.RemoveCharAt(pos); }),
    LW_METHOD(String, InsertCharAt, [](String& s, int pos, char c) { s.InsertCharAt(pos, c); }),
    LW_METHOD(String, __tostring,
              [](const String& s) {
                  // The view is made from the string's own pointer and length, without building
                  // another String. __concat below cannot do the same: its sum is a temporary that
                  // ends with the lambda, so a view of it would dangle, and it returns a Text made
                  // from the sum instead.
                  return TextView{s.GetBuffer(), s.GetLength()};
              }),
    LW_METHOD(String, __concat, [](const String& s, const char* text) { return Text{s + text}; }),
};
} // namespace

namespace lw
{
// Ties the script name, the type descriptor and the function table together. Get() adds the type's
// index, 0 for String, to g_pModuleTypes as it stands at the moment of the call.
LW_SECTION(g_stringSection, "String", TypeOf<String>::Get(), g_stringFunctions);
} // namespace lw
