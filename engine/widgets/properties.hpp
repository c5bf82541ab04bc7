#pragma once
// The property registry of the widget and layout kinds. Each kind registers every property it
// adds once, in its own source file: the name, the type of its value and the setter; a kind
// inherits the properties of its parent kind (a `decorator` is a picture, a `cash_bar` a
// progress bar). Both ways of describing a screen set properties through this one registry:
// the game's code builders with values given in code, and the layout file loader with the
// JSON of a file read into the same values by each property's type. So a property has one name
// and one meaning wherever it is written.
//
// The kind directory (`widget_kinds()`) finds kinds by the name layout files give. It knows the
// engine's own kinds from the start; other layers add theirs (the native core's game widgets)
// before a layout file that uses them loads. The kinds themselves are constant tables, built
// on first use and never changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/assertion.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/line_edit.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/scroll_area.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class button;
class property_value;
using property_list = std::vector<property_value>;
using click_handler = std::function<void(button&)>;

// One value given for a property in code.
class property_value {
public:
    property_value(bool b) : v_(b) {}
    property_value(int i) : v_(static_cast<std::int64_t>(i)) {}
    property_value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    property_value(long i) : v_(static_cast<std::int64_t>(i)) {}
    property_value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    property_value(double d) : v_(d) {}
    property_value(const char* s) : v_(std::string(s)) {}
    property_value(std::string s) : v_(std::move(s)) {}
    property_value(vec2 v) : v_(v) {}
    property_value(double x, double y) : v_(vec2{x, y}) {}
    property_value(color c) : v_(c) {}
    property_value(rect r) : v_(r) {}
    property_value(edges e) : v_(e) {}
    property_value(size_policy p) : v_(p) {}
    property_value(picture_mode m) : v_(m) {}
    property_value(scroll_type t) : v_(t) {}
    property_value(input_format f) : v_(f) {}
    template <class W>
        requires std::is_base_of_v<widget, W>
    property_value(std::shared_ptr<W> w) : v_(widget_ptr(std::move(w))) {}
    template <class L>
        requires std::is_base_of_v<layout, L>
    property_value(std::shared_ptr<L> l) : v_(layout_ptr(std::move(l))) {}
    property_value(text_style_ptr s) : v_(std::move(s)) {}
    property_value(property_list items) : v_(std::move(items)) {}
    template <class F>
        requires(std::is_invocable_v<F, button&> && !std::is_base_of_v<property_value, std::decay_t<F>>)
    property_value(F handler) : v_(click_handler(std::move(handler))) {}

    // Checked readers: a value of another kind is a programmer error naming the property.
    bool as_bool(const std::string& name) const;
    double as_number(const std::string& name) const;
    std::int64_t as_integer(const std::string& name) const;
    const std::string& as_text(const std::string& name) const;
    vec2 as_vec2(const std::string& name) const;
    color as_color(const std::string& name) const;
    rect as_rect(const std::string& name) const;
    edges as_edges(const std::string& name) const;
    size_policy as_size_policy(const std::string& name) const;
    alignment_flags as_alignment(const std::string& name) const;
    picture_mode as_picture_mode(const std::string& name) const;
    scroll_type as_scroll_type(const std::string& name) const;
    input_format as_input_format(const std::string& name) const;
    const widget_ptr& as_widget(const std::string& name) const;
    const layout_ptr& as_layout(const std::string& name) const;
    const text_style_ptr& as_text_style(const std::string& name) const;
    const click_handler& as_handler(const std::string& name) const;
    const property_list& as_list(const std::string& name) const;

    bool is_vec2() const { return std::holds_alternative<vec2>(v_); }
    bool is_widget() const { return std::holds_alternative<widget_ptr>(v_); }
    bool is_layout() const { return std::holds_alternative<layout_ptr>(v_); }

private:
    std::variant<bool, std::int64_t, double, std::string, vec2, color, rect, edges, size_policy, picture_mode, scroll_type,
                 input_format, widget_ptr, layout_ptr, text_style_ptr, click_handler, property_list>
        v_;
};

