#pragma once

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

// The framework's one-dimensional array: zero-based, bounds-checked, sized by its upper bound.
// Every index goes through operator() or operator[], which raise OutOfBoundsException outside
// 0 ... Ubound(). Elements are kept in a one-member box so that Array<bool> holds real bools
// (std::vector<bool> cannot hand out references).
template<class T>
class Array {
    struct Box {
        T value;
    };

public:
    Array() = default;
    // An array whose upper bound is `ubound` (-1: empty), every element default-valued.
    explicit Array(int ubound) { Redim(ubound); }
    Array(std::initializer_list<T> values)
    {
        m_items.reserve(values.size());
        for (const T& v : values)
            m_items.push_back(Box{v});
    }

    int Ubound() const { return static_cast<int>(m_items.size()) - 1; }
    int Count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    // Resizes to upper bound `ubound`, keeping the elements that still fit; -1 empties it.
    void Redim(int ubound)
    {
        if (ubound < -1)
            throw OutOfBoundsException("Redim " + std::to_string(ubound));
        m_items.resize(static_cast<size_t>(ubound + 1));
    }

    T& operator()(int index) { return m_items[checkedIndex(index)].value; }
    const T& operator()(int index) const { return m_items[checkedIndex(index)].value; }
    T& operator[](int index) { return (*this)(index); }
    const T& operator[](int index) const { return (*this)(index); }

    void Append(const T& value) { m_items.push_back(Box{value}); }
    void Append(T&& value) { m_items.push_back(Box{std::move(value)}); }
    // Inserts before `index`; index may be Count() to append.
    void Insert(int index, const T& value)
    {
        if (index < 0 || index > Count())
            throw OutOfBoundsException("Insert " + std::to_string(index));
        m_items.insert(m_items.begin() + index, Box{value});
    }
    void Remove(int index) { m_items.erase(m_items.begin() + checkedIndex(index)); }
    // The first index holding `value`, or -1.
    int IndexOf(const T& value) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].value == value)
                return static_cast<int>(i);
        return -1;
    }
    void Sort()
    {
        std::sort(m_items.begin(), m_items.end(), [](const Box& a, const Box& b) { return a.value < b.value; });
    }
    template<class Less>
    void Sort(Less less)
    {
        std::sort(m_items.begin(), m_items.end(), [&](const Box& a, const Box& b) { return less(a.value, b.value); });
    }
    void reserve(int count) { m_items.reserve(static_cast<size_t>(std::max(count, 0))); }

    class iterator {
    public:
        using Inner = typename std::vector<Box>::iterator;
        explicit iterator(Inner it) : m_it(it) {}
        T& operator*() const { return m_it->value; }
        iterator& operator++() { ++m_it; return *this; }
        bool operator!=(const iterator& o) const { return m_it != o.m_it; }
        bool operator==(const iterator& o) const { return m_it == o.m_it; }
    private:
        Inner m_it;
    };
    class const_iterator {
    public:
        using Inner = typename std::vector<Box>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        const T& operator*() const { return m_it->value; }
        const_iterator& operator++() { ++m_it; return *this; }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
    private:
        Inner m_it;
    };
    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    size_t checkedIndex(int index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_items.size())
            throw OutOfBoundsException("index " + std::to_string(index) + " outside 0 to " + std::to_string(Ubound()));
        return static_cast<size_t>(index);
    }

    std::vector<Box> m_items;
};

} // namespace platform
