/*
 * Checks the Vector, List and Map containers together with the memory manager and the exception
 * classes they rely on. Two instruments serve most of the tests: CountsDuring measures the blocks
 * allocated and freed while a piece of work runs, and Tracked counts live elements. The first
 * shows needless allocations and unreleased blocks, the second missed or repeated destruction.
 * Work has to destroy its own objects before it returns if its two counts are to balance.
 */
#include "core/Exception.h"
#include "core/List.h"
#include "core/Map.h"
#include "core/Memory.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
// Takes the length from the String rather than searching for a terminator, so the comparison
// covers the whole stored text.
std::string Text(const String& s)
{
    return std::string(s.GetBuffer(), static_cast<std::size_t>(s.GetLength()));
}

struct Counts
{
    int allocs;
    int frees;
};

// Blocks counted by the memory manager while f runs.
Counts CountsDuring(const std::function<void()>& f)
{
    // The counters belong to the whole process, so blocks of other threads are included if they
    // run at the same time as f.
    MainMemoryManagerContent& manager = MainMemoryManager::Instance();
    const Counts before = {manager.GetAllocCount(), manager.GetFreeCount()};
    f();
    return {manager.GetAllocCount() - before.allocs, manager.GetFreeCount() - before.frees};
}

// Element that keeps a count of live instances, to catch leaks and double destruction.
struct Tracked
{
    static int s_nLive;
    int value;
    Tracked(int v = 0) : value(v) { ++s_nLive; }
    Tracked(const Tracked& other) : value(other.value) { ++s_nLive; }
    ~Tracked() { --s_nLive; }
    // Assignment replaces a value in an existing instance, so unlike the constructors it leaves
    // the live count alone.
    Tracked& operator=(const Tracked&) = default;
    bool operator==(const Tracked& other) const { return value == other.value; }
};
int Tracked::s_nLive = 0;

template <class Container>
std::vector<int> Values(const Container& c)
{
    std::vector<int> values;
    for (const auto& item : c)
        values.push_back(item.value);
    return values;
}
} // namespace

TEST(Vector, CapacityGrowsTenThenByHalf)
{
    struct Case
    {
        int pushes;
        // The first push reserves 10, and a full block grows by half, rounded down: 10 + 5 = 15,
        // 15 + 7 = 22, 22 + 11 = 33. Hence 16 pushes give 22 and 23 pushes give 33.
        Int32U capacity;
    } cases[] = {{0, 0}, {1, 10}, {10, 10}, {11, 15}, {15, 15}, {16, 22}, {23, 33}};
    for (const Case& c : cases)
    {
        Vector<int> v;
        // PushBack returns the new size, not the index of the element.
        for (int i = 0; i < c.pushes; ++i)
            EXPECT_EQ(static_cast<Int32U>(i + 1), v.PushBack(i));
        EXPECT_EQ(c.capacity, v.GetCapacity()) << c.pushes;
        EXPECT_EQ(static_cast<Int32U>(c.pushes), v.GetSize());
    }
}

TEST(Vector, PushBackOfItsOwnElementWhileFull)
{
    Vector<String> v;
    for (int i = 0; i < 10; ++i)
        v.PushBack(String::Format("element %d", i));
    // Ten elements fill the first block, so this push has to grow while its argument still refers
    // into the old one. Releasing that block before copying the argument would read a destroyed
    // String.
    v.PushBack(v[3]);
    ASSERT_EQ(11u, v.GetSize());
    EXPECT_EQ("element 3", Text(v[10]));
    EXPECT_EQ("element 3", Text(v[3]));
    EXPECT_EQ("element 9", Text(v[9]));
}

TEST(Vector, AddUnique)
{
    int a = 1, b = 2;
    Vector<int*> loaders;
    EXPECT_TRUE(loaders.AddUnique(&a));
    EXPECT_TRUE(loaders.AddUnique(&b));
    // A refused duplicate gives false and leaves the size at 2; for pointers the address is what
    // counts.
    EXPECT_FALSE(loaders.AddUnique(&a));
    EXPECT_EQ(2u, loaders.GetSize());
}