// How a property's value is written; a layout file's reader reads the JSON by it.
enum class value_type {
    boolean,
    number,
    whole,         // a number that fits an int
    text,
    caption,       // a text; a layout file may give a message key instead as "<name>_key"
    vector,        // [x, y]
    scale,         // a number or a vector
    colour,
    rectangle,     // [x, y, w, h]
    margins,       // [left, right, top, bottom]
    alignment,
    size_policy,
    picture_mode,
    scroll_type,
    input_format,
    text_style,    // a style object; a layout file names a style of the text style provider
    layout,        // a layout object
    widgets,       // a list of widgets
    layout_items,  // a list of widgets and nested layouts
    texts,         // a list of texts
    tabs,          // a list of tabs, each a list of a title text and a page widget
};

// One kind of widget (or of layout) and the properties it adds to those of its parent kind.
template <class Object>
class object_kind {
public:
    using object_ptr = std::shared_ptr<Object>;
    using setter = std::function<void(Object&, const property_value&)>;
    struct property {
        std::string name;
        value_type type;
        setter set;
    };

    // `make` is null for an abstract kind, which only passes its properties on.
    object_kind(std::string name, const object_kind* parent, object_ptr (*make)(), std::vector<property> own)
        : name_(std::move(name)), parent_(parent), make_(make) {
        for (auto& p : own) {
            std::string key = p.name;
            util::ensure(own_.emplace(std::move(key), std::move(p)).second, "kind '" + name_ + "' registers a property twice");
        }
    }
    object_kind(const object_kind&) = delete;
    object_kind& operator=(const object_kind&) = delete;

    const std::string& name() const { return name_; }
    const object_kind* parent() const { return parent_; }
    bool abstract() const { return make_ == nullptr; }
    object_ptr make() const { return make_ ? make_() : nullptr; }

    // The property by name: this kind's own, else the nearest parent kind's; null when none.
    const property* find(std::string_view name) const {
        for (const object_kind* k = this; k; k = k->parent_)
            if (const property* p = k->find_own(name)) return p;
        return nullptr;
    }
    const property* find_own(std::string_view name) const {
        auto it = own_.find(name);
        return it == own_.end() ? nullptr : &it->second;
    }
    // Every property it knows: its own, then its parent kind's and so on.
    std::vector<const property*> properties() const {
        std::vector<const property*> out;
        for (const object_kind* k = this; k; k = k->parent_)
            for (const auto& [name, p] : k->own_) out.push_back(&p);
        return out;
    }
    bool is_a(const object_kind& other) const {
        for (const object_kind* k = this; k; k = k->parent_)
            if (k == &other) return true;
        return false;
    }

private:
    std::string name_;
    const object_kind* parent_;
    object_ptr (*make_)();
    std::map<std::string, property, std::less<>> own_;
};

using widget_kind = object_kind<widget>;
using layout_kind = object_kind<layout>;

// The kinds by the names layout files give them.
class kind_directory {
public:
    kind_directory();  // knows the engine's own kinds
    // Adds a kind (again adding the same one does nothing); another kind of the same name is a
    // programmer error.
    void add(const widget_kind& kind);
    const widget_kind* widget(std::string_view name) const;
    const layout_kind* layout(std::string_view name) const;
    std::vector<std::string> widget_names() const;

private:
    std::map<std::string, const widget_kind*, std::less<>> widgets_;
    std::map<std::string, const layout_kind*, std::less<>> layouts_;
};

kind_directory& widget_kinds();

// --- registering properties ---

