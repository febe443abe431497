// Doubly linked list with a sentinel. The sentinel is part of the list object itself, so an
// empty list owns no block; each node is one block from the counting allocator.
#pragma once

#include "core/Exception.h"
#include "core/Memory.h"
#include "core/Types.h"

#include <cstddef>
#include <iterator>
#include <new>
#include <utility>

namespace ListDetail
{
// The links form a ring that passes through the sentinel. The sentinel is bare links without a
// value, so an empty list constructs no T.
struct NodeLinks
{
    NodeLinks* pPrevious;
    NodeLinks* pNext;
};

template <class T>
struct Node : NodeLinks
{
    // Leaves both links unset; Link writes them before the node can be reached from the list.
    template <class U>
    explicit Node(U&& v) : value(std::forward<U>(v))
    {
    }
    T value;
};

template <class T, bool bConst>
class Iterator
{
public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef T value_type;
    typedef std::ptrdiff_t difference_type;
    typedef typename std::conditional<bConst, const T*, T*>::type pointer;
    typedef typename std::conditional<bConst, const T&, T&>::type reference;

    Iterator() : m_pNode(nullptr) {}
    // The cast lets the sentinel of a const list be held in the same member; a ConstIterator still
    // gives no write access, because its pointer and reference types are const.
    explicit Iterator(const NodeLinks* pNode) : m_pNode(const_cast<NodeLinks*>(pNode)) {}
    // Mutable to const.
    template <bool bOther, class = typename std::enable_if<bConst && !bOther>::type>
    Iterator(const Iterator<T, bOther>& other) : m_pNode(other.GetNode())
    {
    }

    // End() stands on the sentinel, which is not a Node and has no value, so this cast is valid
    // only on a real element.
    reference operator*() const { return static_cast<Node<T>*>(m_pNode)->value; }
    pointer operator->() const { return &static_cast<Node<T>*>(m_pNode)->value; }

    Iterator& operator++()
    {
        // Because of the ring, stepping past the last node gives End(), and one more step gives
        // the first node again.
        m_pNode = m_pNode->pNext;
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator previous(*this);
        m_pNode = m_pNode->pNext;
        return previous;
    }
    Iterator& operator--()
    {
        // Stepping back from End() gives the last node, or End() itself when the list is empty.
        m_pNode = m_pNode->pPrevious;
        return *this;
    }
    Iterator operator--(int)
    {
        Iterator previous(*this);
        m_pNode = m_pNode->pPrevious;
        return previous;
    }

    // Compares node addresses, not values. C++20 derives != from this, and range-for loops depend
    // on that.
    bool operator==(const Iterator& other) const { return m_pNode == other.m_pNode; }

    NodeLinks* GetNode() const { return m_pNode; }

private:
    NodeLinks* m_pNode;
};
} // namespace ListDetail

template <class T, class Allocator = DefaultAllocator>
class List
{
    typedef ListDetail::NodeLinks NodeLinks;
    typedef ListDetail::Node<T> Node;
    // NewDeleteAllocator takes blocks from plain new char[], which promises no stricter alignment
    // than this; building a stricter node there would be undefined behaviour.
    static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned elements");

public:
    typedef ListDetail::Iterator<T, false> Iterator;
    typedef ListDetail::Iterator<T, true> ConstIterator;

    List() : m_nCount(0) { ResetSentinel(); }

    List(const List& other) : m_nCount(0)
    {
        ResetSentinel();
        for (const T& value : other)
            PushBack(value);
    }

    // Only relinks nodes and allocates nothing, so it can be noexcept; other is left empty and
    // usable.
    List(List&& other) noexcept : m_nCount(0)
    {
        ResetSentinel();
        TakeNodes(other);
    }

    List& operator=(const List& other)
    {
        // Without this test Clear would destroy the very values about to be copied.
        if (this != &other)
        {
            Clear();
            for (const T& value : other)
                PushBack(value);
        }
        return *this;
    }