TEST(Vector, IndexErrorsOfBothForms)
{
    Vector<int> commands;
    ArgumentList arguments;
    for (int i = 0; i < 3; ++i)
    {
        commands.PushBack(i);
        arguments.PushBack(String(i));
    }
    // The upper bound is excluded, so with three elements index 3 is already invalid. The messages
    // of the two forms differ by the space after the comma, and the test fixes both spellings.
    struct Case
    {
        std::function<void()> access;
        const char* message;
    } cases[] = {
        {[&] { commands[3]; }, "Invalid index 3, must be in range [0, 3["},
        {[&] { arguments[3]; }, "Invalid index 3, must be in range [0,3["},
        {[&] { static_cast<const Vector<int>&>(commands)[7]; },
         "Invalid index 7, must be in range [0, 3["},
        {[] { Vector<int>()[0]; }, "Invalid index 0, must be in range [0, 0["},
    };
    for (const Case& c : cases)
    {
        // Stays empty if the access does not throw, which then fails the comparison below.
        std::string message;
        try
        {
            c.access();
        }
        catch (const InvalidArgumentException& e)
        {
            message = Text(e.GetMessage());
        }
        EXPECT_EQ(c.message, message);
    }
    EXPECT_EQ(2, commands[2]);
    EXPECT_EQ("2", Text(arguments[2]));
}

TEST(Vector, ClearKeepsTheBlockSoRefillingDoesNotAllocate)
{
    Vector<Tracked> v;
    for (int i = 0; i < 12; ++i)
        v.PushBack(Tracked(i));
    // Twelve elements have taken the capacity to 15. Clear destroys them but keeps the block, so
    // the 15 pushes below fit without a new allocation.
    v.Clear();
    EXPECT_EQ(0u, v.GetSize());
    EXPECT_EQ(15u, v.GetCapacity());
    EXPECT_EQ(0, Tracked::s_nLive);
    EXPECT_EQ(v.Begin(), v.End());

    const Counts refill = CountsDuring([&] {
        for (int i = 0; i < 15; ++i)
            v.PushBack(Tracked(i));
    });
    EXPECT_EQ(0, refill.allocs);
    EXPECT_EQ(15, Tracked::s_nLive);
}

TEST(Vector, CopiesMovesAndDestructionBalance)
{
    {
        Vector<Tracked> a;
        for (int i = 0; i < 11; ++i)
            a.PushBack(Tracked(i));
        Vector<Tracked> copy(a);
        EXPECT_EQ(Values(a), Values(copy));
        // A copy takes over the capacity as well as the elements: 15 here, although 11 would hold
        // them.
        EXPECT_EQ(a.GetCapacity(), copy.GetCapacity());

        Vector<Tracked> assigned;
        assigned.PushBack(Tracked(99));
        assigned = a;
        EXPECT_EQ(Values(a), Values(assigned));
        const Vector<Tracked>& same = assigned;
        // Self-assignment must keep all eleven elements; destroying the target's contents before
        // copying would lose the source too.
        assigned = same;
        EXPECT_EQ(11u, assigned.GetSize());

        Vector<Tracked> moved(std::move(copy));
        EXPECT_EQ(Values(a), Values(moved));
        EXPECT_EQ(0u, copy.GetSize()); // NOLINT(bugprone-use-after-move)
        copy.PushBack(Tracked(5));     // a moved-from vector is usable
        assigned = std::move(copy);
        EXPECT_EQ(std::vector<int>{5}, Values(assigned));
        // Eleven in a, eleven in moved and one in assigned make 23. Neither the emptied copy nor
        // the replaced elements may still count.
        EXPECT_EQ(23, Tracked::s_nLive); // a, moved and assigned
    }
    EXPECT_EQ(0, Tracked::s_nLive);

    // Each String owns a block of its own, so the balance covers the elements' text as well as the
    // vectors' storage.
    const Counts balance = CountsDuring([] {
        Vector<String> v;
        for (int i = 0; i < 40; ++i)
            v.PushBack(String(i));
        Vector<String> other(v);
        v.Clear();
    });
    EXPECT_EQ(balance.allocs, balance.frees);
}

TEST(List, RemoveFirst)
{
    List<Tracked> list;
    EXPECT_EQ(list.Begin(), list.End());
    std::string message;
    try
    {
        list.RemoveFirst();
    }
    catch (const OutOfRangeException& e)
    {
        message = Text(e.GetMessage());
    }
    EXPECT_EQ("cannot remove first element of an empty list", message);

    list.PushBack(Tracked(1));
    // Removing the sole node must reset both ends of the list; a stale last node would spoil the
    // pushes that follow.
    list.RemoveFirst();
    EXPECT_EQ(0u, list.GetSize());
    EXPECT_EQ(list.Begin(), list.End());
    EXPECT_EQ(0, Tracked::s_nLive);

    for (int i = 1; i <= 4; ++i)
        list.PushBack(Tracked(i));
    list.RemoveFirst();
    EXPECT_EQ((std::vector<int>{2, 3, 4}), Values(list));
    list.PushBack(Tracked(5)); // links after the last node
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), Values(list));
    EXPECT_EQ(4u, list.GetSize());
}

