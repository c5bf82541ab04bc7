#include "game/scripts/ui/core/lib.hpp"

#include "engine/core/assertion.hpp"
#include "game/scripts/lib/records.hpp"

namespace ui::core::lib {

namespace {

[[noreturn]] void wrong(const std::string& name, const char* expected) {
    throw util::assertion_error("property '" + name + "' expects " + expected);
}

template <class T>
const T& get(const auto& v, const std::string& name, const char* expected) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    wrong(name, expected);
}

}  // namespace

// --- property readers ---

bool property::as_bool(const std::string& name) const { return get<bool>(v_, name, "true or false"); }

double property::as_number(const std::string& name) const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return get<double>(v_, name, "a number");
}

std::int64_t property::as_integer(const std::string& name) const {
    if (const auto* d = std::get_if<double>(&v_)) {
        if (*d == static_cast<double>(static_cast<std::int64_t>(*d))) return static_cast<std::int64_t>(*d);
    }
    return get<std::int64_t>(v_, name, "a whole number");
}

const std::string& property::as_text(const std::string& name) const { return get<std::string>(v_, name, "a text"); }

engine::vec2 property::as_vec2(const std::string& name) const { return get<engine::vec2>(v_, name, "a vector"); }

engine::color property::as_color(const std::string& name) const { return get<engine::color>(v_, name, "a colour"); }

engine::rect property::as_rect(const std::string& name) const { return get<engine::rect>(v_, name, "a rectangle"); }

engine::size_policy property::as_size_policy(const std::string& name) const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        engine::size_policy p;
        if (engine::parse_size_policy(*s, p)) return p;
    }
    return get<engine::size_policy>(v_, name, "a size policy");
}

engine::alignment_flags property::as_alignment(const std::string& name) const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        engine::alignment_flags a;
        if (engine::parse_alignment(*s, a)) return a;
        wrong(name, "alignment flags");
    }
    return static_cast<engine::alignment_flags>(get<std::int64_t>(v_, name, "alignment flags"));
}

engine::picture_mode property::as_picture_mode(const std::string& name) const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        engine::picture_mode m;
        if (engine::parse_picture_mode(*s, m)) return m;
    }
    return get<engine::picture_mode>(v_, name, "a picture mode");
}

engine::scroll_type property::as_scroll_type(const std::string& name) const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        engine::scroll_type t;
        if (engine::parse_scroll_type(*s, t)) return t;
    }
    return get<engine::scroll_type>(v_, name, "a scroll type");
}

const engine::widget_ptr& property::as_widget(const std::string& name) const {
    const auto& w = get<engine::widget_ptr>(v_, name, "a widget");
    util::ensure(w != nullptr, "property '" + name + "' expects a widget");
    return w;
}

const engine::layout_ptr& property::as_layout(const std::string& name) const {
    const auto& l = get<engine::layout_ptr>(v_, name, "a layout");
    util::ensure(l != nullptr, "property '" + name + "' expects a layout");
    return l;
}

const engine::text_style_ptr& property::as_text_style(const std::string& name) const {
    return get<engine::text_style_ptr>(v_, name, "a text style");
}

const click_handler& property::as_handler(const std::string& name) const {
    return get<click_handler>(v_, name, "a click handler");
}

const list& property::as_list(const std::string& name) const { return get<list>(v_, name, "a list"); }

// --- builders ---

template <class Object>
typename builder<Object>::object_ptr builder<Object>::operator()(const properties& record) const {
    util::ensure(!abstract(), "abstract builder '" + name_ + "' makes no object");
    object_ptr made = make_();
    for (const auto& [key, value] : record) {
        const setter* s = find(key);
        util::ensure(s != nullptr, "object does not have '" + key + "' property");
        (*s)(*made, value);
    }
    return made;
}

template class builder<engine::widget>;
template class builder<engine::layout>;

