// How script misuse ends a real process: the host's verification errors are engine errors, so
// they reach the entry point (error report, exit code -1) even from inside pcall.
#include "support/FileFixtures.h"
#include "support/Process.h"

#include <gtest/gtest.h>

namespace
{

// Each case runs as its own child process, because the error ends the whole run and a test inside
// this process could not outlive it. The last case is the counterpart: a key without its value and
// a key in another case raise nothing, so that script runs to its end.
TEST(ScriptProcess, VerificationErrorsEndTheRunEvenInsidePcall)
{
    const std::string scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/effects");
    const std::string camera = "local camera = EffectFactory():create('Camera')\n";
    const struct
    {
        std::string script;
        int exitCode;
        std::string error;
    } cases[] = {
        {camera + "camera:set('eye', 3)\nprint('after')", -1,
         "Unhandled exception: Verif lua_isuserdata(m_pState, nIndex) failed.\n"},
        {camera + "print(pcall(function() camera:set('eye', 3) end))\nprint('after')", -1,
         "Unhandled exception: Verif lua_isuserdata(m_pState, nIndex) failed.\n"},
        {camera + "pcall(camera.set, camera, 'fov', 'x')\nprint('after')", -1,
         "Unhandled exception: Verif lua_isnumber(m_pState, nIndex) failed.\n"},
        {camera + "camera:set('fov')\ncamera:set('Eye', 3)\n"
                  "camera:set('eye', LuaWrapper.Vector3Df(1, 2, 3))\nprint('after')",
         1, ""},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        // The counter gives each script its own file, case0.lua to case3.lua.
        const std::string path = scratch + "/case" + std::to_string(index++) + ".lua";
        WriteBytes(path, c.script);
        ProcessResult result =
            RunProcess(BinaryPath("effect-script-probe"), {path}, {"CORVALIS_NO_MESSAGE_BOX=1"});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.error);
        // Here 1 is the exit code of a script that ran to its end, not of a failure.
        const bool finished = result.exitCode == 1;
        // Empty output also shows that pcall never returned: in the second case, print would have
        // written its results.
        EXPECT_EQ(result.out, finished ? "after\nscript finished\n" : "")
            << "nothing may run after the error";
    }
}

} // namespace
