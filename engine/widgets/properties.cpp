/*
 * Turns the variant inside a property_value into the type a setter asks for, and finds widget and
 * layout kinds by name. The readers end in get(), which throws with the property's name when the
 * variant holds another type; some first accept a second form, such as a whole number for a double
 * or a name for an enumeration. The directory keeps pointers to kinds, not copies, so a kind
 * passed to add() must outlive it.
 */
#include "engine/widgets/properties.hpp"

#include "engine/core/service.hpp"
#include "engine/widgets/widgets.hpp"

namespace engine {

namespace {

// Never returns, which lets get() end on this call without a return value.
[[noreturn]] void wrong(const std::string& name, const char* expected) {
    throw util::assertion_error("property '" + name + "' expects " + expected);
}

// The reference points into the variant itself, so it lasts only as long as the property_value it
// was read from.
template <class T>
const T& get(const auto& v, const std::string& name, const char* expected) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    wrong(name, expected);
}

// A value given as its name ("keep_aspect") or as the enumeration itself.
template <class E, class Parse>
E named(const auto& v, const std::string& name, const char* expected, Parse parse) {
    // A name that parse rejects falls through to get<E>(), which throws because the variant holds
    // a string. A misspelt name and a value of the wrong type therefore give the same error.
    if (const auto* s = std::get_if<std::string>(&v)) {
        E e;
        if (parse(*s, e)) return e;
    }
    return get<E>(v, name, expected);
}

}  // namespace

// --- readers ---

bool property_value::as_bool(const std::string& name) const { return get<bool>(v_, name, "true or false"); }

double property_value::as_number(const std::string& name) const {
    // Code that writes 3 for a number stores an int64, which get<double>() alone would refuse;
    // here it reads as 3.0.
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return get<double>(v_, name, "a number");
}

std::int64_t property_value::as_integer(const std::string& name) const {
    if (const auto* d = std::get_if<double>(&v_)) {
        // Accepts a double only if it survives the round trip: 4.0 gives 4, while 4.5 truncates to
        // 4, compares unequal and falls through to get(), which throws since the variant holds a
        // double.
        if (*d == static_cast<double>(static_cast<std::int64_t>(*d))) return static_cast<std::int64_t>(*d);
    }
    return get<std::int64_t>(v_, name, "a whole number");
}

const std::string& property_value::as_text(const std::string& name) const { return get<std::string>(v_, name, "a text"); }

vec2 property_value::as_vec2(const std::string& name) const { return get<vec2>(v_, name, "a vector"); }

color property_value::as_color(const std::string& name) const { return get<color>(v_, name, "a colour"); }

rect property_value::as_rect(const std::string& name) const { return get<rect>(v_, name, "a rectangle"); }

edges property_value::as_edges(const std::string& name) const { return get<edges>(v_, name, "margins"); }

size_policy property_value::as_size_policy(const std::string& name) const {
    return named<size_policy>(v_, name, "a size policy", [](const std::string& s, size_policy& p) { return parse_size_policy(s, p); });
}

// The variant has no alternative for alignment flags, so they come either as a text for
// parse_alignment() or as an integer that is cast back.
alignment_flags property_value::as_alignment(const std::string& name) const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        alignment_flags a;
        if (parse_alignment(*s, a)) return a;
        wrong(name, "alignment flags");
    }
    return static_cast<alignment_flags>(get<std::int64_t>(v_, name, "alignment flags"));
}

picture_mode property_value::as_picture_mode(const std::string& name) const {
    return named<picture_mode>(v_, name, "a picture mode", [](const std::string& s, picture_mode& m) { return parse_picture_mode(s, m); });
}

scroll_type property_value::as_scroll_type(const std::string& name) const {
    return named<scroll_type>(v_, name, "a scroll type", [](const std::string& s, scroll_type& t) { return parse_scroll_type(s, t); });
}

input_format property_value::as_input_format(const std::string& name) const {
    return named<input_format>(v_, name, "an input format", [](const std::string& s, input_format& f) { return parse_input_format(s, f); });
}

const widget_ptr& property_value::as_widget(const std::string& name) const {
    const auto& w = get<widget_ptr>(v_, name, "a widget");
    // A null widget_ptr is still the widget_ptr alternative, so get() lets it through and null
    // needs its own check.
    util::ensure(w != nullptr, "property '" + name + "' expects a widget");
    return w;
}

const layout_ptr& property_value::as_layout(const std::string& name) const {
    const auto& l = get<layout_ptr>(v_, name, "a layout");
    util::ensure(l != nullptr, "property '" + name + "' expects a layout");
    return l;
}

// A null style passes, unlike null in as_widget() and as_layout(), so a setter can receive no
// style.
const text_style_ptr& property_value::as_text_style(const std::string& name) const {
    return get<text_style_ptr>(v_, name, "a text style");
}

const click_handler& property_value::as_handler(const std::string& name) const {
    return get<click_handler>(v_, name, "a click handler");
}

const property_list& property_value::as_list(const std::string& name) const { return get<property_list>(v_, name, "a list"); }

// --- the kind directory ---

kind_directory::kind_directory() {
    // The order is free: a kind such as progress_bar calls its parent's registered_kind() while it
    // is being built, so the parent exists by then.
    for (const widget_kind* k :
         {&widget::registered_kind(), &frame::registered_kind(), &picture::registered_kind(), &decorator::registered_kind(),
          &status_strip::registered_kind(), &count_badge::registered_kind(), &text_label::registered_kind(),
          &rich_text_label::registered_kind(), &animated_title_label::registered_kind(), &button::registered_kind(),
          &text_button::registered_kind(), &image_button::registered_kind(), &container_button::registered_kind(),
          &badge_button::registered_kind(), &scroll_area::registered_kind(), &clip_area::registered_kind(),
          &progress_bar::registered_kind(), &line_edit::registered_kind(), &tab_view::registered_kind(),
          &scroll_reel::registered_kind(), &busy_spinner::registered_kind(), &overlay_layer::registered_kind(),
          &overlay_sprite::registered_kind(), &focus_rings::registered_kind()})
        add(*k);
    for (const layout_kind* k : {&layout::registered_kind(), &horizontal_layout::registered_kind(), &vertical_layout::registered_kind(),
                                 &layer_layout::registered_kind()})
        layouts_.emplace(k->name(), k);
}

void kind_directory::add(const widget_kind& kind) {
    // emplace() leaves an existing entry in place and returns it. Comparing addresses then tells a
    // repeat of the same object from another kind using its name.
    auto [it, added] = widgets_.emplace(kind.name(), &kind);
    util::ensure(added || it->second == &kind, "widget kind '" + kind.name() + "' is registered twice");
}

// Null means the name is unknown. The map's std::less<> lets find() take the string_view without
// building a string.
const widget_kind* kind_directory::widget(std::string_view name) const {
    auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : it->second;
}

const layout_kind* kind_directory::layout(std::string_view name) const {
    auto it = layouts_.find(name);
    return it == layouts_.end() ? nullptr : it->second;
}

std::vector<std::string> kind_directory::widget_names() const {
    std::vector<std::string> out;
    // The map is ordered by key, so the names come out sorted.
    for (const auto& [name, kind] : widgets_) out.push_back(name);
    return out;
}

kind_directory& widget_kinds() { return service<kind_directory>(); }

}  // namespace engine