namespace {

using wsetters = std::map<std::string, widget_builder::setter>;
using lsetters = std::map<std::string, layout_builder::setter>;

// A setter for a member of a widget kind, reading the value with `read`.
template <class W, class Read, class Apply>
widget_builder::setter on(Read read, Apply apply) {
    return [read, apply](engine::widget& w, const property& v) {
        auto* kind = dynamic_cast<W*>(&w);
        util::ensure(kind != nullptr, std::string("a ") + w.kind() + " has no such property");
        apply(*kind, read(v));
    };
}

#define VELMORA_READ(method, key) [](const property& v) { return v.method(key); }

template <class W>
widget_builder::setter texture_setter() {
    return on<W>(VELMORA_READ(as_text, "texture"), [](W& w, const std::string& t) { w.set_texture(t); });
}

template <class W>
widget_builder::setter text_setter() {
    return on<W>(VELMORA_READ(as_text, "text"), [](W& w, const std::string& t) { w.set_text(t); });
}

template <class W>
widget_builder::setter style_setter() {
    return on<W>(VELMORA_READ(as_text_style, "text_style"), [](W& w, const engine::text_style_ptr& s) { w.set_text_style(s); });
}

template <class W>
std::function<engine::widget_ptr()> maker() {
    return [] { return std::make_shared<W>(); };
}

template <class L>
std::function<engine::layout_ptr()> layout_maker() {
    return [] { return std::make_shared<L>(); };
}

wsetters widget_properties() {
    using engine::widget;
    return {
        {"id", on<widget>(VELMORA_READ(as_text, "id"), [](widget& w, const std::string& v) { w.set_id(v); })},
        {"origin", on<widget>(VELMORA_READ(as_vec2, "origin"), [](widget& w, engine::vec2 v) { w.set_origin(v); })},
        {"size", on<widget>(VELMORA_READ(as_vec2, "size"), [](widget& w, engine::vec2 v) { w.set_size(v); })},
        {"offset", on<widget>(VELMORA_READ(as_vec2, "offset"), [](widget& w, engine::vec2 v) { w.set_offset(v); })},
        {"width", on<widget>(VELMORA_READ(as_number, "width"), [](widget& w, double v) { w.set_width(v); })},
        {"height", on<widget>(VELMORA_READ(as_number, "height"), [](widget& w, double v) { w.set_height(v); })},
        {"enabled", on<widget>(VELMORA_READ(as_bool, "enabled"), [](widget& w, bool v) { w.set_enabled(v); })},
        {"left_margin", on<widget>(VELMORA_READ(as_number, "left_margin"), [](widget& w, double v) { w.set_left_margin(v); })},
        {"right_margin", on<widget>(VELMORA_READ(as_number, "right_margin"), [](widget& w, double v) { w.set_right_margin(v); })},
        {"top_margin", on<widget>(VELMORA_READ(as_number, "top_margin"), [](widget& w, double v) { w.set_top_margin(v); })},
        {"bottom_margin", on<widget>(VELMORA_READ(as_number, "bottom_margin"), [](widget& w, double v) { w.set_bottom_margin(v); })},
        {"hsize_policy", on<widget>(VELMORA_READ(as_size_policy, "hsize_policy"), [](widget& w, engine::size_policy p) { w.set_hsize_policy(p); })},
        {"vsize_policy", on<widget>(VELMORA_READ(as_size_policy, "vsize_policy"), [](widget& w, engine::size_policy p) { w.set_vsize_policy(p); })},
        {"layout", on<widget>(VELMORA_READ(as_layout, "layout"), [](widget& w, const engine::layout_ptr& l) { w.set_layout(l); })},
        {"scale",
         [](widget& w, const property& v) {
             if (v.is_vec2()) w.set_scale(v.as_vec2("scale"));
             else w.set_scale(v.as_number("scale"));
         }},
        {"hidden", on<widget>(VELMORA_READ(as_bool, "hidden"), [](widget& w, bool v) { w.set_hidden(v); })},
        {"alignment", on<widget>(VELMORA_READ(as_alignment, "alignment"), [](widget& w, engine::alignment_flags a) { w.set_alignment(a); })},
        {"self_anchor", on<widget>(VELMORA_READ(as_vec2, "self_anchor"), [](widget& w, engine::vec2 v) { w.set_self_anchor(v); })},
        {"parent_anchor", on<widget>(VELMORA_READ(as_vec2, "parent_anchor"), [](widget& w, engine::vec2 v) { w.set_parent_anchor(v); })},
        {"pivot", on<widget>(VELMORA_READ(as_vec2, "pivot"), [](widget& w, engine::vec2 v) { w.set_pivot(v); })},
        {"layout_alignment",
         on<widget>(VELMORA_READ(as_alignment, "layout_alignment"), [](widget& w, engine::alignment_flags a) { w.set_layout_alignment(a); })},
        {"children",
         [](widget& w, const property& v) {
             for (const auto& child : v.as_list("children")) w.add_child(child.as_widget("children"));
         }},
    };
}

}  // namespace

