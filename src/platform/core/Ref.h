/*
 * Wraps a shared_ptr so that every dereference passes through checked(), which throws on nil.
 * Copies share the object, which lives until its last owner goes. get() and shared() skip the
 * check and may hand out null.
 */
#pragma once

#include "platform/core/Exceptions.h"

#include <memory>
#include <utility>

namespace platform {

// A reference-counted object reference that may be nil, as the framework's object references
// are. Using a nil reference (->, *) raises NilObjectException instead of crashing.
template<class T>
class Ref {
public:
    Ref() = default;
    // Implicit, so nullptr can be passed or returned where a Ref is expected.
    Ref(std::nullptr_t) {}
    explicit Ref(std::shared_ptr<T> object) : m_object(std::move(object)) {}
    // Takes part only where U* converts to T*, such as derived to base; both references then share
    // ownership.
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_object(other.shared()) {}

    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }

    bool isNil() const { return !m_object; }
    explicit operator bool() const { return static_cast<bool>(m_object); }
    T* get() const { return m_object.get(); }
    const std::shared_ptr<T>& shared() const { return m_object; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.m_object; }
    // Compares identity, not contents; two nil references are equal.
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_object == b.m_object; }

private:
    // A const Ref still gives a mutable T, as with shared_ptr.
    T& checked() const
    {
        if (!m_object)
            throw NilObjectException();
        return *m_object;
    }

    std::shared_ptr<T> m_object;
};

template<class T, class... Args>
Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

} // namespace platform
