// Associative list: pairs kept in insertion order, keys looked up linearly with ==.
// Keys are not unique; Find returns the first equal one.
#pragma once

#include "core/List.h"

#include <type_traits>

template <class K, class V>
struct Pair
{
    Pair() : key(), value() {}
    Pair(const K& k, const V& v) : key(k), value(v) {}

    K key;
    V value;
};

template <class K, class V, class Allocator = DefaultAllocator>
class Map
{
    typedef List<Pair<K, V>, Allocator> PairList;

public:
    typedef typename PairList::Iterator Iterator;
    typedef typename PairList::ConstIterator ConstIterator;

    // Appends the pair; an existing equal key is not replaced.
    void Add(const K& key, const V& value) { m_pairs.PushBack(Pair<K, V>(key, value)); }

    // The first pair from the front whose key equals key, or End().
    Iterator Find(const K& key) { return FindFirst(*this, key); }
    ConstIterator Find(const K& key) const { return FindFirst(*this, key); }

    // Lookup with another type comparable to the key (a String key with a const char*),
    // so no temporary key is built.
    template <class Q, class = typename std::enable_if<
                           !std::is_same<typename std::decay<Q>::type, K>::value>::type>
    Iterator Find(const Q& key)
    {
        return FindFirst(*this, key);
    }
    template <class Q, class = typename std::enable_if<
                           !std::is_same<typename std::decay<Q>::type, K>::value>::type>
    ConstIterator Find(const Q& key) const
    {
        return FindFirst(*this, key);
    }

    Int32U GetSize() const { return m_pairs.GetSize(); }
    bool IsEmpty() const { return m_pairs.IsEmpty(); }
    Iterator Begin() { return m_pairs.Begin(); }
    Iterator End() { return m_pairs.End(); }
    ConstIterator Begin() const { return m_pairs.Begin(); }
    ConstIterator End() const { return m_pairs.End(); }
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    ConstIterator begin() const { return Begin(); }
    ConstIterator end() const { return End(); }
    void Clear() { m_pairs.Clear(); }

private:
    template <class Self, class Q>
    static auto FindFirst(Self& self, const Q& key) -> decltype(self.Begin())
    {
        auto it = self.Begin();
        const auto end = self.End();
        for (; it != end; ++it)
            if (it->key == key)
                break;
        return it;
    }

    PairList m_pairs;
};
