/*
 * Plays short action scripts over subjects and observers, then compares the logged callbacks and
 * remaining links with what each script expects. World owns the objects and turns each action into
 * a call or into a reaction stored for an observer's Update. After each action Links asks both
 * sides about every live pair, so a one-sided link fails at the action that caused it. Some
 * scripts detach or destroy observers during a notification, when the subject must still reach the
 * remaining ones.
 */
#include "time/Subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class TestSubject : public Subject<TestSubject>
{
public:
    // Notify is called without an argument, which observers must receive as null;
    // LoggingObserver::Update checks that.
    void Fire() { Notify(); }
};

// Plays a script of attach/detach/notify/destroy actions over subjects S, T and observers
// A, B, C, logging every callback as "<observer><+|-|<><subject>".
class World
{
public:
    class LoggingObserver : public Observer<TestSubject>
    {
    public:
        LoggingObserver(World& world, char name) : m_world(world), m_name(name) {}

        void Update(TestSubject* subject, void* argument) override
        {
            EXPECT_EQ(argument, nullptr);
            // Logged before the reaction runs, so a notification precedes what it causes: B:self
            // gives B<S, then B-S.
            m_world.Log(m_name, '<', subject);
            if (onUpdate)
                onUpdate(subject);
        }
        void OnAttach(TestSubject* subject) override { m_world.Log(m_name, '+', subject); }
        void OnDetach(TestSubject* subject) override { m_world.Log(m_name, '-', subject); }

        // Optional reaction to a notification. It stays set, so it runs on later updates too.
        std::function<void(TestSubject*)> onUpdate;

    private:
        World& m_world;
        char m_name;
    };

    World()
    {
        for (char name : std::string("ST"))
        {
            m_subjects[name] = std::make_unique<TestSubject>();
            // The entry stays after ~S destroys the subject: detach callbacks arrive during that
            // destruction, and Log still needs the name.
            m_subjectNames[m_subjects[name].get()] = name; // pointers only compared, never read
        }
        for (char name : std::string("ABC"))
            m_observers[name] = std::make_unique<LoggingObserver>(*this, name);
    }

    // S+A attaches, S-A detaches, S! notifies, and ~S or ~A destroys. B:self, C:B and C:~B only
    // set what the first observer does when notified: detach itself, detach B or destroy B. A name
    // missing from a lookup makes at() throw.
    void Play(const std::string& action)
    {
        if (action.size() == 3 && action[1] == '+')
            m_subjects.at(action[0])->Attach(m_observers.at(action[2]).get());
        else if (action.size() == 3 && action[1] == '-')
            m_subjects.at(action[0])->Detach(m_observers.at(action[2]).get());
        else if (action.size() == 2 && action[1] == '!')
            m_subjects.at(action[0])->Fire();
        else if (action.size() == 2 && action[0] == '~' && m_subjects.count(action[1]))
            m_subjects.erase(action[1]);
        else if (action.size() == 2 && action[0] == '~')
            m_observers.erase(action[1]);
        else if (action == std::string(1, action[0]) + ":self")
        {
            LoggingObserver* self = m_observers.at(action[0]).get();
            self->onUpdate = [self](TestSubject* subject) { subject->Detach(self); };
        }
        else if (action.size() == 4 && action.substr(1, 2) == ":~")
        {
            const char victim = action[3];
            // Captures the name, not a pointer, so a repeated notification erases a missing key,
            // which does nothing.
            m_observers.at(action[0])->onUpdate = [this, victim](TestSubject*) {
                m_observers.erase(victim);
            };
        }
        else if (action.size() == 3 && action[1] == ':')
        {
            // Captures a raw pointer, so a script must not destroy that observer and then notify
            // this one.
            LoggingObserver* other = m_observers.at(action[2]).get();
            m_observers.at(action[0])->onUpdate = [other](TestSubject* subject) {
                subject->Detach(other);
            };
        }
        else
            FAIL() << "bad action " << action;
    }