TEST(List, IteratorsWalkBothWays)
{
    List<int> list;
    for (int i = 1; i <= 3; ++i)
        list.PushBack(i);
    List<int>::Iterator it = list.Begin();
    EXPECT_EQ(1, *it);
    // Pre-increment moves to 2 and yields it; the post-increment on the next line yields that same
    // 2 and leaves the iterator on 3.
    EXPECT_EQ(2, *++it);
    EXPECT_EQ(2, *it++);
    EXPECT_EQ(3, *it);
    ++it;
    EXPECT_EQ(list.End(), it);
    // The end position can be stepped back to the last element, so an end iterator has to keep a
    // way into the list.
    --it;
    EXPECT_EQ(3, *it);
    *it = 30;
    const List<int>& view = list;
    List<int>::ConstIterator last = --view.End();
    EXPECT_EQ(30, *last);
}

TEST(List, ClearCopyMoveAndNoBlockWhileEmpty)
{
    // A list without elements takes no block, so making an empty one costs no allocation.
    EXPECT_EQ(0, CountsDuring([] { List<int> empty; }).allocs);
    {
        List<Tracked> a;
        for (int i = 0; i < 3; ++i)
            a.PushBack(Tracked(i));
        List<Tracked> copy(a);
        List<Tracked> moved(std::move(copy));
        EXPECT_EQ((std::vector<int>{0, 1, 2}), Values(moved));
        EXPECT_EQ(0u, copy.GetSize()); // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(copy.Begin(), copy.End());
        copy.PushBack(Tracked(7));
        // Move assignment has to release the three nodes the target held, which the live count
        // after the scope confirms.
        moved = std::move(copy);
        EXPECT_EQ(std::vector<int>{7}, Values(moved));
        a = moved;
        EXPECT_EQ(std::vector<int>{7}, Values(a));
        a.Clear();
        EXPECT_EQ(a.Begin(), a.End());
        a.PushBack(Tracked(8));
        EXPECT_EQ(std::vector<int>{8}, Values(a));
    }
    EXPECT_EQ(0, Tracked::s_nLive);

    const Counts balance = CountsDuring([] {
        List<String> list;
        for (int i = 0; i < 5; ++i)
            list.PushBack(String(i));
        list.RemoveFirst();
    });
    EXPECT_EQ(balance.allocs, balance.frees);
}

TEST(Map, FindReturnsTheFirstOfEqualKeys)
{
    Map<String, int> map;
    map.Add("b", 1);
    map.Add("a", 2);
    // Add does not replace an equal key: the size becomes 3, and Find("b") still gives the earlier
    // value, 1.
    map.Add("b", 3);
    EXPECT_EQ(3u, map.GetSize());

    Map<String, int>::Iterator it = map.Find(String("b"));
    ASSERT_NE(map.End(), it);
    EXPECT_EQ(1, it->value);
    EXPECT_EQ("b", Text((*it).key));
    EXPECT_EQ(2, map.Find("a")->value);
    EXPECT_EQ(map.End(), map.Find("c"));

    const Map<String, int>& view = map;
    EXPECT_EQ(1, view.Find("b")->value);
    EXPECT_EQ(view.End(), view.Find(String("zz")));

    // Insertion order is kept.
    std::vector<int> order;
    for (const Pair<String, int>& pair : map)
        order.push_back(pair.value);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);

    // The iterator refers to the stored pair, so writing through it changes what later lookups
    // return.
    it->value = 10;
    EXPECT_EQ(10, map.Find("b")->value);
    map.Clear();
    EXPECT_EQ(map.Begin(), map.End());
    EXPECT_EQ(map.End(), map.Find("b"));
}

TEST(Map, LookupByTextBuildsNoString)
{
    Map<String, int> map;
    for (int i = 0; i < 20; ++i)
        map.Add(String::Format("resource%d", i), i);
    int found = -1;
    // Even an empty String takes a block, so converting the literal to a key would show up here.
    // Find therefore has to compare the characters directly.
    EXPECT_EQ(0, CountsDuring([&] { found = map.Find("resource17")->value; }).allocs);
    EXPECT_EQ(17, found);
}

