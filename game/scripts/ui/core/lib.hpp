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
// A builder knows the properties of its kind, which the layout files use too (inherited along
// the kinds: a decorator is a picture), and those only code can give (`on_clicked`, inherited
// along the builders; a builder's own win). A property that no builder of the chain knows is a programmer error with the text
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
#include "native/widgets/widgets.hpp"

namespace ui::core::lib {

using list = engine::property_list;
using click_handler = engine::click_handler;

// One value of a property record: an engine property value, or a text style description
// (built for the widget, so every widget owns its own style object).
class property : public engine::property_value {
public:
    using engine::property_value::property_value;
    property(const text_style_builder& description) : engine::property_value(description.build()) {}
};

using properties = std::vector<std::pair<std::string, property>>;

// A builder of objects of one kind (a widget or a layout kind). The properties come from the
// kind's property registry (properties.hpp), which the layout file loader uses too; a builder
// adds only what code alone can give (a click handler), inherited along its parent builders.
template <class Object>
class builder {
public:
    using object_ptr = std::shared_ptr<Object>;
    using kind_type = engine::object_kind<Object>;
    using setter = std::function<void(Object&, const engine::property_value&)>;

    // `kind` makes the objects and knows their properties; an abstract kind makes an abstract
    // builder.
    builder(std::string name, const kind_type* kind, std::map<std::string, setter> own, const builder* parent)
        : name_(std::move(name)), kind_(kind), own_(std::move(own)), parent_(parent) {}

    object_ptr operator()(const properties& record) const;

    // The setter of a property: a builder's own, up the chain of builders, else the kind's.
    const setter* find(const std::string& property_name) const {
        for (const builder* b = this; b; b = b->parent_) {
            auto it = b->own_.find(property_name);
            if (it != b->own_.end()) return &it->second;
        }
        const auto* p = kind_->find(property_name);
        return p ? &p->set : nullptr;
    }
    bool knows(const std::string& property_name) const { return find(property_name) != nullptr; }
    // Added by this builder or by its kind itself (not inherited).
    bool has_own(const std::string& property_name) const {
        return own_.count(property_name) != 0 || kind_->find_own(property_name) != nullptr;
    }
    const std::string& name() const { return name_; }
    const builder* parent() const { return parent_; }
    const kind_type& kind() const { return *kind_; }
    bool abstract() const { return kind_->abstract(); }

private:
    std::string name_;
    const kind_type* kind_;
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
std::shared_ptr<velmora2::native::price_button> price_button(const properties& record);
std::shared_ptr<engine::image_button> image_button(const properties& record);
std::shared_ptr<engine::container_button> container_button(const properties& record);
std::shared_ptr<engine::scroll_area> scroll_widget(const properties& record);
std::shared_ptr<engine::clip_area> clip_widget(const properties& record);
std::shared_ptr<engine::progress_bar> progress_bar(const properties& record);
std::shared_ptr<velmora2::native::cash_bar> cash_bar(const properties& record);
std::shared_ptr<velmora2::native::police_exposure_bar> police_exposure_bar(const properties& record);
engine::layout_ptr layout(const properties& record);  // abstract: always fails
std::shared_ptr<engine::vertical_layout> vertical_layout(const properties& record);
std::shared_ptr<engine::horizontal_layout> horizontal_layout(const properties& record);
std::shared_ptr<engine::layer_layout> layer_layout(const properties& record);

}  // namespace ui::core::lib
