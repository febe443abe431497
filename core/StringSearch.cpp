// String: searching and extracting.
#include "core/String.h"

#include "core/Exception.h"
#include "core/StringErrors.h"

#include <climits>
#include <cstring>

using namespace string_detail;

int String::Find(char c, int start) const
{
    // A start past the end is not an error: the loop is skipped and the result is -1.
    if (start < 0)
        ThrowOutOfRange(g_szRandomAccess);
    for (int i = start, n = GetLength(); i < n; ++i)
        if (m_pBuffer[i] == c)
            return i;
    return -1;
}

int String::ReverseFind(char c, int start) const
{
    const int nLength = GetLength();
    // On an empty string this leaves start at -1, so the search returns -1, while an explicit
    // start of 0 throws there.
    if (start == -1)
        start = nLength - 1;
    if (start >= nLength)
        ThrowOutOfRange(g_szRandomAccess);
    for (int i = start; i >= 0; --i)
        if (m_pBuffer[i] == c)
            return i;
    return -1;
}

int String::Find(const String& sub, int start) const
{
    return Find(sub.GetBuffer(), start);
}

int String::ReverseFind(const String& sub, int start) const
{
    return ReverseFind(sub.GetBuffer(), start);
}

int String::Find(const char* sub, int start) const
{
    const int nSub = GetLength(sub);
    const int nLength = GetLength();
    // Tested before start is looked at, so an empty or too long sub gives -1 even with a start
    // that would otherwise throw.
    if (nSub == 0 || nSub > nLength)
        return -1;
    // Every candidate is examined, so overlapping candidates are found ('aab' in 'aaab').
    for (int p = Find(sub[0], start); p >= 0; p = Find(sub[0], p + 1))
    {
        // Candidates only move right, so once one does not fit, no later one can.
        if (p + nSub > nLength)
            return -1;
        if (std::memcmp(m_pBuffer + p + 1, sub + 1, static_cast<std::size_t>(nSub - 1)) == 0)
            return p;
    }
    return -1;
}

// start limits where the match ends, not where it begins: in "abcab", searching "ab" from 3 finds
// the 'b' at 1 and returns 0.
int String::ReverseFind(const char* sub, int start) const
{
    const int nSub = GetLength(sub);
    const int nLength = GetLength();
    if (nSub == 0 || nSub > nLength)
        return -1;
    if (start == -1)
        start = nLength - 1;
    // q is the candidate position of the last character of sub; the loop stops before q - 1
    // could become -1, which ReverseFind would read as "from the end".
    for (int q = ReverseFind(sub[nSub - 1], start); q >= nSub - 1;
         q = ReverseFind(sub[nSub - 1], q - 1))
    {
        const int p = q - (nSub - 1);
        if (std::memcmp(m_pBuffer + p, sub, static_cast<std::size_t>(nSub - 1)) == 0)
            return p;
    }
    return -1;
}

String String::Extract(int start, int length) const
{
    const int nLength = GetLength();
    // The sum is 64-bit so that a large length cannot overflow. The order of the checks below
    // matters: on "hello", Extract(9) has end 5 and returns an empty string, but Extract(9, 0) has
    // end 9 and throws.
    const Int64 end = length == -1 ? nLength : static_cast<Int64>(start) + length;
    if (end > nLength)
        ThrowOutOfRange(g_szExtractionLength);
    if (end <= start)
        return String();
    if (start < 0)
        ThrowOutOfRange(g_szRandomAccess);
    return String(m_pBuffer + start, static_cast<int>(end - start));
}

String String::ExtractFromTo(int start, int end) const
{
    if (end == -1)
        return Extract(start, -1);
    // Past this test the difference is never negative, so it cannot reach Extract as -1, which
    // means "to the end".
    if (start > end)
        ThrowOutOfRange(g_szBounds);
    const Int64 length = static_cast<Int64>(end) - start;
    if (length > INT_MAX)
    {
        // Only a start far below zero gets here; fail as Extract would, without the overflow.
        if (end > GetLength())
            ThrowOutOfRange(g_szExtractionLength);
        ThrowOutOfRange(g_szRandomAccess);
    }
    return Extract(start, static_cast<int>(length));
}

String String::Left(int n) const
{
    // n is an end position, so -1 yields the whole string and a value above the length throws.
    return ExtractFromTo(0, n);
}

String String::Right(int start) const
{
    // Takes a position, not a count: Right(2) of "hello" is "llo".
    return ExtractFromTo(start, GetLength());
}

int String::ToInt() const
{
    const int nLength = GetLength();
    if (nLength == 0)
        throw InvalidArgumentException(String("Cannot convert string \"") + *this +
                                       "\" in integer");
    const bool bNegative = m_pBuffer[0] == '-';
    const int first = bNegative ? 1 : 0;
    // 32-bit two's-complement accumulation that wraps, done unsigned to stay defined.
    Int32U nValue = 0;
    Int32U nFactor = 1;
    // Digits are added from the last to the first: "-12" gives 2, then 2 + 1 * 10 = 12, negated at
    // the end. A lone "-" gives 0, and "4294967295" wraps to -1.
    for (int i = nLength - 1; i >= first; --i)
    {
        const char c = m_pBuffer[i];
        if (c < '0' || c > '9')
            throw InvalidArgumentException(String("Invalid string to convert \"") + *this + "\"");
        nValue += static_cast<Int32U>(c - '0') * nFactor;
        nFactor *= 10;
    }
    if (bNegative)
        nValue = 0u - nValue;
    return static_cast<int>(nValue);
}