// Keys of type const char* are compared as addresses, not as text, so callers must look up with
// the pointer they added. A null key is simply one that is not found.
TEST(Map, PointerKeysCompareByIdentity)
{
    const char* fade = "fade";
    const char* wipe = "wipe";
    Map<const char*, int> map;
    map.Add(fade, 1);
    map.Add(wipe, 2);
    EXPECT_EQ(2, map.Find(wipe)->value);
    EXPECT_EQ(map.End(), map.Find(static_cast<const char*>(nullptr)));
}

TEST(Memory, EveryBlockIsCounted)
{
    struct Case
    {
        const char* name;
        std::function<void()> work;
        Counts counts;
    } cases[] = {
        {"empty string", [] { String s; }, {1, 1}},
        {"string text", [] { String s("0123456789abcdefghij0123456789"); }, {1, 1}},
        {"string copy",
         [] {
             String s("x");
             String t(s);
         },
         {2, 2}},
        {"eleven pushes",
         [] {
             // The first push takes a block for 10 and the eleventh one for 15. Growth frees the
             // former and destruction the latter, giving two of each.
             Vector<int> v;
             for (int i = 0; i < 11; ++i)
                 v.PushBack(i);
         },
         {2, 2}},
        {"empty vector", [] { Vector<int> v; }, {0, 0}},
        {"list nodes",
         [] {
             // One block per node and none for the list itself.
             List<int> l;
             l.PushBack(1);
             l.PushBack(2);
         },
         {2, 2}},
        {"exception message",
         [] {
             // The exception is caught within the measured work, so its message has been released
             // by the time the counters are read.
             try
             {
                 throw RunTimeException("boom");
             }
             catch (const Exception&)
             {
             }
         },
         {2, 2}},
    };
    for (const Case& c : cases)
    {
        const Counts counts = CountsDuring(c.work);
        EXPECT_EQ(c.counts.allocs, counts.allocs) << c.name;
        EXPECT_EQ(c.counts.frees, counts.frees) << c.name;
    }
}

TEST(Memory, CountersStayExactUnderTwoThreads)
{
    // Each String takes one block, so two threads must give exactly 100000 allocations and as many
    // releases; unsynchronised counters could lose updates.
    const int kPerThread = 50000;
    const Counts counts = CountsDuring([&] {
        auto work = [&] {
            for (int i = 0; i < kPerThread; ++i)
                String s("loading");
        };
        std::thread loader(work);
        work();
        // Joined inside the measured work, so the second thread has finished before the counters
        // are read again.
        loader.join();
    });
    EXPECT_EQ(2 * kPerThread, counts.allocs);
    EXPECT_EQ(2 * kPerThread, counts.frees);
}

TEST(Exception, HierarchyAndOwnedMessage)
{
    static_assert(std::is_base_of<LogicException, InvalidArgumentException>::value);
    static_assert(std::is_base_of<LogicException, OutOfRangeException>::value);
    static_assert(std::is_base_of<LogicException, BadCallException>::value);
    static_assert(std::is_base_of<RunTimeException, DivideByZeroException>::value);
    // OpenglException derives from Exception but from neither branch, so handlers for logic or
    // run-time errors let it pass.
    static_assert(std::is_base_of<Exception, OpenglException>::value);
    static_assert(!std::is_base_of<LogicException, OpenglException>::value);
    static_assert(!std::is_base_of<RunTimeException, OpenglException>::value);
    // A handler for std::exception does not catch these types; code that must stop them has to
    // name Exception.
    static_assert(!std::is_base_of<std::exception, Exception>::value);
    static_assert(std::has_virtual_destructor<Exception>::value);
    static_assert(sizeof(InvalidArgumentException) == sizeof(Exception));

    String text("Could not open file: a.png");
    std::string caughtAs;
    try
    {
        DivideByZeroException error(text);
        // Changed after construction to show that the exception keeps its own text: the handler
        // still sees "a.png".
        text = "changed";
        throw error;
    }
    catch (const LogicException&)
    {
        caughtAs = "logic";
    }
    catch (const RunTimeException& e)
    {
        caughtAs = "runtime: " + Text(e.GetMessage());
    }
    EXPECT_EQ("runtime: Could not open file: a.png", caughtAs);

    try
    {
        throw OpenglException(String("GL error ") + String(1282));
    }
    catch (const Exception& e)
    {
        Exception copy(e);
        EXPECT_EQ("GL error 1282", Text(copy.GetMessage()));
        // The copy holds equal text in a different buffer, so it stays valid after the original
        // exception is gone.
        EXPECT_NE(copy.GetMessage().GetBuffer(), e.GetMessage().GetBuffer());
    }
}
