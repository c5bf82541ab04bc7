#pragma once
// Holders and lists of the native client core.
//
// Most getters of the core answer a holder: `get()` gives the object or nothing (null), and
// the object's operations also answer on the holder itself (`->`). A holder shares the object
// with the core, so it stays valid after the core has let the object go (a player holder kept
// past `Player_Destroy` still reads the last state; the core no longer updates it).
//
// Native lists answer `size()` and are indexed from 0 (`at(index)`); an index past the end is
// a programmer error. The ids of levels, slots and commodities count from 1 and are never
// list indexes: look them up in their database.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora2 {

template <class T>
class holder {
public:
    holder() = default;
    holder(std::nullptr_t) {}
    explicit holder(std::shared_ptr<T> object) : object_(std::move(object)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    holder(const holder<U>& other) : object_(other.shared()) {}

    // The object, or null when the holder holds nothing.
    T* get() const { return object_.get(); }
    T* operator->() const {
        if (!object_) throw std::logic_error("native holder: the object is missing");
        return object_.get();
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return static_cast<bool>(object_); }
    const std::shared_ptr<T>& shared() const { return object_; }

    friend bool operator==(const holder& a, const holder& b) { return a.object_ == b.object_; }

private:
    std::shared_ptr<T> object_;
};

template <class T>
class native_list {
public:
    native_list() = default;
    explicit native_list(std::vector<T> items) : items_(std::move(items)) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Indexed from 0.
    const T& at(std::size_t index) const {
        if (index >= items_.size())
            throw std::logic_error("native list: index " + std::to_string(index) + " past the end (size " +
                                   std::to_string(items_.size()) + ")");
        return items_[index];
    }
    const T& operator[](std::size_t index) const { return at(index); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

}  // namespace velmora2