    List& operator=(List&& other) noexcept
    {
        if (this != &other)
        {
            // TakeNodes overwrites the sentinel's links, so nodes still held here would be lost
            // without this call.
            Clear();
            TakeNodes(other);
        }
        return *this;
    }

    ~List() { Clear(); }

    void PushBack(const T& value) { Link(NewNode(value)); }
    void PushBack(T&& value) { Link(NewNode(std::move(value))); }

    // Unlinks and releases the first node.
    void RemoveFirst()
    {
        if (m_nCount == 0)
            throw OutOfRangeException("cannot remove first element of an empty list");
        // With a single node, pFirst->pNext is the sentinel, so both sentinel links end up
        // pointing at itself, which is the empty state.
        NodeLinks* pFirst = m_sentinel.pNext;
        m_sentinel.pNext = pFirst->pNext;
        pFirst->pNext->pPrevious = &m_sentinel;
        --m_nCount;
        DeleteNode(pFirst);
    }

    Int32U GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    Iterator Begin() { return Iterator(m_sentinel.pNext); }
    Iterator End() { return Iterator(&m_sentinel); }
    ConstIterator Begin() const { return ConstIterator(m_sentinel.pNext); }
    ConstIterator End() const { return ConstIterator(&m_sentinel); }
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    ConstIterator begin() const { return Begin(); }
    ConstIterator end() const { return End(); }

    // Releases every node.
    void Clear()
    {
        NodeLinks* pNode = m_sentinel.pNext;
        while (pNode != &m_sentinel)
        {
            // Read before the release, because the link is stored inside the block being freed.
            NodeLinks* pNext = pNode->pNext;
            DeleteNode(pNode);
            pNode = pNext;
        }
        m_nCount = 0;
        ResetSentinel();
    }

private:
    void ResetSentinel()
    {
        m_sentinel.pPrevious = &m_sentinel;
        m_sentinel.pNext = &m_sentinel;
    }

    template <class U>
    static Node* NewNode(U&& value)
    {
        // The node is not linked yet, so a value whose copy throws leaves the list unchanged, and
        // releasing the block keeps the two allocation counters balanced.
        void* pBlock = Allocator::Allocate(sizeof(Node));
        try
        {
            return new (pBlock) Node(std::forward<U>(value));
        }
        catch (...)
        {
            Allocator::Release(pBlock);
            throw;
        }
    }

    static void DeleteNode(NodeLinks* pLinks)
    {
        // NodeLinks has no virtual destructor, so this cast is what makes the value's destructor
        // run. The sentinel must never be passed here.
        Node* pNode = static_cast<Node*>(pLinks);
        pNode->~Node();
        Allocator::Release(pNode);
    }

    void Link(Node* pNode)
    {
        // In an empty list pLast is the sentinel itself, so writing pLast->pNext sets the first
        // node without a special case.
        NodeLinks* pLast = m_sentinel.pPrevious;
        pNode->pPrevious = pLast;
        pNode->pNext = &m_sentinel;
        pLast->pNext = pNode;
        m_sentinel.pPrevious = pNode;
        ++m_nCount;
    }

    // Moves other's nodes here; this list must be empty.
    void TakeNodes(List& other)
    {
        if (other.m_nCount == 0)
            return;
        m_sentinel.pNext = other.m_sentinel.pNext;
        m_sentinel.pPrevious = other.m_sentinel.pPrevious;
        // The outer nodes still point at other's sentinel; unless redirected, a walk over this
        // list would never meet its own End().
        m_sentinel.pNext->pPrevious = &m_sentinel;
        m_sentinel.pPrevious->pNext = &m_sentinel;
        m_nCount = other.m_nCount;
        other.m_nCount = 0;
        other.ResetSentinel();
    }

    Int32U m_nCount;
    NodeLinks m_sentinel; // pNext: first node, pPrevious: last node
};