builder_table::builder_table()
    : widget("widget", maker<engine::widget>(), widget_properties(), nullptr),
      button("button", nullptr,
             {{"on_clicked",
               on<engine::button>(VELMORA_READ(as_handler, "on_clicked"),
                                  [](engine::button& b, const click_handler& h) { b.keep(b.clicked.connect_scoped(h)); })}},
             &widget),
      frame("frame", maker<engine::frame>(),
            {{"texture", texture_setter<engine::frame>()},
             {"relative_size", on<engine::frame>(VELMORA_READ(as_bool, "relative_size"), [](engine::frame& f, bool v) { f.set_relative_size(v); })}},
            &widget),
      decorator("decorator", maker<engine::decorator>(),
                {{"texture", texture_setter<engine::decorator>()},
                 {"style", on<engine::decorator>(VELMORA_READ(as_text, "style"), [](engine::decorator& d, const std::string& s) { d.set_style(s); })}},
                &widget),
      text_label("text_label", maker<engine::text_label>(),
                 {{"text", text_setter<engine::text_label>()},
                  {"text_style", style_setter<engine::text_label>()},
                  {"text_alignment",
                   on<engine::text_label>(VELMORA_READ(as_alignment, "text_alignment"),
                                          [](engine::text_label& l, engine::alignment_flags a) { l.set_text_alignment(a); })},
                  {"word_wrap", on<engine::text_label>(VELMORA_READ(as_bool, "word_wrap"), [](engine::text_label& l, bool v) { l.set_word_wrap(v); })},
                  {"elide", on<engine::text_label>(VELMORA_READ(as_bool, "elide"), [](engine::text_label& l, bool v) { l.set_elide(v); })},
                  {"rows", on<engine::text_label>(VELMORA_READ(as_integer, "rows"), [](engine::text_label& l, std::int64_t v) { l.set_rows(static_cast<int>(v)); })},
                  {"color", on<engine::text_label>(VELMORA_READ(as_color, "color"), [](engine::text_label& l, engine::color c) { l.set_color(c); })},
                  {"rotate", on<engine::text_label>(VELMORA_READ(as_number, "rotate"), [](engine::text_label& l, double v) { l.set_rotation(v); })},
                  {"zoom", on<engine::text_label>(VELMORA_READ(as_number, "zoom"), [](engine::text_label& l, double v) { l.set_zoom(v); })}},
                 &widget),
      rich_text("rich_text", maker<engine::rich_text_label>(),
                {{"text", text_setter<engine::rich_text_label>()},
                 {"text_style", style_setter<engine::rich_text_label>()},
                 {"horizontal_alignment",
                  on<engine::rich_text_label>(VELMORA_READ(as_alignment, "horizontal_alignment"),
                                              [](engine::rich_text_label& l, engine::alignment_flags a) { l.set_horizontal_alignment(a); })}},
                &widget),
      picture("picture", maker<engine::picture>(),
              {{"texture", texture_setter<engine::picture>()},
               {"mode", on<engine::picture>(VELMORA_READ(as_picture_mode, "mode"), [](engine::picture& p, engine::picture_mode m) { p.set_mode(m); })},
               {"color", on<engine::picture>(VELMORA_READ(as_color, "color"), [](engine::picture& p, engine::color c) { p.set_color(c); })},
               {"effect", on<engine::picture>(VELMORA_READ(as_text, "effect"), [](engine::picture& p, const std::string& e) { p.set_effect(e); })},
               {"scissors", on<engine::picture>(VELMORA_READ(as_rect, "scissors"), [](engine::picture& p, engine::rect r) { p.set_scissors(r); })}},
              &widget),
      text_button("text_button", maker<engine::text_button>(),
                  {{"texture", texture_setter<engine::text_button>()},
                   {"text", text_setter<engine::text_button>()},
                   {"text_style", style_setter<engine::text_button>()}},
                  &button),
      price_button("price_button", maker<engine::price_button>(),
                   {{"texture", texture_setter<engine::price_button>()},
                    {"currency", on<engine::price_button>(VELMORA_READ(as_text, "currency"), [](engine::price_button& b, const std::string& t) { b.set_currency(t); })},
                    {"price", on<engine::price_button>(VELMORA_READ(as_text, "price"), [](engine::price_button& b, const std::string& t) { b.set_price(t); })},
                    {"text", text_setter<engine::price_button>()},
                    {"text_style", style_setter<engine::price_button>()}},
                   &button),
      image_button("image_button", maker<engine::image_button>(), {{"texture", texture_setter<engine::image_button>()}}, &button),
      container_button("container_button", maker<engine::container_button>(),
                       {{"texture", texture_setter<engine::container_button>()},
                        {"animation",
                         on<engine::container_button>(VELMORA_READ(as_text, "animation"),
                                                      [](engine::container_button& b, const std::string& a) { b.set_animation(a); })}},
                       &button),
      scroll_widget("scroll_widget", maker<engine::scroll_area>(),
                    {{"scroll_enabled", on<engine::scroll_area>(VELMORA_READ(as_bool, "scroll_enabled"), [](engine::scroll_area& s, bool v) { s.set_scroll_enabled(v); })},
                     {"scroll_type",
                      on<engine::scroll_area>(VELMORA_READ(as_scroll_type, "scroll_type"), [](engine::scroll_area& s, engine::scroll_type t) { s.set_scroll_type(t); })},
                     {"scroll_bar_texture",
                      on<engine::scroll_area>(VELMORA_READ(as_text, "scroll_bar_texture"),
                                              [](engine::scroll_area& s, const std::string& t) { s.set_scroll_bar_texture(t); })}},
                    &widget),
      clip_widget("clip_widget", maker<engine::clip_area>(), {}, &widget),
      progress_bar("progress_bar", maker<engine::progress_bar>(),
                   {{"texture", texture_setter<engine::progress_bar>()},
                    {"value", on<engine::progress_bar>(VELMORA_READ(as_number, "value"), [](engine::progress_bar& b, double v) { b.set_value(v); })},
                    {"text_style", style_setter<engine::progress_bar>()},
                    {"text", text_setter<engine::progress_bar>()},
                    {"left_to_right",
                     on<engine::progress_bar>(VELMORA_READ(as_bool, "left_to_right"), [](engine::progress_bar& b, bool v) { b.set_left_to_right(v); })}},
                   &widget),
      cash_bar("cash_bar", maker<engine::cash_bar>(),
               {{"texture", texture_setter<engine::cash_bar>()},
                {"value", on<engine::cash_bar>(VELMORA_READ(as_number, "value"), [](engine::cash_bar& b, double v) { b.set_value(v); })},
                {"text_style", style_setter<engine::cash_bar>()},
                {"text", text_setter<engine::cash_bar>()},
                {"left_to_right", on<engine::cash_bar>(VELMORA_READ(as_bool, "left_to_right"), [](engine::cash_bar& b, bool v) { b.set_left_to_right(v); })},
                {"color", on<engine::cash_bar>(VELMORA_READ(as_color, "color"), [](engine::cash_bar& b, engine::color c) { b.set_color(c); })},
                {"brightness", on<engine::cash_bar>(VELMORA_READ(as_number, "brightness"), [](engine::cash_bar& b, double v) { b.set_brightness(v); })}},
               &widget),
      police_exposure_bar(
          "police_exposure_bar", maker<engine::police_exposure_bar>(),
          {{"heat", on<engine::police_exposure_bar>(VELMORA_READ(as_number, "heat"), [](engine::police_exposure_bar& b, double v) { b.set_heat(v); })},
           {"text", text_setter<engine::police_exposure_bar>()},
           {"texture", texture_setter<engine::police_exposure_bar>()},
           {"text_style", style_setter<engine::police_exposure_bar>()}},
          &widget),
      layout("layout", nullptr,
             {{"layout_alignment_flags",
               [](engine::layout& l, const property& v) { l.set_alignment(v.as_alignment("layout_alignment_flags")); }},
              {"items",
               [](engine::layout& l, const property& v) {
                   for (const auto& item : v.as_list("items")) {
                       if (item.is_widget()) l.add_widget(item.as_widget("items"));
                       else l.add_layout(item.as_layout("items"));
                   }
               }}},
             nullptr),
      vertical_layout("vertical_layout", layout_maker<engine::vertical_layout>(),
                      {{"spacing", [](engine::layout& l, const property& v) { l.set_spacing(v.as_number("spacing")); }},
                       {"size_policy", [](engine::layout& l, const property& v) { l.set_size_policy(v.as_size_policy("size_policy")); }}},
                      &layout),
      horizontal_layout("horizontal_layout", layout_maker<engine::horizontal_layout>(),
                        {{"spacing", [](engine::layout& l, const property& v) { l.set_spacing(v.as_number("spacing")); }},
                         {"size_policy", [](engine::layout& l, const property& v) { l.set_size_policy(v.as_size_policy("size_policy")); }}},
                        &layout),
      layer_layout("layer_layout", layout_maker<engine::layer_layout>(), {}, &layout) {}

