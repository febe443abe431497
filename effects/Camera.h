// The camera effect: display replaces the projection and the view for the rest of the frame,
// a perspective of fov degrees over the window's aspect looking from eye at target.
#pragma once

#include "math/Vector3D.h"
#include "script/Effect.h"

class Camera : public Effect
{
public:
    Camera();

    // set("eye" | "target" | "top", vector), set("fov", degrees).
    const EffectKeys* GetKeys() const override { return &s_keys; }
    int display(lua_State* L) override;
    static const EffectKeys s_keys;

    void SetEye(const Vector3Df& eye) { m_eye = eye; }
    void SetTarget(const Vector3Df& target) { m_target = target; }
    void SetTop(const Vector3Df& top) { m_top = top; }
    void SetFov(Float degrees) { m_fov = degrees; }
    const Vector3Df& GetEye() const { return m_eye; }
    const Vector3Df& GetTarget() const { return m_target; }
    const Vector3Df& GetTop() const { return m_top; }
    Float GetFov() const { return m_fov; }

    // Projection and view as display sets them.
    void Apply();

private:
    Vector3Df m_eye;
    Vector3Df m_target;
    Vector3Df m_top;
    Float m_fov;
};
