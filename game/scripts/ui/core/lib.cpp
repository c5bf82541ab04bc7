/*
 * Turns property records into engine widgets and layouts. A builder has its engine kind make the
 * object, then looks up a setter for each key: in its own table, then in its parent builders, then
 * in the kind's registry. The builders sit in one shared table and are linked by parent pointers.
 * The free functions choose a builder from that table and, where they promise a concrete type,
 * cast the result to it.
 */
#include "game/scripts/ui/core/lib.hpp"

#include "engine/core/assertion.hpp"
#include "game/scripts/lib/records.hpp"

namespace ui::core::lib {

// --- builders ---

template <class Object>
typename builder<Object>::object_ptr builder<Object>::operator()(const properties& record) const {
    util::ensure(!abstract(), "abstract builder '" + name_ + "' makes no object");
    // The object exists before any key is looked up, so the setters ahead of an unknown key have
    // already run on it when the check fails.
    object_ptr made = kind_->make();
    // A key given twice is not merged: its setter runs once for each entry, in record order. Two
    // on_clicked entries therefore make two connections.
    for (const auto& [key, value] : record) {
        const setter* s = find(key);
        // The call below dereferences `s`, so it relies on this check not returning when it fails.
        util::ensure(s != nullptr, "object does not have '" + key + "' property");
        (*s)(*made, value);
    }
    return made;
}

// operator() is defined in this source file, so other sources can link only to the instantiations
// made here. A builder of a further object type needs its own line.
template class builder<engine::widget>;
template class builder<engine::layout>;

namespace {

using engine::property_value;

// A setter for a member of a widget kind, reading the value with `read`.
template <class W, class Read, class Apply>
widget_builder::setter on(Read read, Apply apply) {
    return [read, apply](engine::widget& w, const property_value& v) {
        // A setter takes any widget, and child builders inherit it, so the kind is checked at run
        // time. The value is read only after the check passes.
        auto* kind = dynamic_cast<W*>(&w);
        util::ensure(kind != nullptr, std::string("a ") + w.kind() + " has no such property");
        apply(*kind, read(v));
    };
}

// The key goes to the reader together with the value. Reading happens when the setter runs, not
// when the table is made.
#define VELMORA_READ(method, key) [](const property_value& v) { return v.method(key); }

}  // namespace

// Parents are given as addresses of sibling members, and the constructor only stores them, so
// decorator may point at picture although picture is declared later. For "on_clicked" on
// text_button, find misses in its own empty table and hits in button's. On picture it misses in
// picture and widget, then asks picture's kind.
builder_table::builder_table()
    : widget("widget", &engine::widget::registered_kind(), {}, nullptr),
      button("button", &engine::button::registered_kind(),
             {{"on_clicked",
               on<engine::button>(VELMORA_READ(as_handler, "on_clicked"),
                                  [](engine::button& b, const click_handler& h) { b.keep(b.clicked.connect_scoped(h)); })}},
             &widget),
      frame("frame", &engine::frame::registered_kind(), {}, &widget),
      decorator("decorator", &engine::decorator::registered_kind(), {}, &picture),
      text_label("text_label", &engine::text_label::registered_kind(), {}, &widget),
      rich_text("rich_text", &engine::rich_text_label::registered_kind(), {}, &widget),
      picture("picture", &engine::picture::registered_kind(), {}, &widget),
      text_button("text_button", &engine::text_button::registered_kind(), {}, &button),
      price_button("price_button", &velmora2::native::price_button::registered_kind(), {}, &button),
      image_button("image_button", &engine::image_button::registered_kind(), {}, &button),
      container_button("container_button", &engine::container_button::registered_kind(), {}, &button),
      scroll_widget("scroll_widget", &engine::scroll_area::registered_kind(), {}, &widget),
      clip_widget("clip_widget", &engine::clip_area::registered_kind(), {}, &widget),
      progress_bar("progress_bar", &engine::progress_bar::registered_kind(), {}, &widget),
      cash_bar("cash_bar", &velmora2::native::cash_bar::registered_kind(), {}, &progress_bar),
      police_exposure_bar("police_exposure_bar", &velmora2::native::police_exposure_bar::registered_kind(), {}, &widget),
      layout("layout", &engine::layout::registered_kind(), {}, nullptr),
      vertical_layout("vertical_layout", &engine::vertical_layout::registered_kind(), {}, &layout),
      horizontal_layout("horizontal_layout", &engine::horizontal_layout::registered_kind(), {}, &layout),
      layer_layout("layer_layout", &engine::layer_layout::registered_kind(), {}, &layout) {}

#undef VELMORA_READ

// Keep the result as a reference: the parent pointers in a copied table would still point into the
// table it was copied from.
const builder_table& builders() { return velmora2::process_record<builder_table>(); }

namespace {

// The cast is unchecked, so T must be the class that the builder's kind really makes. A wrong
// pairing of T and builder can still compile and then gives undefined behaviour. The result shares
// ownership with the pointer it was cast from.
template <class T, class B>
std::shared_ptr<T> typed(const B& b, const properties& record) {
    return std::static_pointer_cast<T>(b(record));
}

}  // namespace

engine::widget_ptr widget(const properties& record) { return builders().widget(record); }
// Serves as the parent that gives the concrete buttons on_clicked. A direct call stops at the
// abstract check, before the kind is asked for an object.
engine::widget_ptr button(const properties& record) { return builders().button(record); }
std::shared_ptr<engine::frame> frame(const properties& record) { return typed<engine::frame>(builders().frame, record); }
std::shared_ptr<engine::decorator> decorator(const properties& record) { return typed<engine::decorator>(builders().decorator, record); }
std::shared_ptr<engine::text_label> text_label(const properties& record) { return typed<engine::text_label>(builders().text_label, record); }
std::shared_ptr<engine::rich_text_label> rich_text(const properties& record) {
    return typed<engine::rich_text_label>(builders().rich_text, record);
}
std::shared_ptr<engine::picture> picture(const properties& record) { return typed<engine::picture>(builders().picture, record); }
std::shared_ptr<engine::text_button> text_button(const properties& record) { return typed<engine::text_button>(builders().text_button, record); }
std::shared_ptr<velmora2::native::price_button> price_button(const properties& record) {
    return typed<velmora2::native::price_button>(builders().price_button, record);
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
std::shared_ptr<velmora2::native::cash_bar> cash_bar(const properties& record) { return typed<velmora2::native::cash_bar>(builders().cash_bar, record); }
std::shared_ptr<velmora2::native::police_exposure_bar> police_exposure_bar(const properties& record) {
    return typed<velmora2::native::police_exposure_bar>(builders().police_exposure_bar, record);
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
