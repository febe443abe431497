// String: storage, construction, assignment, editing and concatenation. Searching and
// extracting are in StringSearch.cpp.
#include "core/String.h"

#include <climits>

#include "core/Exception.h"
#include "core/Memory.h"
#include "core/StringErrors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>

using namespace string_detail;

namespace
{
// The most characters a string stores, terminator included: every length and position fits the
// int the interface counts in.
constexpr Int64U g_nMaxCount = static_cast<Int64U>(std::numeric_limits<int>::max());

// An operation would make the string longer than an int can count.
void CheckCount(Int64U nCount)
{
    // The count includes the terminator, so the longest text is one character shorter than the
    // largest int.
    if (nCount > g_nMaxCount)
        throw OutOfRangeException("String too long");
}

// Capacity reached from nCapacity by the append rule once nCount characters are stored; the rule
// stops at the longest string.
Int32U GrownCapacity(Int32U nCapacity, Int32U nCount)
{
    CheckCount(nCount);
    Int64U nNew = nCapacity;
    // Starting from 0, a count of 12 gives 10, then 15. From 15 the loop does not run and 15 comes
    // back, which is how callers learn that the current block is large enough.
    while (nNew < nCount)
        nNew = nNew < 10 ? 10 : nNew + nNew / 2;
    // The last step can overshoot the limit although nCount fits; the clamped value still covers
    // nCount because CheckCount has passed.
    if (nNew > g_nMaxCount)
        nNew = g_nMaxCount;
    return static_cast<Int32U>(nNew);
}

// Decimal text of an integer, most significant digit first. Negative values are split into
// quotient and remainder by the highest power of ten so the most negative value never has
// to be negated.
template <class T>
int ToDecimal(T value, char (&text)[24])
{
    // Returns the number of characters written and adds no terminator. The longest 64-bit result,
    // a minus sign and 19 digits or 20 digits unsigned, fits in 24.
    typedef typename std::make_unsigned<T>::type U;
    int n = 0;
    // The digit loop drops leading zeros, so zero would otherwise give no text at all.
    if (value == 0)
    {
        text[n++] = '0';
        return n;
    }

    // The division test comes first so that nPower * 10 cannot wrap. A 16-bit short ends at 10000,
    // an unsigned char at 100.
    U nPower = 1;
    while (nPower <= std::numeric_limits<U>::max() / 10 &&
           nPower * 10 <= U(std::numeric_limits<T>::max()))
        nPower *= 10;
    // nPower is now the highest power of ten not above the largest value of T.

    U nRest;
    bool bStarted = false;
    if (value < 0)
    {
        text[n++] = '-';
        // For the short -32768 the quotient is -3 and the remainder -2768: '3' is written here,
        // and the loop below continues with 2768 from 1000 downwards.
        T quotient = static_cast<T>(value / static_cast<T>(nPower));
        T remainder = static_cast<T>(value % static_cast<T>(nPower));
        if (quotient != 0)
        {
            text[n++] = static_cast<char>('0' - quotient);
            bStarted = true;
        }
        // The remainder is smaller in size than nPower, so unlike the value itself it can be
        // negated without overflow.
        nRest = static_cast<U>(-remainder);
        nPower /= 10;
    }
    else
    {
        nRest = static_cast<U>(value);
    }

    for (; nPower != 0; nPower /= 10)
    {
        U digit = nRest / nPower;
        nRest %= nPower;
        // Zeros are skipped until a digit has been written, then kept: 105 gives all three digits.
        if (digit != 0 || bStarted)
        {
            text[n++] = static_cast<char>('0' + digit);
            bStarted = true;
        }
    }
    return n;
}

} // namespace

namespace string_detail
{
[[noreturn]] void ThrowOutOfRange(const char* message)
{
    throw OutOfRangeException(message);
}
} // namespace string_detail

// An empty text still owns a block, since Assign stores the terminator and sets m_nCount to 1. A
// null buffer with m_nCount 0 is a second empty state, left behind by a move, and the members that
// write must cope with it.
String::String() : m_pBuffer(nullptr), m_nCount(0), m_nCapacity(0)
{
    Assign("", 0);
}

String::String(const char* text) : m_pBuffer(nullptr), m_nCount(0), m_nCapacity(0)
{
    const std::size_t nLength = text ? std::strlen(text) : 0;
    // Checked at full width, before the cast to Int32U could cut an overlong length down to a
    // small one.
    CheckCount(static_cast<Int64U>(nLength) + 1);
    Assign(text ? text : "", static_cast<Int32U>(nLength));
}

