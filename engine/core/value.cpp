#include "engine/core/value.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/core/assertion.hpp"

namespace util {

const value nil_value{};

std::size_t key::hash() const {
    if (is_integer()) return std::hash<std::int64_t>{}(integer());
    return std::hash<std::string>{}(text()) ^ 0x9e3779b97f4a7c15ULL;
}

const char* kind_name(kind k) {
    switch (k) {
    case kind::nil: return "nil";
    case kind::boolean: return "boolean";
    case kind::integer: return "integer";
    case kind::real: return "real";
    case kind::text: return "text";
    case kind::table: return "table";
    }
    return "?";
}

value::value(table t) : v_(std::make_unique<table>(std::move(t))) {}

namespace {

using storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::unique_ptr<table>>;

storage copy_of(const storage& from) {
    return std::visit(
        [](const auto& alt) -> storage {
            using T = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<T, std::unique_ptr<table>>) return std::make_unique<table>(*alt);
            else return alt;
        },
        from);
}

}  // namespace

value::value(const value& other) : v_(copy_of(other.v_)) {}

// Both assignments take the new content out of `other` before the old content goes: `other`
// may live inside the table that this value holds now.
value& value::operator=(const value& other) {
    if (this == &other) return *this;
    storage copy = copy_of(other.v_);
    v_ = std::move(copy);
    return *this;
}

value& value::operator=(value&& other) noexcept {
    if (this == &other) return *this;
    storage taken = std::move(other.v_);
    v_ = std::move(taken);
    return *this;
}

value::~value() = default;

value value::make_table() { return value(table{}); }

static void check_kind(const value& v, kind expected) {
    if (v.kind() != expected) {
        throw assertion_error(std::string("value is ") + kind_name(v.kind()) + ", " +
                              kind_name(expected) + " expected");
    }
}

bool value::as_bool() const {
    check_kind(*this, kind::boolean);
    return std::get<bool>(v_);
}
std::int64_t value::as_integer() const {
    check_kind(*this, kind::integer);
    return std::get<std::int64_t>(v_);
}
double value::as_real() const {
    check_kind(*this, kind::real);
    return std::get<double>(v_);
}
double value::as_number() const {
    if (is_integer()) return static_cast<double>(std::get<std::int64_t>(v_));
    check_kind(*this, kind::real);
    return std::get<double>(v_);
}
const std::string& value::as_text() const {
    check_kind(*this, kind::text);
    return std::get<std::string>(v_);
}
const table& value::as_table() const {
    check_kind(*this, kind::table);
    return *std::get<std::unique_ptr<table>>(v_);
}
table& value::as_table() {
    check_kind(*this, kind::table);
    return *std::get<std::unique_ptr<table>>(v_);
}

std::int64_t value::integer_or(std::int64_t fallback) const {
    if (is_integer()) return as_integer();
    // Only reals that fit: converting 1e300 to a whole number has no defined result.
    if (is_real()) {
        double d = std::trunc(as_real());
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<std::int64_t>(d);
    }
    return fallback;
}

value& value::operator[](const key& k) {
    if (is_nil()) v_ = std::make_unique<table>();
    return as_table()[k];
}

const value& value::get(const key& k) const {
    if (!is_table()) return nil_value;
    return as_table().get(k);
}

bool operator==(const value& a, const value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case kind::nil: return true;
    case kind::boolean: return a.as_bool() == b.as_bool();
    case kind::integer: return a.as_integer() == b.as_integer();
    case kind::real: {
        double x = a.as_real(), y = b.as_real();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case kind::text: return a.as_text() == b.as_text();
    case kind::table: return a.as_table() == b.as_table();
    }
    return false;
}

table::table(std::initializer_list<entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
}

table::table(const table& other) : runs_(other.runs_) {
    index_.reserve(other.index_.size());
    for (const auto& e : other.entries_) {
        entries_.push_back(e);
        index_.emplace(e.first, std::prev(entries_.end()));
    }
}

// A tree nested thousands deep would be freed by a recursion as deep as the tree: the
// tables below this one are taken out of their entries as the entries go, and freed one
// after another (each of them empty by then).
table::~table() {
    std::vector<std::unique_ptr<table>> pending;
    release_entries(pending);
    while (!pending.empty()) {
        std::unique_ptr<table> t = std::move(pending.back());
        pending.pop_back();
        t->release_entries(pending);
    }
}

void table::release_entries(std::vector<std::unique_ptr<table>>& pending) {
    while (!entries_.empty()) {
        auto* child = std::get_if<std::unique_ptr<table>>(&entries_.front().second.v_);
        if (child && *child && !(*child)->entries_.empty()) pending.push_back(std::move(*child));
        entries_.pop_front();
    }
}

