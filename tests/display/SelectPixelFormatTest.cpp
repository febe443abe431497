/*
 * Checks the choice of a pixel format from hand-made lists of colour, depth and sample counts.
 * Each table row is turned into format descriptions numbered from 1, passed to the selection, and
 * compared by the number of the format that comes back.
 */
#include "display/OpenGLCapabilities.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
struct Listed
{
    Int32U color, depth, samples;
};

Vector<PixelFormatDescription> MakeList(std::initializer_list<Listed> listed)
{
    Vector<PixelFormatDescription> formats;
    Int32 index = 1;
    for (const Listed& f : listed)
        formats.PushBack(PixelFormatDescription(f.color, 0, f.depth, 0, f.samples, index++));
    return formats;
}

// Platform index of the chosen format (indices count from 1), or 0 for none.
Int32 Choose(const Vector<PixelFormatDescription>& formats, Int32 samples)
{
    // Returns the number and not the pointer, so nothing refers to the temporary list once the
    // call's expression has ended.
    const PixelFormatDescription* chosen = OpenGLCapabilities::SelectPixelFormat(formats, samples);
    return chosen ? chosen->index : 0;
}
} // namespace

TEST(SelectPixelFormatTest, FollowsTheSelectionTable)
{
    struct Case
    {
        const char* what;
        std::initializer_list<Listed> formats;
        Int32 samples;
        Int32 expected;
    };
    // Sample count outranks colour and depth: a request for 3 passes over the 4-sample format,
    // searches downward and takes the 2-sample one at index 3, although it has the least colour
    // and depth.
    const Case cases[] = {
        {"exact sample count", {{32, 24, 0}, {32, 24, 4}, {24, 16, 2}}, 4, 2},
        {"8 falls to 4 after 8..5 found nothing", {{32, 24, 0}, {32, 24, 4}, {24, 16, 2}}, 8, 2},
        {"3 falls to 2", {{32, 24, 0}, {32, 24, 4}, {24, 16, 2}}, 3, 3},
        {"0 samples", {{32, 24, 0}, {32, 24, 4}, {24, 16, 2}}, 0, 1},
        {"smaller colour after larger is not taken", {{32, 16, 0}, {24, 24, 0}}, 0, 1},
        {"ties go to the later", {{32, 24, 0}, {32, 24, 0}}, 0, 2},
        {"deeper later format wins", {{32, 16, 0}, {32, 24, 0}}, 0, 2},
        {"no sample counts: best 0-sample format", {{16, 16, 0}, {32, 24, 0}}, 4, 2},
        {"negative request: first", {{32, 24, 0}, {32, 24, 4}}, -1, 1},
        {"nothing down to 0: first", {{32, 24, 4}, {32, 24, 2}}, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Choose(MakeList(c.formats), c.samples), c.expected) << c.what;

    // With no entries there is no first format to fall back on, so the result is null.
    EXPECT_EQ(OpenGLCapabilities::SelectPixelFormat(Vector<PixelFormatDescription>(), 0), nullptr);
}
