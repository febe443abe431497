// Named, shared references to loaded resources. The resource table keeps one heap handle
// per entry as the long-lived owner; everyone else gets copies that share the object.
#pragma once

#include <memory>

// Common base so handles of any type can sit in one table and be deleted through it.
class BaseHandle
{
public:
    virtual ~BaseHandle() = default;
};

template <class T>
class Handle : public BaseHandle
{
public:
    // An empty handle: no object.
    Handle() = default;
    explicit Handle(std::shared_ptr<T> object) : m_object(std::move(object)) {}

    T* Get() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    bool IsNull() const { return !m_object; }
    explicit operator bool() const { return static_cast<bool>(m_object); }
    // Number of handles sharing the object (0 for an empty handle).
    long GetUseCount() const { return m_object.use_count(); }

private:
    std::shared_ptr<T> m_object;
};
