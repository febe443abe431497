// Where the preview's keys go: beat, bar and section lines from a tempo table, seconds without.
#include "demo/IntroInvitApp.h"
#include "preview/PreviewOptions.h"
#include "preview/Timeline.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>

namespace
{

// Checks the arithmetic that turns a key press into a sample position, and the parsing of the
// tempo table and command line that feed it. Positions are samples at 44100 a second, and kStop
// bounds them: the last position a step can reach is kStop - 1. ShowTempo supplies the beat grid
// and Line gives the expected sample of a beat on it, worked out apart from Timeline so that the
// two check each other. The tests share no mutable state.
const Int64 kStop = IntroInvitApp::s_nStopSamples;

TempoInfo ShowTempo()
{
    // The soundtrack's table: 126.77 beats a minute from sample 6058.8.
    TempoInfo tempo;
    tempo.defined = true;
    tempo.origin = 6058.823529412;
    tempo.beat = 20873.161764706;
    tempo.barBeats = 4;
    // Beats count from 0, so with four to a bar these acts start on bar lines. Beat 304 is no
    // multiple of 64, which lets the section test tell an act from the 16-bar grid.
    tempo.actBeats = {32, 304};
    return tempo;
}

// The first whole sample at or after a beat. The small subtraction keeps rounding in the constants
// from pushing a beat that falls on a whole sample to the next one: beat 32 comes to
// 674000.000000004, which must give 674000 and not 674001.
Int64 Line(double beat)
{
    return Int64(std::ceil(6058.823529412 + beat * 20873.161764706 - 1e-6));
}

} // namespace