String::String(const char* text, int n) : m_pBuffer(nullptr), m_nCount(0), m_nCapacity(0)
{
    // Otherwise exactly n bytes are copied without looking for a terminator, so the caller must
    // supply that many readable bytes.
    if (n <= 0 || !text)
        Assign("", 0);
    else
        Assign(text, static_cast<Int32U>(n));
}

String::String(const String& other) : m_pBuffer(nullptr), m_nCount(0), m_nCapacity(0)
{
    // A copy of a moved-from string stays without a block. Other copies take the source's whole
    // capacity, and m_nCount brings the terminator along.
    if (!other.m_pBuffer)
        return;
    m_pBuffer = static_cast<char*>(DefaultAllocator::Allocate(other.m_nCapacity));
    m_nCapacity = other.m_nCapacity;
    m_nCount = other.m_nCount;
    std::memcpy(m_pBuffer, other.m_pBuffer, m_nCount);
}

String::String(String&& other) noexcept
    : m_pBuffer(other.m_pBuffer), m_nCount(other.m_nCount), m_nCapacity(other.m_nCapacity)
{
    // Emptying the source leaves one owner for the block; the source's destructor then releases
    // null, which the allocator ignores.
    other.m_pBuffer = nullptr;
    other.m_nCount = 0;
    other.m_nCapacity = 0;
}

// The char types are treated as numbers too, so String('A') holds "65". The length must be passed
// because ToDecimal leaves text unterminated.
#define CORVALIS_STRING_FROM_INTEGER(Type)                                                         \
    String::String(Type value) : m_pBuffer(nullptr), m_nCount(0), m_nCapacity(0)                   \
    {                                                                                              \
        char text[24];                                                                             \
        Assign(text, static_cast<Int32U>(ToDecimal(value, text)));                                 \
    }

CORVALIS_STRING_FROM_INTEGER(char)
CORVALIS_STRING_FROM_INTEGER(unsigned char)
CORVALIS_STRING_FROM_INTEGER(short)
CORVALIS_STRING_FROM_INTEGER(unsigned short)
CORVALIS_STRING_FROM_INTEGER(int)
CORVALIS_STRING_FROM_INTEGER(unsigned int)
CORVALIS_STRING_FROM_INTEGER(long)
CORVALIS_STRING_FROM_INTEGER(unsigned long)
CORVALIS_STRING_FROM_INTEGER(long long)
CORVALIS_STRING_FROM_INTEGER(unsigned long long)

#undef CORVALIS_STRING_FROM_INTEGER

String::String(bool value) : m_pBuffer(nullptr), m_nCount(0), m_nCapacity(0)
{
    if (value)
        Assign("True", 4);
    else
        Assign("False", 5);
}

String::~String()
{
    ReleaseBuffer();
}

// Returns the string to the state without a block, so a second call releases nothing.
void String::ReleaseBuffer()
{
    DefaultAllocator::Release(m_pBuffer);
    m_pBuffer = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
}

// Null counts as an empty text; a text whose length and terminator do not fit an int throws.
int String::GetLength(const char* text)
{
    const std::size_t nLength = text ? std::strlen(text) : 0;
    CheckCount(static_cast<Int64U>(nLength) + 1);
    return static_cast<int>(nLength);
}

// Gives a moved-from string a block first, so the caller gets a terminated, writable text and not
// null.
char* String::GetBuffer()
{
    if (!m_pBuffer)
        Assign("", 0);
    return m_pBuffer;
}

bool String::Holds(const char* text) const
{
    // std::less gives a total order even for pointers into unrelated blocks.
    std::less<const char*> before;
    // Tests the whole capacity and not just the text, since a pointer into the unused tail would
    // dangle as well once the block is replaced.
    return m_pBuffer && text && !before(text, m_pBuffer) && before(text, m_pBuffer + m_nCapacity);
}

void String::Reserve(Int32U nCount)
{
    // Never shrinks the block and leaves m_nCount alone; the caller writes the new text and count
    // afterwards.
    Int32U nCapacity = GrownCapacity(m_nCapacity, nCount);
    if (nCapacity == m_nCapacity)
        return;
    // Allocated before the old block is released, so a failed allocation leaves the buffer and
    // capacity as they were.
    char* pBlock = static_cast<char*>(DefaultAllocator::Allocate(nCapacity));
    if (m_nCount)
        std::memcpy(pBlock, m_pBuffer, m_nCount);
    DefaultAllocator::Release(m_pBuffer);
    m_pBuffer = pBlock;
    m_nCapacity = nCapacity;
}