    // Links as "SA SB ...", after checking that both sides of every pair agree.
    std::string Links() const
    {
        // Both maps are ordered by key, so the text does not depend on the order in which links
        // were made.
        std::string links;
        for (const auto& [sName, subject] : m_subjects)
        {
            Int32U count = 0;
            for (const auto& [oName, observer] : m_observers)
            {
                const bool fromSubject = subject->IsAttached(observer.get());
                EXPECT_EQ(fromSubject, observer->IsAttachedTo(subject.get())) << sName << oName;
                if (fromSubject)
                {
                    links += (links.empty() ? "" : " ") + std::string{sName, oName};
                    ++count;
                }
            }
            // Only live observers are counted here, so a higher number from the subject means it
            // still links to a destroyed one.
            EXPECT_EQ(subject->GetObserverCount(), count) << "dangling link in " << sName;
        }
        for (const auto& [oName, observer] : m_observers)
        {
            Int32U count = 0;
            for (const auto& [sName, subject] : m_subjects)
                count += observer->IsAttachedTo(subject.get()) ? 1 : 0;
            EXPECT_EQ(observer->GetSubjectCount(), count) << "dangling link in " << oName;
        }
        return links;
    }

    const std::string& GetLog() const { return m_log; }

private:
    void Log(char observer, char what, TestSubject* subject)
    {
        m_log +=
            (m_log.empty() ? "" : " ") + std::string{observer, what, m_subjectNames.at(subject)};
    }

    // Members are destroyed in reverse order: log and names first, then observers, then subjects.
    // This relies on a dying observer unlinking without callbacks, which leaves the subjects
    // nobody to call.
    std::map<char, std::unique_ptr<TestSubject>> m_subjects;
    std::map<char, std::unique_ptr<LoggingObserver>> m_observers;
    std::map<const TestSubject*, char> m_subjectNames;
    std::string m_log;
};

struct LinkCase
{
    const char* name;
    const char* actions;
    const char* expectedLog;
    const char* expectedLinks;
};

TEST(SubjectTest, LinkScripts)
{
    // Links are walked newest first, both when notifying and when a subject dies. In the last
    // script C is notified first and destroys B, so S goes on to A, and T! logs nothing because B
    // was T's only observer.
    const LinkCase cases[] = {
        {"attaching twice keeps one link", "S+A S+A S!", "A+S A<S", "SA"},
        {"detaching a stranger does nothing", "S-A S+B S-A S!", "B+S B<S", "SB"},
        {"detach unlinks both sides", "S+A S-A S!", "A+S A-S", ""},
        {"reattach after detach", "S+A S-A S+A S!", "A+S A-S A+S A<S", "SA"},
        {"newest observer is notified first", "S+A S+B S+C S!", "A+S B+S C+S C<S B<S A<S",
         "SA SB SC"},
        {"one observer, two subjects", "S+A T+A S! T! S-A T!", "A+S A+T A<S A<T A-S A<T", "TA"},
        {"destroyed subject detaches its observers", "S+A S+B T+A ~S T!", "A+S B+S A+T B-S A-S A<T",
         "TA"},
        {"destroyed observer leaves every subject, without callbacks", "S+A S+B T+A ~A S! T!",
         "A+S B+S A+T B<S", "SB"},
        {"observer detaches itself while notified", "S+A S+B S+C B:self S! S!",
         "A+S B+S C+S C<S B<S B-S A<S C<S A<S", "SA SC"},
        {"observer detaches the next one while notified", "S+A S+B S+C C:B S!",
         "A+S B+S C+S C<S B-S A<S", "SA SC"},
        {"observer destroys the next one while notified", "S+A S+B S+C T+B C:~B S! T!",
         "A+S B+S C+S B+T C<S A<S", "SA SC"},
    };

    for (const LinkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        World world;
        std::istringstream actions(c.actions);
        std::string action;
        while (actions >> action)
        {
            world.Play(action);
            world.Links(); // both sides agree after every step
        }
        EXPECT_EQ(world.GetLog(), c.expectedLog);
        EXPECT_EQ(world.Links(), c.expectedLinks);
    }
}

} // namespace
