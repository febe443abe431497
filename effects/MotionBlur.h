// Motion blur over two render targets used in turn: each frame starts by laying the previous
// frame's image into the new target with partial opacity, so moving things leave fading
// trails; display puts the latest image on screen.
#pragma once

#include "core/Types.h"
#include "script/Effect.h"

#include <memory>

class OffscreenRender;

class MotionBlur : public Effect
{
public:
    // Two targets of width × height, cleared to transparent black. Throws OpenglException as
    // OffscreenRender does.
    MotionBlur(Int32 width, Int32 height);
    ~MotionBlur() override;
    MotionBlur(const MotionBlur&) = delete;
    MotionBlur& operator=(const MotionBlur&) = delete;

    // action("enable" [, amount]) starts a frame (amount 0.8 when none is given);
    // action("disable") draws into the window again.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(): the latest frame over the whole viewport.
    int display(lua_State* L) override;

    // Switches to the other target, clears it to red with alpha 0 and lays the previous frame
    // over it at opacity amount. The target stays bound for the frame to be drawn.
    void BeginFrame(Float amount);
    void Disable();
    void Draw();

    Int32 GetCurrent() const { return m_nCurrent; }
    // How many frames any motion blur has begun in this process: frames that build on the
    // pictures of earlier ones. Catch-up draws frames only while this moves.
    static Int64 GetBlendedFrameCount() { return s_nBlendedFrames; }
    OffscreenRender& GetTarget(Int32 index) { return *m_pTargets[index]; }

private:
    std::unique_ptr<OffscreenRender> m_pTargets[2];
    Int32 m_nCurrent = 0;
    static Int64 s_nBlendedFrames;
};