namespace property_detail {

template <class T>
struct member_setter;
template <class K, class R, class Arg>
struct member_setter<R (K::*)(Arg)> {
    using kind = K;
    using arg = std::remove_cvref_t<Arg>;
};

template <class K>
using family = std::conditional_t<std::is_base_of_v<widget, K>, widget, layout>;

template <class Arg>
constexpr value_type type_of() {
    if constexpr (std::is_same_v<Arg, bool>) return value_type::boolean;
    else if constexpr (std::is_same_v<Arg, double>) return value_type::number;
    else if constexpr (std::is_same_v<Arg, int>) return value_type::whole;
    else if constexpr (std::is_same_v<Arg, std::string>) return value_type::text;
    else if constexpr (std::is_same_v<Arg, vec2>) return value_type::vector;
    else if constexpr (std::is_same_v<Arg, color>) return value_type::colour;
    else if constexpr (std::is_same_v<Arg, rect>) return value_type::rectangle;
    else if constexpr (std::is_same_v<Arg, edges>) return value_type::margins;
    else if constexpr (std::is_same_v<Arg, alignment_flags>) return value_type::alignment;
    else if constexpr (std::is_same_v<Arg, size_policy>) return value_type::size_policy;
    else if constexpr (std::is_same_v<Arg, picture_mode>) return value_type::picture_mode;
    else if constexpr (std::is_same_v<Arg, scroll_type>) return value_type::scroll_type;
    else if constexpr (std::is_same_v<Arg, input_format>) return value_type::input_format;
    else if constexpr (std::is_same_v<Arg, text_style_ptr>) return value_type::text_style;
    else if constexpr (std::is_same_v<Arg, layout_ptr>) return value_type::layout;
    else static_assert(!sizeof(Arg), "no value type for this setter's argument");
}

template <class Arg>
Arg read(const property_value& v, const std::string& name) {
    if constexpr (std::is_same_v<Arg, bool>) return v.as_bool(name);
    else if constexpr (std::is_same_v<Arg, double>) return v.as_number(name);
    else if constexpr (std::is_same_v<Arg, int>) return static_cast<int>(v.as_integer(name));
    else if constexpr (std::is_same_v<Arg, std::string>) return v.as_text(name);
    else if constexpr (std::is_same_v<Arg, vec2>) return v.as_vec2(name);
    else if constexpr (std::is_same_v<Arg, color>) return v.as_color(name);
    else if constexpr (std::is_same_v<Arg, rect>) return v.as_rect(name);
    else if constexpr (std::is_same_v<Arg, edges>) return v.as_edges(name);
    else if constexpr (std::is_same_v<Arg, alignment_flags>) return v.as_alignment(name);
    else if constexpr (std::is_same_v<Arg, size_policy>) return v.as_size_policy(name);
    else if constexpr (std::is_same_v<Arg, picture_mode>) return v.as_picture_mode(name);
    else if constexpr (std::is_same_v<Arg, scroll_type>) return v.as_scroll_type(name);
    else if constexpr (std::is_same_v<Arg, input_format>) return v.as_input_format(name);
    else if constexpr (std::is_same_v<Arg, text_style_ptr>) return v.as_text_style(name);
    else if constexpr (std::is_same_v<Arg, layout_ptr>) return v.as_layout(name);
}

template <class K>
K& as_kind(family<K>& object) {
    auto* k = dynamic_cast<K*>(&object);
    util::ensure(k != nullptr, std::string("a ") + object.kind() + " has no such property");
    return *k;
}

}  // namespace property_detail

// A property whose setter is a routine taking the object of kind K and the value.
template <class K, class F>
typename object_kind<property_detail::family<K>>::property custom_property(std::string name, value_type type, F set) {
    using base = property_detail::family<K>;
    return {name, type, [set = std::move(set)](base& object, const property_value& v) { set(property_detail::as_kind<K>(object), v); }};
}

// A property set by one operation of its kind, its value read by the operation's argument type
// (an `int` argument takes a whole number): `member_property<&text_label::set_rows>("rows")`.
template <auto Set>
auto member_property(std::string name) {
    using traits = property_detail::member_setter<decltype(Set)>;
    using K = typename traits::kind;
    using Arg = typename traits::arg;
    return custom_property<K>(name, property_detail::type_of<Arg>(),
                              [name](K& object, const property_value& v) { (object.*Set)(property_detail::read<Arg>(v, name)); });
}

// A text property that a layout file may also give as a message key ("text_key").
template <auto Set>
auto caption_property(std::string name) {
    auto p = member_property<Set>(std::move(name));
    p.type = value_type::caption;
    return p;
}

// The make function of a concrete kind.
template <class T>
std::shared_ptr<property_detail::family<T>> make_kind() {
    return std::make_shared<T>();
}

}  // namespace engine
