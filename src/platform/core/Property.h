#pragma once

#include <functional>
#include <utility>

namespace platform {

// A framework property: reads and assignments look like a plain member
// (`ListBox2.Width = 311; int w = ListBox2.Width;`) while the owner decides what a read returns
// and what an assignment does. Unbound, it keeps the value itself.
template<class T>
class Property {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Property() = default;
    explicit Property(T initial) : m_value(std::move(initial)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property& other) { return *this = other.get(); }

    // Binds the owner's accessors; a null getter keeps reading the stored value, a null setter
    // only stores.
    void bind(Getter getter, Setter setter)
    {
        m_getter = std::move(getter);
        m_setter = std::move(setter);
    }

    T get() const { return m_getter ? m_getter() : m_value; }
    void set(const T& value)
    {
        m_value = value;
        if (m_setter)
            m_setter(value);
    }

    operator T() const { return get(); }
    T operator()() const { return get(); }
    Property& operator=(const T& value)
    {
        set(value);
        return *this;
    }
    Property& operator+=(const T& value) { set(get() + value); return *this; }
    Property& operator-=(const T& value) { set(get() - value); return *this; }

    // The value as last stored, for owners whose getter is derived from it.
    const T& stored() const { return m_value; }

private:
    T m_value{};
    Getter m_getter;
    Setter m_setter;
};

} // namespace platform