// Replaces the text; text must not point into this string's buffer.
void String::Assign(const char* text, Int32U nLength)
{
    // After this check nLength + 1 cannot wrap in the comparison and the call below.
    CheckCount(static_cast<Int64U>(nLength) + 1);
    if (m_nCapacity < nLength + 1)
    {
        // The old text is not kept: drop it before growing so it is not copied.
        m_nCount = 0;
        Reserve(nLength + 1);
    }
    if (nLength)
        std::memcpy(m_pBuffer, text, nLength);
    m_pBuffer[nLength] = 0;
    m_nCount = nLength + 1;
}

void String::Append(char c)
{
    Append(&c, 1);
}

void String::Append(const char* text, int n)
{
    if (n <= 0 || !text)
        return;
    // A string without a block has m_nCount 0, and the subtraction below would wrap.
    if (!m_pBuffer)
        Assign("", 0);
    const Int32U nLength = m_nCount - 1;
    CheckCount(static_cast<Int64U>(nLength) + static_cast<Int64U>(n) + 1);
    const Int32U nNewCount = nLength + static_cast<Int32U>(n) + 1;
    if (nNewCount > m_nCapacity)
    {
        // The text may live in our own buffer (appending a string to itself).
        if (Holds(text))
        {
            // Reserve frees the block text points into, so only the offset survives it. Doubling a
            // 9-character string in a 10-byte block needs 19 bytes: the block grows to 22 and text
            // is found again at offset 0.
            std::ptrdiff_t offset = text - m_pBuffer;
            Reserve(nNewCount);
            text = m_pBuffer + offset;
        }
        else
        {
            Reserve(nNewCount);
        }
    }
    // Starts on the old terminator. Source and destination may share a block, hence memmove and
    // not memcpy.
    std::memmove(m_pBuffer + nLength, text, static_cast<std::size_t>(n));
    m_pBuffer[nNewCount - 1] = 0;
    m_nCount = nNewCount;
}

char String::operator[](int pos) const
{
    // The terminator's position is refused too, so an empty string has no valid index.
    if (pos < 0 || pos >= GetLength())
        ThrowOutOfRange(g_szRandomAccess);
    return m_pBuffer[pos];
}

void String::Lower()
{
    // Only ASCII letters change; other bytes, such as those of UTF-8 sequences, stay as they are.
    for (int i = 0, n = GetLength(); i < n; ++i)
        if (m_pBuffer[i] >= 'A' && m_pBuffer[i] <= 'Z')
            m_pBuffer[i] = static_cast<char>(m_pBuffer[i] - 'A' + 'a');
}

void String::Upper()
{
    for (int i = 0, n = GetLength(); i < n; ++i)
        if (m_pBuffer[i] >= 'a' && m_pBuffer[i] <= 'z')
            m_pBuffer[i] = static_cast<char>(m_pBuffer[i] - 'a' + 'A');
}

void String::Capitalize()
{
    // The rest of the text keeps its case.
    if (GetLength() > 0 && m_pBuffer[0] >= 'a' && m_pBuffer[0] <= 'z')
        m_pBuffer[0] = static_cast<char>(m_pBuffer[0] - 'a' + 'A');
}

void String::Replace(char from, char to)
{
    for (int i = 0, n = GetLength(); i < n; ++i)
        if (m_pBuffer[i] == from)
            m_pBuffer[i] = to;
}

void String::Replace(char from, const String& to)
{
    if (to.IsEmpty())
    {
        // An empty replacement cannot stand in for an occurrence.
        if (Find(from) >= 0)
            ThrowOutOfRange(g_szRandomAccess);
        return;
    }
    ReplaceAll(&from, 1, to.GetBuffer(), to.GetLength());
}

void String::Replace(const String& from, const String& to)
{
    ReplaceAll(from.GetBuffer(), from.GetLength(), to.GetBuffer(), to.GetLength());
}

void String::Replace(const char* from, const char* to)
{
    // A null from has length 0, which ReplaceAll ignores; a null to removes the occurrences.
    ReplaceAll(from, GetLength(from), to ? to : "", GetLength(to));
}