TEST(PreviewTimeline, StepsGoFromLineToLine)
{
    const Timeline timeline(ShowTempo(), kStop);
    // A step of 4 equals barBeats and moves to a bar line instead of adding four beats, so from
    // beat 10 it reaches beat 12, not 14.
    struct Case
    {
        Int64 from;
        int beats;
        Int64 to;
    } cases[] = {
        {Line(10), 1, Line(11)},        // on a line: the next one
        {Line(10) + 5000, 1, Line(11)}, // between lines: the next one
        {Line(10) + 5000, -1, Line(10)}, {Line(10), -1, Line(9)},
        {Line(10), 4, Line(12)}, // a bar: to the next bar line (beat 12)
        {Line(12), 4, Line(16)},         {Line(13), -4, Line(12)},
        {Line(12), -4, Line(8)},         {0, -1, 0}, // clamped to the show
        {kStop - 10, 4, kStop - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeline.StepBeats(c.from, c.beats), c.to) << c.from << " " << c.beats;
    // Beat 13 lies in the bar from beat 12 to beat 16. A position already on a bar line is its own
    // ceiling, as the last of these checks shows.
    EXPECT_EQ(timeline.BarFloor(Line(13) + 7), Line(12));
    EXPECT_EQ(timeline.BarCeil(Line(13) + 7), Line(16));
    EXPECT_EQ(timeline.BarCeil(Line(16)), Line(16));

    char text[24];
    // Bar and beat are shown counting from 1: beat 13 is three full bars plus one beat, hence bar
    // 4, beat 2.
    timeline.Describe(Line(13) + 7, text, sizeof text);
    EXPECT_STREQ(text, "4:2");
    timeline.Describe(Line(0), text, sizeof text);
    EXPECT_STREQ(text, "1:1");
}

TEST(PreviewTimeline, SectionsAreBackgroundChangesActsAndEvery16Bars)
{
    const Timeline timeline(ShowTempo(), kStop);
    // The act change on beat 32 falls within a frame of the background's change: one section.
    EXPECT_EQ(timeline.NextSection(0), Line(0));
    EXPECT_EQ(Line(32), Int64(IntroInvitApp::s_nWhiteFrom));
    EXPECT_EQ(timeline.NextSection(Line(0)), Line(32));
    EXPECT_EQ(timeline.NextSection(Line(32)), Line(64));
    // Only the act beat 304 can stop this step, as the next multiple of 64 after beat 300 is 320.
    EXPECT_EQ(timeline.NextSection(Line(300)), Line(304));
    EXPECT_EQ(timeline.NextSection(kStop - 5), kStop - 1);
    // Page Up within a beat of a section's start goes to the one before.
    EXPECT_EQ(timeline.PreviousSection(Line(70)), Line(64));
    // 100 samples is well under a beat of about 20873, so the step skips the section just entered;
    // from beat 70, six beats in, it returns to that section's start.
    EXPECT_EQ(timeline.PreviousSection(Line(64) + 100), Line(32));
    EXPECT_EQ(timeline.PreviousSection(10), 0);
}

TEST(PreviewTimeline, WithoutTempoStepsAreSeconds)
{
    const Timeline timeline(TempoInfo(), kStop);
    EXPECT_FALSE(timeline.IsOnBeat());
    // A default TempoInfo leaves a grid of whole seconds from sample 0: 132310 steps forward to
    // 176400 and back to 132300.
    EXPECT_EQ(timeline.StepBeats(44100 * 3 + 10, 1), 44100 * 4);
    EXPECT_EQ(timeline.StepBeats(44100 * 3 + 10, -1), 44100 * 3);
    EXPECT_EQ(timeline.StepBeats(44100 * 3, -1), 44100 * 2);
    EXPECT_EQ(timeline.NextSection(10), Int64(IntroInvitApp::s_nWhiteFrom));
    // The background change stays a section without a tempo; the one after it falls at 32 seconds.
    EXPECT_EQ(timeline.NextSection(IntroInvitApp::s_nWhiteFrom), 32 * 44100);
}

TEST(PreviewTimeline, ReadsTheScriptsTempoTable)
{
    lua_State* L = luaL_newstate();
    struct Case
    {
        const char* chunk;
        bool defined;
        double beat;
    } cases[] = {
        {"Tempo = {rate = 44100, beat = 22050, origin = 100, middleFirstBeat = 8}", true, 22050},
        {"Tempo = {rate = 22050, beat = 11025}", true, 22050}, // scaled to 44.1 kHz
        {"Tempo = {rate = 44100}", false, 44100},              // no beat
        {"Tempo = {rate = 44100, beat = 0/0}", false, 44100},
        {"Tempo = 5", false, 44100},
        {"Tempo = nil", false, 44100},
    };
    // All chunks run in one Lua state, and each assigns the global Tempo again, so no case sees
    // the table of the one before. The second case scales 11025 by 44100 / 22050 to 22050; 0/0 is
    // NaN and must be refused as a beat.
    for (const Case& c : cases)
    {
        ASSERT_EQ(luaL_dostring(L, c.chunk), 0) << c.chunk;
        const TempoInfo tempo = ReadTempo(L);
        EXPECT_EQ(tempo.defined, c.defined) << c.chunk;
        // An undefined tempo still carries a beat of 44100, one second, so steps have a length to
        // use.
        EXPECT_DOUBLE_EQ(tempo.beat, c.beat) << c.chunk;
    }
    lua_close(L);
}

TEST(PreviewOptions, CommandLines)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* error; // "" when valid
    } cases[] = {
        {{"--size", "640x360", "--start", "12.5", "--no-music"}, ""},
        {{"--loop", "10", "20"}, ""},
        {{"--loop", "20", "10"}, "--loop B must come after A"},
        {{"--loop", "10"}, "--loop wants two times"},
        {{"--size", "640"}, "--size wants"},
        {{"--start", "-1"}, "--start wants"},
        {{"--start", "170"}, "--start must come before"},
        {{"--script"}, "--script wants a path"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"corvalis-preview"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh options for each case, so that one command line can't affect the next.
        PreviewOptions options;
        const std::string error = ParsePreviewOptions(int(argv.size()), argv.data(), options);
        // Errors are matched by their beginning only. Valid lines need a branch of their own,
        // since every string begins with "" and the prefix check would accept any error.
        if (*c.error == '\0')
            EXPECT_EQ(error, "") << c.args[0];
        else
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    PreviewOptions options;
    // Covers the --name=value form, and times given in seconds but stored in samples: 1.5 * 44100
    // = 66150 and 3 * 44100 = 132300.
    const char* argv[] = {"corvalis-preview", "--size=640x360", "--loop", "1.5", "3", "--no-music"};
    ASSERT_EQ(ParsePreviewOptions(6, argv, options), "");
    EXPECT_EQ(options.width, 640u);
    EXPECT_EQ(options.height, 360u);
    EXPECT_TRUE(options.loop);
    EXPECT_EQ(options.loopStart, 66150);
    EXPECT_EQ(options.loopEnd, 132300);
    EXPECT_FALSE(options.music);
}
