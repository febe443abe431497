// Subject/observer links between the clock and its virtual timers, and between the window and
// the objects that follow it. With the Monitored policy both sides keep a list of the other, so
// whichever side is destroyed first unhooks the pair and nothing is left pointing at a dead object.
// Lists are tiny (a handful of observers), so they are plain singly linked lists; notifying walks
// them and allocates nothing.
#pragma once

#include "core/Types.h"

// The one link policy: each side records the other.
struct Monitored
{
};

template <class T, class Policy = Monitored>
class Observer;
template <class T, class Policy = Monitored>
class ObserverList;
template <class T, class Arg = void, class Policy = Monitored>
class Subject;

// The subject side's list of observers. It does not depend on the notification argument, so an
// observer can unhook itself from any Subject<T, Arg, Policy>.
template <class T, class Policy>
class ObserverList
{
    static_assert(sizeof(Policy) > 0, "incomplete link policy");

public:
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    bool IsAttached(const Observer<T, Policy>* observer) const
    {
        for (const Node* node = m_pHead; node; node = node->next)
            if (node->observer == observer)
                return true;
        return false;
    }

    Int32U GetObserverCount() const
    {
        Int32U count = 0;
        for (const Node* node = m_pHead; node; node = node->next)
            ++count;
        return count;
    }

protected:
    struct Node
    {
        Observer<T, Policy>* observer;
        Node* next;
    };

    ObserverList() = default;
    ~ObserverList() = default;

    // Unlinks and frees the observer's node; false when the observer was not listed.
    bool Unlink(const Observer<T, Policy>* observer)
    {
        for (Node** link = &m_pHead; *link; link = &(*link)->next)
        {
            Node* node = *link;
            if (node->observer != observer)
                continue;
            *link = node->next;
            // Notifications in progress must not step onto the freed node.
            for (Cursor* cursor = m_pCursors; cursor; cursor = cursor->outer)
                if (cursor->next == node)
                    cursor->next = node->next;
            delete node;
            return true;
        }
        return false;
    }

    // Position of a notification loop; nested notifications form a chain.
    struct Cursor
    {
        Node* next;
        Cursor* outer;
    };

    Node* m_pHead = nullptr;
    Cursor* m_pCursors = nullptr;
    // The subject as its own class, recorded while it is alive so that the destructor can hand
    // it to OnDetach without casting a half-destroyed object.
    T* m_pSelf = nullptr;

    friend class Observer<T, Policy>;
};

template <class T, class Policy>
class Observer
{
public:
    Observer() = default;
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    virtual ~Observer()
    {
        // The derived part is gone already, so no override of OnDetach can run here.
        m_bDetaching = true;
        while (m_pSubjects)
        {
            SubjectNode* node = m_pSubjects;
            m_pSubjects = node->next;
            node->subject->Unlink(this);
            delete node;
        }
        m_bDetaching = false;
    }

    virtual void Update(T* subject, void* argument) = 0;
    virtual void OnAttach(T* /*subject*/) {}
    virtual void OnDetach(T* /*subject*/) {}

    bool IsAttachedTo(const ObserverList<T, Policy>* subject) const
    {
        for (const SubjectNode* node = m_pSubjects; node; node = node->next)
            if (node->subject == subject)
                return true;
        return false;
    }

    Int32U GetSubjectCount() const
    {
        Int32U count = 0;
        for (const SubjectNode* node = m_pSubjects; node; node = node->next)
            ++count;
        return count;
    }

private:
    struct SubjectNode
    {
        ObserverList<T, Policy>* subject;
        SubjectNode* next;
    };

    void LinkSubject(ObserverList<T, Policy>* subject)
    {
        if (!IsAttachedTo(subject))
            m_pSubjects = new SubjectNode{subject, m_pSubjects};
    }

    void UnlinkSubject(const ObserverList<T, Policy>* subject)
    {
        for (SubjectNode** link = &m_pSubjects; *link; link = &(*link)->next)
        {
            SubjectNode* node = *link;
            if (node->subject != subject)
                continue;
            *link = node->next;
            delete node;
            return;
        }
    }

    SubjectNode* m_pSubjects = nullptr;
    Bool m_bDetaching = false; // true only while this observer's destructor runs

    template <class, class, class>
    friend class Subject;
};

template <class T, class Arg, class Policy>
class Subject : public ObserverList<T, Policy>
{
    using Node = typename ObserverList<T, Policy>::Node;
    using Cursor = typename ObserverList<T, Policy>::Cursor;

public:
    Subject() = default;

    virtual ~Subject()
    {
        while (this->m_pHead)
        {
            Node* node = this->m_pHead;
            this->m_pHead = node->next;
            Observer<T, Policy>* observer = node->observer;
            delete node;
            observer->OnDetach(this->m_pSelf);
            if (!observer->m_bDetaching)
                observer->UnlinkSubject(this);
        }
    }

    // Attaching twice keeps one link and calls OnAttach once.
    void Attach(Observer<T, Policy>* observer)
    {
        if (!observer || this->IsAttached(observer))
            return;
        // Both nodes exist before either list changes, so a failed allocation links nothing.
        Node* node = new Node{observer, this->m_pHead};
        try
        {
            observer->LinkSubject(this);
        }
        catch (...)
        {
            delete node;
            throw;
        }
        this->m_pHead = node;
        this->m_pSelf = Self();
        observer->OnAttach(Self());
    }

    // Detaching an observer that is not attached does nothing.
    void Detach(Observer<T, Policy>* observer)
    {
        if (!observer || !this->Unlink(observer))
            return;
        observer->OnDetach(Self());
        if (!observer->m_bDetaching)
            observer->UnlinkSubject(this);
    }

protected:
    // Calls every observer, the most recently attached first. Observers may detach themselves
    // or others from inside Update.
    void Notify(Arg* argument = nullptr)
    {
        Cursor cursor{this->m_pHead, this->m_pCursors};
        this->m_pCursors = &cursor;
        try
        {
            while (cursor.next)
            {
                Node* node = cursor.next;
                cursor.next = node->next;
                node->observer->Update(Self(), argument);
            }
        }
        catch (...)
        {
            this->m_pCursors = cursor.outer;
            throw;
        }
        this->m_pCursors = cursor.outer;
    }

private:
    T* Self() { return static_cast<T*>(this); }
};