// Replaces every occurrence of from, scanning left to right; the scan resumes after the
// inserted text, so occurrences never overlap and inserted text is never searched again.
void String::ReplaceAll(const char* from, int fromLength, const char* to, int toLength)
{
    const int nLength = GetLength();
    if (fromLength <= 0 || fromLength > nLength)
        return;

    // Either text may live in this string's buffer: work from private copies then.
    if (Holds(from) || Holds(to))
    {
        // The edits below would overwrite or free the text being searched for or inserted. The
        // copies have blocks of their own, so the nested call does not come back here.
        String fromCopy(from, fromLength);
        String toCopy(to, toLength);
        ReplaceAll(fromCopy.GetBuffer(), fromLength, toCopy.GetBuffer(), toLength);
        return;
    }

    auto matchAt = [&](int pos) {
        return std::memcmp(m_pBuffer + pos, from, static_cast<std::size_t>(fromLength)) == 0;
    };

    // Counting first fixes the final size before a byte is changed, so a result that is too long
    // throws with the text intact. In "aaa", "aa" matches once: the scan goes on at 2, where it no
    // longer fits.
    int nMatches = 0;
    for (int pos = 0; pos + fromLength <= nLength;)
    {
        if (matchAt(pos))
        {
            ++nMatches;
            pos += fromLength;
        }
        else
        {
            ++pos;
        }
    }
    if (nMatches == 0)
        return;

    // The difference is negative when the text shrinks. Replacing "," by ", " in "a,b,c" gives 5 +
    // 2 * 1 = 7, so the count is 8.
    const Int64 nNewLength = nLength + static_cast<Int64>(nMatches) * (toLength - fromLength);
    CheckCount(static_cast<Int64U>(nNewLength + 1));
    const Int32U nNewCount = static_cast<Int32U>(nNewLength + 1);
    const Int32U nNewCapacity = GrownCapacity(m_nCapacity, nNewCount);

    // GrownCapacity never goes down, so a different value means a larger block.
    if (nNewCapacity != m_nCapacity)
    {
        // Growing needs a new block anyway: build the result straight into it.
        char* pBlock = static_cast<char*>(DefaultAllocator::Allocate(nNewCapacity));
        int out = 0;
        for (int pos = 0; pos < nLength;)
        {
            // The length test comes first and keeps the comparison inside the text; a tail shorter
            // than from is copied as it is.
            if (pos + fromLength <= nLength && matchAt(pos))
            {
                std::memcpy(pBlock + out, to, static_cast<std::size_t>(toLength));
                out += toLength;
                pos += fromLength;
            }
            else
            {
                pBlock[out++] = m_pBuffer[pos++];
            }
        }
        pBlock[out] = 0;
        // Only now, as matching and copying read from the old block up to the last character.
        DefaultAllocator::Release(m_pBuffer);
        m_pBuffer = pBlock;
        m_nCapacity = nNewCapacity;
        m_nCount = nNewCount;
        return;
    }

    if (toLength <= fromLength)
    {
        // Shrinking or equal: the write position never passes the read position.
        int out = 0;
        // Turning "--" into "-" in "a--b": the match at 1 writes one character, leaving out at 2
        // and pos at 3; b then moves to 2 and the terminator goes to 3.
        for (int pos = 0; pos < nLength;)
        {
            if (pos + fromLength <= nLength && matchAt(pos))
            {
                std::memmove(m_pBuffer + out, to, static_cast<std::size_t>(toLength));
                out += toLength;
                pos += fromLength;
            }
            else
            {
                m_pBuffer[out++] = m_pBuffer[pos++];
            }
        }
        m_pBuffer[out] = 0;
        m_nCount = nNewCount;
        return;
    }

    // Longer replacement within the current block: open the room at each occurrence.
    int length = nLength;
    for (int pos = 0; pos + fromLength <= length;)
    {
        if (matchAt(pos))
        {
            // The + 1 takes the terminator along. For "a,b" with ", " the match at 1 moves 2 bytes
            // from 2 to 3, the new text fills 1 and 2, and the scan resumes at 3.
            std::memmove(m_pBuffer + pos + toLength, m_pBuffer + pos + fromLength,
                         static_cast<std::size_t>(length - pos - fromLength + 1));
            std::memcpy(m_pBuffer + pos, to, static_cast<std::size_t>(toLength));
            length += toLength - fromLength;
            pos += toLength;
        }
        else
        {
            ++pos;
        }
    }
    // This scan meets the same matches as the counting pass, so the final length agrees with
    // nNewLength.
    m_nCount = nNewCount;
}