table& table::operator=(const table& other) {
    if (this != &other) {
        table copy(other);  // `other` may live inside this table
        *this = std::move(copy);
    }
    return *this;
}

const value* table::find(const key& k) const {
    auto it = index_.find(k);
    return it == index_.end() ? nullptr : &it->second->second;
}

value* table::find(const key& k) {
    auto it = index_.find(k);
    return it == index_.end() ? nullptr : &it->second->second;
}

const value& table::get(const key& k) const {
    const value* v = find(k);
    return v ? *v : nil_value;
}

// The key is copied into the index and moved (when it may be) into the entry.
template <class K>
value& table::slot(K&& k) {
    auto [found, added] = index_.try_emplace(k);
    if (!added) return found->second->second;
    try {
        entries_.emplace_back(std::forward<K>(k), value{});
    } catch (...) {
        index_.erase(found);
        throw;
    }
    found->second = std::prev(entries_.end());
    const key& placed = entries_.back().first;
    if (placed.is_integer() && placed.integer() > 0) {
        try {
            add_to_runs(placed.integer());
        } catch (...) {
            entries_.pop_back();
            index_.erase(found);
            throw;
        }
    }
    return entries_.back().second;
}

value& table::operator[](const key& k) { return slot(k); }

void table::set(const key& k, value v) {
    if (v.is_nil()) {
        erase(k);
        return;
    }
    slot(k) = std::move(v);
}

void table::set(key&& k, value v) {
    if (v.is_nil()) {
        erase(k);
        return;
    }
    slot(std::move(k)) = std::move(v);
}

bool table::erase(const key& k) {
    auto it = index_.find(k);
    if (it == index_.end()) return false;
    if (k.is_integer() && k.integer() > 0) remove_from_runs(k.integer());
    auto entry = it->second;
    index_.erase(it);
    entries_.erase(entry);
    return true;
}

void table::clear() {
    index_.clear();
    runs_.clear();
    entries_.clear();
}

void table::push_back(value v) { set(static_cast<std::int64_t>(sequence_size() + 1), std::move(v)); }

std::size_t table::sequence_size() const {
    if (runs_.empty() || runs_.begin()->first != 1) return 0;
    return static_cast<std::size_t>(runs_.begin()->second);
}

bool table::is_sequence() const { return sequence_size() == size(); }

// `k` is a new key: it extends the run that ends just before it, the run that starts just
// after it, or both (joining them), or starts a run of its own.
void table::add_to_runs(std::int64_t k) {
    auto after = runs_.upper_bound(k);
    bool joins_after = after != runs_.end() && k < std::numeric_limits<std::int64_t>::max() && after->first == k + 1;
    if (after != runs_.begin()) {
        auto before = std::prev(after);
        if (before->second == k - 1) {
            before->second = joins_after ? after->second : k;
            if (joins_after) runs_.erase(after);
            return;
        }
    }
    if (joins_after) {
        std::int64_t last = after->second;
        auto hint = runs_.erase(after);
        runs_.emplace_hint(hint, k, last);
        return;
    }
    runs_.emplace_hint(after, k, k);
}

// `k` is a key being erased: its run loses it, splitting in two when it sat inside. The part
// after `k` is added first, so a failed allocation leaves the runs as they were.
void table::remove_from_runs(std::int64_t k) {
    auto run = std::prev(runs_.upper_bound(k));
    if (run->second > k) runs_.emplace_hint(std::next(run), k + 1, run->second);
    if (run->first == k) runs_.erase(run);
    else run->second = k - 1;
}

bool operator==(const table& a, const table& b) {
    // A key left holding nil (`t["k"]` read through operator[]) is the same as no key.
    std::size_t present = 0;
    for (const auto& [k, v] : a) {
        if (v.is_nil()) continue;
        ++present;
        const value* other = b.find(k);
        if (!other || !(*other == v)) return false;
    }
    std::size_t other_present = 0;
    for (const auto& entry : b)
        if (!entry.second.is_nil()) ++other_present;
    return present == other_present;
}

std::string to_text(const value& v) {
    switch (v.kind()) {
    case kind::nil: return "nil";
    case kind::boolean: return v.as_bool() ? "true" : "false";
    case kind::integer: return std::to_string(v.as_integer());
    case kind::real: {
        double d = v.as_real();
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.14g", d);
        return buf;
    }
    case kind::text: return v.as_text();
    case kind::table: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(&v.as_table()));
        return buf;
    }
    }
    return {};
}

}  // namespace util
