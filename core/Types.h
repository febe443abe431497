// The engine's integer and floating-point type names, as scripts also see them.
#pragma once

#include <cstdint>

typedef std::int8_t Int8;
typedef std::uint8_t Int8U;
typedef std::int16_t Int16;
typedef std::uint16_t Int16U;
typedef std::int32_t Int32;
typedef std::uint32_t Int32U;
typedef std::int64_t Int64;
typedef std::uint64_t Int64U;
typedef unsigned int IntU;
typedef float Float;
typedef double Float64;
typedef unsigned char Byte;
typedef bool Bool;
