// Growable array. Elements live in one block from the counting allocator; the block grows
// 10, 15, 22, ... (x1.5) and is kept by Clear(), so a vector refilled every frame stops
// allocating once it has reached its working size.
#pragma once

#include "core/Exception.h"
#include "core/Memory.h"
#include "core/String.h"
#include "core/Types.h"

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

// Messages of the bounds-checked access; the argument-string vector's has no space.
struct SpacedIndexMessage
{
    static const char* Get() { return "Invalid index %d, must be in range [0, %d["; }
};

struct CompactIndexMessage
{
    static const char* Get() { return "Invalid index %d, must be in range [0,%d["; }
};

// Throws InvalidArgumentException with format filled by the index and the count.
[[noreturn]] void ThrowInvalidIndex(const char* format, Int32U index, Int32U count);

template <class T, class Allocator = DefaultAllocator, class IndexMessage = SpacedIndexMessage>
class Vector
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned elements");

public:
    typedef T* Iterator;
    typedef const T* ConstIterator;

    Vector() : m_pItems(nullptr), m_nCount(0), m_nCapacity(0) {}

    Vector(const Vector& other) : m_pItems(nullptr), m_nCount(0), m_nCapacity(0)
    {
        if (other.m_nCount == 0)
            return;
        m_pItems = AllocateItems(other.m_nCapacity);
        m_nCapacity = other.m_nCapacity;
        CopyFrom(other);
    }

    Vector(Vector&& other) noexcept
        : m_pItems(other.m_pItems), m_nCount(other.m_nCount), m_nCapacity(other.m_nCapacity)
    {
        other.m_pItems = nullptr;
        other.m_nCount = 0;
        other.m_nCapacity = 0;
    }

    Vector& operator=(const Vector& other)
    {
        if (this == &other)
            return *this;
        Clear();
        if (m_nCapacity < other.m_nCount)
        {
            Int32U nCapacity = m_nCapacity;
            while (nCapacity < other.m_nCount)
                nCapacity = NextCapacity(nCapacity);
            T* pItems = AllocateItems(nCapacity);
            Allocator::Release(m_pItems);
            m_pItems = pItems;
            m_nCapacity = nCapacity;
        }
        CopyFrom(other);
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            Allocator::Release(m_pItems);
            m_pItems = other.m_pItems;
            m_nCount = other.m_nCount;
            m_nCapacity = other.m_nCapacity;
            other.m_pItems = nullptr;
            other.m_nCount = 0;
            other.m_nCapacity = 0;
        }
        return *this;
    }

    ~Vector()
    {
        Clear();
        Allocator::Release(m_pItems);
        m_pItems = nullptr;
        m_nCapacity = 0;
    }

    // Appends a copy and returns the new count. value may be an element of this vector.
    Int32U PushBack(const T& value) { return Emplace(value); }
    Int32U PushBack(T&& value) { return Emplace(std::move(value)); }

    // False when an equal element is already present.
    bool AddUnique(const T& value)
    {
        for (Int32U i = 0; i < m_nCount; ++i)
            if (m_pItems[i] == value)
                return false;
        PushBack(value);
        return true;
    }

    T& operator[](Int32U index)
    {
        if (index >= m_nCount)
            ThrowInvalidIndex(IndexMessage::Get(), index, m_nCount);
        return m_pItems[index];
    }

    const T& operator[](Int32U index) const
    {
        if (index >= m_nCount)
            ThrowInvalidIndex(IndexMessage::Get(), index, m_nCount);
        return m_pItems[index];
    }

    Int32U GetSize() const { return m_nCount; }
    Int32U GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nCount == 0; }

    Iterator Begin() { return m_pItems; }
    Iterator End() { return m_pItems + m_nCount; }
    ConstIterator Begin() const { return m_pItems; }
    ConstIterator End() const { return m_pItems + m_nCount; }
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    ConstIterator begin() const { return Begin(); }
    ConstIterator end() const { return End(); }

    // Destroys the elements and keeps the block.
    void Clear()
    {
        for (Int32U i = 0; i < m_nCount; ++i)
            m_pItems[i].~T();
        m_nCount = 0;
    }

private:
    static Int32U NextCapacity(Int32U nCapacity)
    {
        if (nCapacity < 10)
            return 10;
        const Int64U nNext = static_cast<Int64U>(nCapacity) + nCapacity / 2;
        if (nNext > std::numeric_limits<Int32U>::max())
            throw std::bad_alloc();
        return static_cast<Int32U>(nNext);
    }

    static T* AllocateItems(Int32U nCapacity)
    {
        if (static_cast<Int64U>(nCapacity) > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(
            Allocator::Allocate(static_cast<std::size_t>(nCapacity) * sizeof(T)));
    }

    void CopyFrom(const Vector& other)
    {
        for (; m_nCount < other.m_nCount; ++m_nCount)
            new (m_pItems + m_nCount) T(other.m_pItems[m_nCount]);
    }

    template <class U>
    Int32U Emplace(U&& value)
    {
        if (m_nCount < m_nCapacity)
        {
            new (m_pItems + m_nCount) T(std::forward<U>(value));
            return ++m_nCount;
        }

        // Full: the new element is built in the new block first, while value (which may
        // be one of our elements) is still alive in the old one.
        const Int32U nCapacity = NextCapacity(m_nCapacity);
        T* pItems = AllocateItems(nCapacity);
        try
        {
            new (pItems + m_nCount) T(std::forward<U>(value));
        }
        catch (...)
        {
            Allocator::Release(pItems);
            throw;
        }
        Int32U nMoved = 0;
        try
        {
            for (; nMoved < m_nCount; ++nMoved)
                new (pItems + nMoved) T(std::move_if_noexcept(m_pItems[nMoved]));
        }
        catch (...)
        {
            for (Int32U i = 0; i < nMoved; ++i)
                pItems[i].~T();
            pItems[m_nCount].~T();
            Allocator::Release(pItems);
            throw;
        }
        for (Int32U i = 0; i < m_nCount; ++i)
            m_pItems[i].~T();
        Allocator::Release(m_pItems);
        m_pItems = pItems;
        m_nCapacity = nCapacity;
        return ++m_nCount;
    }

    T* m_pItems;
    Int32U m_nCount;
    Int32U m_nCapacity;
};

// The command-line argument strings.
typedef Vector<String, DefaultAllocator, CompactIndexMessage> ArgumentList;
