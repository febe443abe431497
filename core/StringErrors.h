// The range errors of String's operations (core/String*.cpp only).
#pragma once

namespace string_detail
{
inline constexpr const char* g_szRandomAccess = "Wrong String random access";
inline constexpr const char* g_szExtractionLength = "Wrong length for extraction";
inline constexpr const char* g_szBounds = "Lower bound greater then Upper bound";

// Throws OutOfRangeException with message.
[[noreturn]] void ThrowOutOfRange(const char* message);
} // namespace string_detail
