#pragma once

// An ordered collection whose elements have unique ids (the `id` member by
// default, or what IdOf answers). Insertion of an id already present changes
// nothing; lookup is by id or by position. Lookups scan: the collections held in
// state are small (tens to a few hundred records) and keep their order cheaply.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

template <class T>
struct IdOfMember {
    const auto& operator()(const T& element) const { return element.id; }
};

template <class T, class IdOf = IdOfMember<T>>
class IdentifiedArray {
public:
    using Id = std::decay_t<decltype(IdOf{}(std::declval<const T&>()))>;
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    IdentifiedArray() = default;
    // Later duplicates of an id are dropped.
    IdentifiedArray(std::initializer_list<T> elements) {
        for (const auto& element : elements) append(element);
    }
    explicit IdentifiedArray(std::vector<T> elements) {
        for (auto& element : elements) append(std::move(element));
    }

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    const T& operator[](std::size_t index) const { return elements_[index]; }
    const std::vector<T>& elements() const { return elements_; }
    std::vector<Id> ids() const {
        std::vector<Id> result;
        result.reserve(elements_.size());
        for (const auto& element : elements_) result.push_back(IdOf{}(element));
        return result;
    }

    std::optional<std::size_t> indexOf(const Id& id) const {
        auto found = std::find_if(elements_.begin(), elements_.end(), [&](const T& e) { return IdOf{}(e) == id; });
        if (found == elements_.end()) return std::nullopt;
        return static_cast<std::size_t>(found - elements_.begin());
    }
    bool contains(const Id& id) const { return indexOf(id).has_value(); }
    const T* find(const Id& id) const {
        auto index = indexOf(id);
        return index ? &elements_[*index] : nullptr;
    }
    // Mutable access by id; the element's id must not be changed through it.
    T* find(const Id& id) {
        auto index = indexOf(id);
        return index ? &elements_[*index] : nullptr;
    }

    // Answers whether the element was added (false when its id is present).
    bool append(T element) { return insert(std::move(element), elements_.size()); }
    bool insert(T element, std::size_t index) {
        if (contains(IdOf{}(element))) return false;
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(std::min(index, elements_.size())),
                         std::move(element));
        return true;
    }
    // Replaces the element with the same id in place, or appends it.
    void updateOrAppend(T element) {
        if (auto* existing = find(IdOf{}(element)))
            *existing = std::move(element);
        else
            elements_.push_back(std::move(element));
    }

    std::optional<T> remove(const Id& id) {
        auto index = indexOf(id);
        if (!index) return std::nullopt;
        return removeAt(*index);
    }
    T removeAt(std::size_t index) {
        T removed = std::move(elements_[index]);
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
        return removed;
    }
    void removeAll() { elements_.clear(); }

    // Moves the element at `from` so that it ends up at index `to` (clamped to the last position).
    void move(std::size_t from, std::size_t to) {
        if (from >= elements_.size()) return;
        to = std::min(to, elements_.size() - 1);
        auto first = elements_.begin();
        if (from < to)
            std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                        first + static_cast<std::ptrdiff_t>(to) + 1);
        else if (to < from)
            std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                        first + static_cast<std::ptrdiff_t>(from) + 1);
    }

    friend bool operator==(const IdentifiedArray& a, const IdentifiedArray& b) { return a.elements_ == b.elements_; }

private:
    std::vector<T> elements_;
};

} // namespace orvane