#undef VELMORA_READ

const builder_table& builders() { return velmora2::process_record<builder_table>(); }

namespace {

template <class T, class B>
std::shared_ptr<T> typed(const B& b, const properties& record) {
    return std::static_pointer_cast<T>(b(record));
}

}  // namespace

engine::widget_ptr widget(const properties& record) { return builders().widget(record); }
engine::widget_ptr button(const properties& record) { return builders().button(record); }
std::shared_ptr<engine::frame> frame(const properties& record) { return typed<engine::frame>(builders().frame, record); }
std::shared_ptr<engine::decorator> decorator(const properties& record) { return typed<engine::decorator>(builders().decorator, record); }
std::shared_ptr<engine::text_label> text_label(const properties& record) { return typed<engine::text_label>(builders().text_label, record); }
std::shared_ptr<engine::rich_text_label> rich_text(const properties& record) {
    return typed<engine::rich_text_label>(builders().rich_text, record);
}
std::shared_ptr<engine::picture> picture(const properties& record) { return typed<engine::picture>(builders().picture, record); }
std::shared_ptr<engine::text_button> text_button(const properties& record) { return typed<engine::text_button>(builders().text_button, record); }
std::shared_ptr<engine::price_button> price_button(const properties& record) {
    return typed<engine::price_button>(builders().price_button, record);
}
std::shared_ptr<engine::image_button> image_button(const properties& record) {
    return typed<engine::image_button>(builders().image_button, record);
}
std::shared_ptr<engine::container_button> container_button(const properties& record) {
    return typed<engine::container_button>(builders().container_button, record);
}
std::shared_ptr<engine::scroll_area> scroll_widget(const properties& record) {
    return typed<engine::scroll_area>(builders().scroll_widget, record);
}
std::shared_ptr<engine::clip_area> clip_widget(const properties& record) { return typed<engine::clip_area>(builders().clip_widget, record); }
std::shared_ptr<engine::progress_bar> progress_bar(const properties& record) {
    return typed<engine::progress_bar>(builders().progress_bar, record);
}
std::shared_ptr<engine::cash_bar> cash_bar(const properties& record) { return typed<engine::cash_bar>(builders().cash_bar, record); }
std::shared_ptr<engine::police_exposure_bar> police_exposure_bar(const properties& record) {
    return typed<engine::police_exposure_bar>(builders().police_exposure_bar, record);
}
engine::layout_ptr layout(const properties& record) { return builders().layout(record); }
std::shared_ptr<engine::vertical_layout> vertical_layout(const properties& record) {
    return typed<engine::vertical_layout>(builders().vertical_layout, record);
}
std::shared_ptr<engine::horizontal_layout> horizontal_layout(const properties& record) {
    return typed<engine::horizontal_layout>(builders().horizontal_layout, record);
}
std::shared_ptr<engine::layer_layout> layer_layout(const properties& record) {
    return typed<engine::layer_layout>(builders().layer_layout, record);
}

}  // namespace ui::core::lib
