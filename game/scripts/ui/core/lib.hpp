#pragma once
// Declarative widget builders. A screen describes a widget tree as nested property records,
// and each builder makes one engine widget (or layout) and applies the record's properties
// through its setters:
//
//     auto ok = lib::text_button({{"id", "ok"},
//                                 {"texture", "ui/btn_lower_normal:filtered"},
//                                 {"text", "OK"},
//                                 {"on_clicked", [](engine::button& b) { ... }}});
//     auto box = lib::frame({{"texture", "ui/window_modal_large:filtered"},
//                            {"layout", lib::vertical_layout({{"spacing", 0.01},
//                                                             {"items", lib::list{label, ok}}})}});
//
// A builder knows its own properties and inherits those of its parent builder (its own win).
// A property that no builder of the chain knows is a programmer error with the text
// "object does not have '<name>' property"; so is calling one of the two abstract builders
// (`button`, `layout`). Properties apply in no defined order; children and layout items are
// added in list order.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/text_style_builder.hpp"

namespace ui::core::lib {

class property;
using list = std::vector<property>;
using click_handler = std::function<void(engine::button&)>;

// One value of a property record.
class property {
public:
    property(bool b) : v_(b) {}
    property(int i) : v_(static_cast<std::int64_t>(i)) {}
    property(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    property(long i) : v_(static_cast<std::int64_t>(i)) {}
    property(long long i) : v_(static_cast<std::int64_t>(i)) {}
    property(double d) : v_(d) {}
    property(const char* s) : v_(std::string(s)) {}
    property(std::string s) : v_(std::move(s)) {}
    property(engine::vec2 v) : v_(v) {}
    property(double x, double y) : v_(engine::vec2{x, y}) {}
    property(engine::color c) : v_(c) {}
    property(engine::rect r) : v_(r) {}
    property(engine::size_policy p) : v_(p) {}
    property(engine::picture_mode m) : v_(m) {}
    property(engine::scroll_type t) : v_(t) {}
    template <class W>
        requires std::is_base_of_v<engine::widget, W>
    property(std::shared_ptr<W> w) : v_(engine::widget_ptr(std::move(w))) {}
    template <class L>
        requires std::is_base_of_v<engine::layout, L>
    property(std::shared_ptr<L> l) : v_(engine::layout_ptr(std::move(l))) {}
    property(engine::text_style_ptr s) : v_(std::move(s)) {}
    // A description is built for the widget, so every widget owns its own style object.
    property(const text_style_builder& description) : v_(description.build()) {}
    property(list items) : v_(std::move(items)) {}
    template <class F>
        requires(std::is_invocable_v<F, engine::button&> && !std::is_same_v<std::decay_t<F>, property>)
    property(F handler) : v_(click_handler(std::move(handler))) {}

    // Checked readers: a value of another kind is a programmer error naming the property.
    bool as_bool(const std::string& name) const;
    double as_number(const std::string& name) const;
    std::int64_t as_integer(const std::string& name) const;
    const std::string& as_text(const std::string& name) const;
    engine::vec2 as_vec2(const std::string& name) const;
    engine::color as_color(const std::string& name) const;
    engine::rect as_rect(const std::string& name) const;
    engine::size_policy as_size_policy(const std::string& name) const;
    engine::alignment_flags as_alignment(const std::string& name) const;
    engine::picture_mode as_picture_mode(const std::string& name) const;
    engine::scroll_type as_scroll_type(const std::string& name) const;
    const engine::widget_ptr& as_widget(const std::string& name) const;
    const engine::layout_ptr& as_layout(const std::string& name) const;
    const engine::text_style_ptr& as_text_style(const std::string& name) const;
    const click_handler& as_handler(const std::string& name) const;
    const list& as_list(const std::string& name) const;

    bool is_vec2() const { return std::holds_alternative<engine::vec2>(v_); }
    bool is_widget() const { return std::holds_alternative<engine::widget_ptr>(v_); }
    bool is_layout() const { return std::holds_alternative<engine::layout_ptr>(v_); }

private:
    std::variant<bool, std::int64_t, double, std::string, engine::vec2, engine::color, engine::rect,
                 engine::size_policy, engine::picture_mode, engine::scroll_type, engine::widget_ptr,
                 engine::layout_ptr, engine::text_style_ptr, click_handler, list>
        v_;
};

using properties = std::vector<std::pair<std::string, property>>;

// A builder of objects of one family (widgets or layouts).
template <class Object>
class builder {
public:
    using object_ptr = std::shared_ptr<Object>;
    using setter = std::function<void(Object&, const property&)>;