// Returns true when another character has moved into pos, false when the last one was removed.
bool String::RemoveCharAt(int pos)
{
    const int nLength = GetLength();
    if (pos < 0)
        ThrowOutOfRange(g_szRandomAccess);
    if (pos >= nLength)
        ThrowOutOfRange(g_szBounds);
    // nLength - pos bytes include the terminator: removing position 1 of "abc" moves c and the
    // zero.
    std::memmove(m_pBuffer + pos, m_pBuffer + pos + 1, static_cast<std::size_t>(nLength - pos));
    --m_nCount;
    return pos < nLength - 1;
}

void String::InsertCharAt(int pos, char c)
{
    const int nLength = GetLength();
    if (pos < 0)
        ThrowOutOfRange(g_szRandomAccess);
    if (pos > nLength)
        ThrowOutOfRange(g_szBounds);
    // Appending makes the room and places the new terminator; the shift then overwrites the
    // appended copy of c, unless pos is the end, where nothing moves.
    Append(c);
    std::memmove(m_pBuffer + pos + 1, m_pBuffer + pos, static_cast<std::size_t>(nLength - pos));
    m_pBuffer[pos] = c;
}

String String::Format(const char* format, ...)
{
    if (!format)
        return String();
    // The result holds at most 1023 characters; longer output is cut.
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0)
        n = 0;
    // vsnprintf returns the length the full output would have had, so without this limit the
    // constructor would read past text.
    if (n > 1023)
        n = 1023;
    return String(text, n);
}

String String::operator+(const String& other) const
{
    String result(GetBuffer(), GetLength());
    result.Append(other.GetBuffer(), other.GetLength());
    return result;
}

String String::operator+(const char* text) const
{
    String result(GetBuffer(), GetLength());
    result.Append(text, GetLength(text));
    return result;
}

String operator+(const char* text, const String& str)
{
    String result(text);
    result.Append(str.GetBuffer(), str.GetLength());
    return result;
}

String& String::operator+=(const String& other)
{
    // Adding a string to itself works because Append finds the text again after growing.
    Append(other.GetBuffer(), other.GetLength());
    return *this;
}

String& String::operator+=(const char* text)
{
    Append(text, GetLength(text));
    return *this;
}

String& String::operator=(const String& other)
{
    // Assign forbids text from its own buffer, so self-assignment must stop here. A large enough
    // block is reused.
    if (this != &other)
        Assign(other.GetBuffer(), static_cast<Int32U>(other.GetLength()));
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other)
    {
        // The old block must go first, as the next line overwrites the only pointer to it.
        ReleaseBuffer();
        m_pBuffer = other.m_pBuffer;
        m_nCount = other.m_nCount;
        m_nCapacity = other.m_nCapacity;
        other.m_pBuffer = nullptr;
        other.m_nCount = 0;
        other.m_nCapacity = 0;
    }
    return *this;
}

String& String::operator=(const char* text)
{
    if (Holds(text))
    {
        // Assigning a part of ourselves: move it to the front, no block needed.
        const Int32U nLength = static_cast<Int32U>(std::strlen(text));
        // Source and target can overlap, and the + 1 brings the terminator. Assigning the tail of
        // "hello" from position 2 leaves "llo" with a count of 4.
        std::memmove(m_pBuffer, text, nLength + 1);
        m_nCount = nLength + 1;
        return *this;
    }
    const std::size_t nLength = text ? std::strlen(text) : 0;
    CheckCount(static_cast<Int64U>(nLength) + 1);
    Assign(text ? text : "", static_cast<Int32U>(nLength));
    return *this;
}

bool String::operator==(const String& other) const
{
    // Comparing by length and bytes means that embedded zeros count and case matters.
    const int nLength = GetLength();
    return nLength == other.GetLength() &&
           std::memcmp(GetBuffer(), other.GetBuffer(), static_cast<std::size_t>(nLength)) == 0;
}

bool String::operator==(const char* text) const
{
    const int nLength = GetLength();
    // Null equals an empty string, as it does in construction and assignment.
    if (!text)
        return nLength == 0;
    // Byte by byte without strlen; never reads past the text's terminator.
    const char* pBuffer = GetBuffer();
    for (int i = 0; i < nLength; ++i)
        if (text[i] == 0 || text[i] != pBuffer[i])
            return false;
    // Catches a longer text: "ab" against "abc" passes the loop, but text[2] is c and not the
    // terminator.
    return text[nLength] == 0;
}
