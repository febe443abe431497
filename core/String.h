// The engine's growable 8-bit string. Indices are zero-based ints; -1 stands for the end.
// The buffer always holds a terminating zero; it grows by the append rule 10, 15, 22, 33, ...
// and never shrinks. Blocks come from the counting allocator.
#pragma once

#include "core/Types.h"

#include <cstddef>

class String
{
public:
    String();
    String(const char* text);
    String(const char* text, int n);
    String(const String& other);
    String(String&& other) noexcept;

    // Decimal text of the value; a char is converted as the number it holds.
    String(char value);
    String(unsigned char value);
    String(short value);
    String(unsigned short value);
    String(int value);
    String(unsigned int value);
    String(long value);
    String(unsigned long value);
    String(long long value);
    String(unsigned long long value);
    String(bool value); // "True" / "False"

    // Any other pointer would silently pick the bool constructor.
    template <class T>
    String(const T*) = delete;
    String(std::nullptr_t) = delete;

    ~String();

    int GetLength() const { return m_nCount ? static_cast<int>(m_nCount - 1) : 0; }
    static int GetLength(const char* text);
    Int32U GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nCount <= 1; }
    const char* GetBuffer() const { return m_pBuffer ? m_pBuffer : ""; }
    char* GetBuffer();

    // Read access; pos outside [0, length) throws OutOfRangeException.
    char operator[](int pos) const;

    void Lower();
    void Upper();
    void Capitalize();

    void Replace(char from, char to);
    void Replace(char from, const String& to);
    void Replace(const String& from, const String& to);
    void Replace(const char* from, const char* to);

    // True when a character followed the removed one.
    bool RemoveCharAt(int pos);
    void InsertCharAt(int pos, char c);

    int Find(char c, int start = 0) const;
    int ReverseFind(char c, int start = -1) const;
    int Find(const String& sub, int start = 0) const;
    int ReverseFind(const String& sub, int start = -1) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(const char* sub, int start = -1) const;

    String Extract(int start, int length = -1) const;
    String ExtractFromTo(int start, int end = -1) const;
    String Left(int n) const;
    String Right(int start) const;

    int ToInt() const;

    // printf rules; the result is cut to its first 1023 characters.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Appends one character through the growth rule.
    void Append(char c);
    void Append(const char* text, int n);

    String operator+(const String& other) const;
    String operator+(const char* text) const;
    friend String operator+(const char* text, const String& str);
    String& operator+=(const String& other);
    String& operator+=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // Exact byte comparison; a null text equals the empty string. != and the reversed
    // forms come from these.
    bool operator==(const String& other) const;
    bool operator==(const char* text) const;

private:
    // Grows the buffer by the append rule until it holds nCount characters (terminator
    // included), keeping the current text.
    void Reserve(Int32U nCount);
    void Assign(const char* text, Int32U nLength);
    // True when text points into this string's block.
    bool Holds(const char* text) const;
    void ReplaceAll(const char* from, int fromLength, const char* to, int toLength);
    void ReleaseBuffer();

    char* m_pBuffer;
    Int32U m_nCount;    // characters stored including the terminator; 0 only without a buffer
    Int32U m_nCapacity; // size of the buffer
};