    builder(std::string name, std::function<object_ptr()> make, std::map<std::string, setter> own,
            const builder* parent)
        : name_(std::move(name)), make_(std::move(make)), own_(std::move(own)), parent_(parent) {}

    object_ptr operator()(const properties& record) const;

    // The setter of a property: this builder's own, else its parent's, up the chain.
    const setter* find(const std::string& property_name) const {
        for (const builder* b = this; b; b = b->parent_) {
            auto it = b->own_.find(property_name);
            if (it != b->own_.end()) return &it->second;
        }
        return nullptr;
    }
    bool knows(const std::string& property_name) const { return find(property_name) != nullptr; }
    bool has_own(const std::string& property_name) const { return own_.count(property_name) != 0; }
    const std::string& name() const { return name_; }
    const builder* parent() const { return parent_; }
    bool abstract() const { return !make_; }

private:
    std::string name_;
    std::function<object_ptr()> make_;
    std::map<std::string, setter> own_;
    const builder* parent_;
};

using widget_builder = builder<engine::widget>;
using layout_builder = builder<engine::layout>;

// The builder family, made once per process (a constant table behind the namespace's
// accessor).
struct builder_table {
    builder_table();
    widget_builder widget;
    widget_builder button;
    widget_builder frame;
    widget_builder decorator;
    widget_builder text_label;
    widget_builder rich_text;
    widget_builder picture;
    widget_builder text_button;
    widget_builder price_button;
    widget_builder image_button;
    widget_builder container_button;
    widget_builder scroll_widget;
    widget_builder clip_widget;
    widget_builder progress_bar;
    widget_builder cash_bar;
    widget_builder police_exposure_bar;
    layout_builder layout;
    layout_builder vertical_layout;
    layout_builder horizontal_layout;
    layout_builder layer_layout;
};

const builder_table& builders();

// The builders as functions, each giving its own kind.
engine::widget_ptr widget(const properties& record);
engine::widget_ptr button(const properties& record);  // abstract: always fails
std::shared_ptr<engine::frame> frame(const properties& record);
std::shared_ptr<engine::decorator> decorator(const properties& record);
std::shared_ptr<engine::text_label> text_label(const properties& record);
std::shared_ptr<engine::rich_text_label> rich_text(const properties& record);
std::shared_ptr<engine::picture> picture(const properties& record);
std::shared_ptr<engine::text_button> text_button(const properties& record);
std::shared_ptr<engine::price_button> price_button(const properties& record);
std::shared_ptr<engine::image_button> image_button(const properties& record);
std::shared_ptr<engine::container_button> container_button(const properties& record);
std::shared_ptr<engine::scroll_area> scroll_widget(const properties& record);
std::shared_ptr<engine::clip_area> clip_widget(const properties& record);
std::shared_ptr<engine::progress_bar> progress_bar(const properties& record);
std::shared_ptr<engine::cash_bar> cash_bar(const properties& record);
std::shared_ptr<engine::police_exposure_bar> police_exposure_bar(const properties& record);
engine::layout_ptr layout(const properties& record);  // abstract: always fails
std::shared_ptr<engine::vertical_layout> vertical_layout(const properties& record);
std::shared_ptr<engine::horizontal_layout> horizontal_layout(const properties& record);
std::shared_ptr<engine::layer_layout> layer_layout(const properties& record);

}  // namespace ui::core::lib
