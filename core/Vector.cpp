/*
 * Turns a failed Vector index check into an exception with formatted text.
 */
#include "core/Vector.h"

void ThrowInvalidIndex(const char* format, Int32U index, Int32U count)
{
    throw InvalidArgumentException(
        String::Format(format, static_cast<int>(index), static_cast<int>(count)));
}
