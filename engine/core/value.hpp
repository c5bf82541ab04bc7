#pragma once
// util::value: the one dynamic value type of the game layer (settings trees, table dumps,
// JSON, named message arguments). A table keeps its keys in insertion order.
//
// A reference to a table entry stays valid until that key is erased: adding or erasing other
// keys moves nothing (so `t["a"] = t["b"]` is safe). Assigning a value from one of its own
// parts (`v = v.get("child")`) is safe too. Lookup, adding a key (push_back included) and
// erasing one take constant time, plus a logarithmic step for positive whole-number keys,
// which keep the sequence length at hand. Freeing a value does not recurse, however deeply
// its tables nest; copying and comparing do.

#include <cstdint>
#include <list>
#include <map>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace util {

class value;
class table;

// Table keys are texts or whole numbers, as in the serialised form.
class key {
public:
    key(std::int64_t i) : v_(i) {}
    key(int i) : v_(static_cast<std::int64_t>(i)) {}
    key(std::string s) : v_(std::move(s)) {}
    key(std::string_view s) : v_(std::string(s)) {}
    key(const char* s) : v_(std::string(s)) {}

    bool is_integer() const { return std::holds_alternative<std::int64_t>(v_); }
    bool is_text() const { return !is_integer(); }
    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    const std::string& text() const { return std::get<std::string>(v_); }

    friend bool operator==(const key&, const key&) = default;
    std::size_t hash() const;

private:
    std::variant<std::int64_t, std::string> v_;
};

struct key_hash {
    std::size_t operator()(const key& k) const { return k.hash(); }
};

enum class kind { nil, boolean, integer, real, text, table };

const char* kind_name(kind k);

class value {
public:
    value() = default;
    value(std::nullptr_t) {}
    value(bool b) : v_(b) {}
    value(int i) : v_(static_cast<std::int64_t>(i)) {}
    value(long i) : v_(static_cast<std::int64_t>(i)) {}
    value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    value(double d) : v_(d) {}
    value(const char* s) : v_(std::string(s)) {}
    value(std::string s) : v_(std::move(s)) {}
    value(std::string_view s) : v_(std::string(s)) {}
    value(table t);

    value(const value& other);
    value(value&&) noexcept = default;
    value& operator=(const value& other);
    value& operator=(value&& other) noexcept;
    ~value();

    static value make_table();

    util::kind kind() const { return static_cast<util::kind>(v_.index()); }
    bool is_nil() const { return kind() == kind::nil; }
    bool is_bool() const { return kind() == kind::boolean; }
    bool is_integer() const { return kind() == kind::integer; }
    bool is_real() const { return kind() == kind::real; }
    bool is_number() const { return is_integer() || is_real(); }
    bool is_text() const { return kind() == kind::text; }
    bool is_table() const { return kind() == kind::table; }

    // Checked accessors: a wrong kind is a programmer error (util::assertion_error).
    bool as_bool() const;
    std::int64_t as_integer() const;
    double as_real() const;
    double as_number() const;  // integer or real
    const std::string& as_text() const;
    const table& as_table() const;
    table& as_table();

    // Lenient accessors with fallbacks, for reading stored data.
    bool bool_or(bool fallback) const { return is_bool() ? as_bool() : fallback; }
    double number_or(double fallback) const { return is_number() ? as_number() : fallback; }
    std::int64_t integer_or(std::int64_t fallback) const;
    std::string text_or(std::string fallback) const { return is_text() ? as_text() : fallback; }

    // Table access: operator[] on a nil value turns it into a table first.
    value& operator[](const key& k);
    // Lookup that never creates: a missing key, or a value that is no table, gives nil.
    const value& get(const key& k) const;

    // Kinds are kept: 5 and 5.0 are different values. Tables compare by content, whatever
    // the insertion order; a key holding nil counts as absent.
    friend bool operator==(const value& a, const value& b);

private:
    friend class table;  // takes nested tables apart when freeing
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::unique_ptr<table>> v_;
};

// Deepest nesting of tables that the stored forms (table dump, JSON) write and read back: a
// table inside this many enclosing tables is refused on both sides.
inline constexpr int max_stored_nesting = 200;

class table {
public:
    using entry = std::pair<key, value>;

    table() = default;
    table(std::initializer_list<entry> entries);
    // The index points into the entries, so a copy builds its own.
    table(const table& other);
    table& operator=(const table& other);
    table(table&&) noexcept = default;
    table& operator=(table&&) noexcept = default;
    ~table();

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(const key& k) const { return index_.count(k) != 0; }

    const value* find(const key& k) const;
    value* find(const key& k);
    const value& get(const key& k) const;  // nil when missing
    value& operator[](const key& k);       // inserts nil when missing
    void set(const key& k, value v);       // setting nil removes the key
    void set(key&& k, value v);
    bool erase(const key& k);
    void clear();

    // Appends at the next integer key after the current sequence 1..n.
    void push_back(value v);
    // Length of the sequence 1..n of integer keys (a key holding nil counts as present).
    std::size_t sequence_size() const;
    // True when the keys are exactly 1..size() (in any order).
    bool is_sequence() const;

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

    friend bool operator==(const table& a, const table& b);

private:
    using entry_list = std::list<entry>;

    template <class K>
    value& slot(K&& k);
    void release_entries(std::vector<std::unique_ptr<table>>& pending);
    void add_to_runs(std::int64_t k);
    void remove_from_runs(std::int64_t k);

    entry_list entries_;
    std::unordered_map<key, entry_list::iterator, key_hash> index_;
    // The runs of consecutive positive whole-number keys, first key -> last key; the run that
    // starts at 1 is the sequence.
    std::map<std::int64_t, std::int64_t> runs_;
};

extern const value nil_value;

// The plain text form used by `print` and the message formatter: whole numbers in decimal,
// reals with 14 significant digits (a display form: 0.1 + 0.2 shows as 0.3; the table dump
// keeps reals exact), booleans as true/false, nil as "nil".
std::string to_text(const value& v);

}  // namespace util
