// Transforms that build a matrix from their parameters on demand: users check IsValid, call
// ComputeMatrix when it is false, then read the matrix.
#pragma once

#include "math/Matrix4x4.h"
#include "math/Vector3D.h"

namespace Graphics
{
class Transform
{
public:
    virtual ~Transform() = default;
    virtual void ComputeMatrix() = 0;

    bool IsValid() const { return m_bValid; }
    const Matrix4x4f& GetMatrix() const { return m_matrix; }

protected:
    bool m_bValid = false;
    Matrix4x4f m_matrix; // all zeros until computed
};

// Rotation about x, then y, then z (radians, FromEuler's order), with the translation in the
// matrix's translation column, so points move by it like under every other engine matrix.
class TranslationRotationXyz : public Transform
{
public:
    TranslationRotationXyz(const Vector3Df& translation, const Vector3Df& rotation);

    void ComputeMatrix() override;

    const Vector3Df& GetRotation() const { return m_rotation; }
    const Vector3Df& GetTranslation() const { return m_translation; }

private:
    Vector3Df m_rotation;
    Vector3Df m_translation;
};
} // namespace Graphics
