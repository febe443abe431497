/*
 * Writes a Markdown reference of the effect kinds held by EffectFactory, as one string.
 * DescribeEffectKinds puts down the fixed introduction, then DescribeKind appends a section per
 * kind in the factory's order: heading, summary, a sample create call, the arguments, and tables
 * of keys for action, set and get through DescribeKeys. Kinds have to be registered before the
 * call, as corvalis-render does, or they are absent from the text.
 */
#include "render/KindReference.h"

#include "script/EffectFactory.h"

namespace
{
// A table cell: pipes would end it early.
std::string Cell(const char* text)
{
    std::string cell;
    for (const char* c = text; *c != 0; ++c)
    {
        // A backslash before the pipe keeps it inside the cell: a|b becomes a\|b.
        if (*c == '|')
            cell += '\\';
        cell += *c;
    }
    return cell;
}

// Wording given by the key wins over its type's name; a key of type None without wording gets a
// dash.
std::string ValueOf(const EffectKey& key)
{
    if (key.value != nullptr)
        return Cell(key.value);
    return key.type == ValueType::None ? "–" : ValueTypeName(key.type);
}

void DescribeKeys(std::string& out, const char* operation, const KeyList& list)
{
    if (list.count == 0)
        return;
    // The leading blank line separates the table from the text before it, so that Markdown does
    // not run the two together.
    out += "\n| " + std::string(operation) + " | value | default | what it does |\n";
    out += "|---|---|---|---|\n";
    for (Int32U i = 0; i < list.count; ++i)
    {
        const EffectKey& key = list.keys[i];
        out += "| `" + std::string(key.name) + "` | " + ValueOf(key) + " | " +
               (key.byDefault != nullptr ? Cell(key.byDefault) : "–") + " | " +
               Cell(key.description) + " |\n";
    }
    if (list.exact)
        out += "\n`" + std::string(operation) +
               "` acts only with exactly the key and its values; other counts do nothing.\n";
}

void DescribeKind(std::string& out, const EffectKind& kind)
{
    out += "\n## " + std::string(kind.name) + "\n\n";
    // Both the key lists and the summary in them may be null.
    if (kind.keys != nullptr && kind.keys->summary != nullptr)
        out += std::string(kind.keys->summary) + "\n\n";

    // create("Font", file, face [, depth])
    out += "    factory:create(\"" + std::string(kind.name) + "\"";
    // Counts the brackets opened, which are closed together after the last argument, so they nest:
    // optional b and c after a required a give a [, b [, c]].
    int optional = 0;
    for (Int32U i = 0; i < kind.argumentCount; ++i)
    {
        const KindArgument& argument = kind.arguments[i];
        // A null default marks the argument as required.
        if (argument.byDefault != nullptr)
        {
            out += " [";
            ++optional;
        }
        out += ", " + std::string(argument.name);
    }
    out += std::string(optional, ']') + ")\n";
    if (kind.argumentCount > 0)
    {
        out += "\n| argument | type | default | what it is |\n|---|---|---|---|\n";
        for (Int32U i = 0; i < kind.argumentCount; ++i)
        {
            const KindArgument& argument = kind.arguments[i];
            out += "| `" + std::string(argument.name) + "` | " + ValueTypeName(argument.type) +
                   " | " + (argument.byDefault != nullptr ? Cell(argument.byDefault) : "required") +
                   " | " + Cell(argument.description) + " |\n";
        }
    }
    // A kind with null keys ends here, without the closing line about having no keys, which is for
    // key lists that are present but empty.
    if (kind.keys == nullptr)
        return;
    DescribeKeys(out, "action", kind.keys->action);
    DescribeKeys(out, "set", kind.keys->set);
    DescribeKeys(out, "get", kind.keys->get);
    if (kind.keys->action.count + kind.keys->set.count + kind.keys->get.count == 0)
        out += "\nNo keys: `action`, `set` and `get` do nothing.\n";
}
} // namespace

std::string DescribeEffectKinds()
{
    std::string out =
        "# Effect kinds\n"
        "\n"
        "<!-- Printed by `corvalis-render --list-kinds`; a test keeps this file equal to it. -->\n"
        "\n"
        "A script makes its effects with `factory:create(kind, ...)` (`factory = EffectFactory()`)\n"
        "and drives them every frame with `effect:action(key, ...)`, `effect:set(key, ...)`,\n"
        "`effect:get(key, ...)` and `effect:display(ctx, ...)`, `ctx` being the `DemoContext`\n"
        "its `frame` function receives. Keys are exact and case-sensitive. An unknown key, or a\n"
        "key given fewer values than it needs, does nothing (`corvalis-render` says so on\n"
        "standard error, with the script's file and line); a value of the wrong type is a script\n"
        "error.\n"
        "\n"
        "Value types: *number*; *integer*, a number truncated toward zero (and held within 32\n"
        "bits); *vector*, a `LuaWrapper.Vector3Df` (or the first three components of a\n"
        "`Vector4Df`); *vector (4 components)*, a `Vector4Df`, or a `Vector3Df` with w = 1;\n"
        "*quaternion*, a `LuaWrapper.Quaternionf` or a `Vector4Df` (x, y, z, w); *ColorScheme*,\n"
        "a `ColorScheme()` filled with `push(vector)`; *effect*, another effect, given as itself\n"
        "or as the handle its `get(\"this\")` (or a render target's `get(\"texture\")`) returns;\n"
        "*string*.\n";
    for (Int32U i = 0; i < EffectFactory::GetKindCount(); ++i)
        DescribeKind(out, EffectFactory::GetKind(i));
    return out;
}
