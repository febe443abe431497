#include "effects/Transform.h"

namespace Graphics
{
TranslationRotationXyz::TranslationRotationXyz(const Vector3Df& translation,
                                               const Vector3Df& rotation)
    : m_rotation(rotation), m_translation(translation)
{
}

void TranslationRotationXyz::ComputeMatrix()
{
    m_matrix.FromEuler(m_rotation);
    // Column 3 (elements 12..14): indices 3, 7, 11 are the bottom row in this column-major
    // layout, where a translation would not move anything.
    m_matrix.SetTrans(m_translation);
    m_bValid = true;
}
} // namespace Graphics
