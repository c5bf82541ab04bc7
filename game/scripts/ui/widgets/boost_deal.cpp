/*
 * Keeps one hint widget in a process record and hands out references to it. Loading the module
 * touches the record, which builds the widget; `boost_deal` makes sure of the load and then reads
 * the same record. Callers share the one widget, so a price or text set by one is still there for
 * the next.
 */
#include "game/scripts/ui/widgets/boost_deal.hpp"

#include "engine/l10n/messages.hpp"
#include "engine/widgets/layout.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui::widgets {

namespace {

// The struct holds shared pointers, so returning it by value hands over the same widgets. Both
// texts are looked up here, once per build.
boost_deal_widget build() {
    boost_deal_widget w;
    w.widget = std::make_shared<engine::widget>();
    w.widget->set_id("boost_deal");
    auto column = std::make_shared<engine::vertical_layout>();
    w.widget->set_layout(column);

    w.hint = std::make_shared<engine::text_label>();
    w.hint->set_id("TextLabel0");
    w.hint->set_text_style(text_styles().get("normal_hl").build());
    w.hint->set_word_wrap(false);
    w.hint->set_rows(1);
    w.hint->set_text_alignment(engine::align::hcenter | engine::align::vcenter);
    w.hint->set_text(engine::messages().lookup(boost_deal_widget::hint_key));
    column->add_widget(w.hint);

    w.button = std::make_shared<velmora2::native::price_button>();
    w.button->set_id("PriceButton0");
    w.button->set_text(engine::messages().lookup(boost_deal_widget::now_key));
    w.button->set_texture(boost_deal_widget::button_texture);
    w.button->set_currency(boost_deal_widget::currency_icon);
    w.button->set_text_style(text_styles().get("button_regular").build());
    w.button->set_click_sound("");
    column->add_widget(w.button);
    return w;
}

// What the module loaded; built again when the game's process records were dropped since.
struct loaded_widget {
    // The initializer runs `build` when the record is created, so asking for the record is all it
    // takes to get a finished widget.
    boost_deal_widget w = build();
};

// The returned reference is dropped on purpose; the call is made for the construction it causes.
void load_step() { velmora2::process_record<loaded_widget>(); }

}  // namespace

// A constexpr variable at namespace scope would be local to its source file; the extern
// declaration in the header gives this one external linkage.
constexpr util::module_definition boost_deal_module{"ui/widgets/boost_deal", &load_step};

const boost_deal_widget& boost_deal() {
    util::require(boost_deal_module);
    // Asked for on each call instead of being cached, so a dropped record is replaced even if the
    // module counts as loaded. The reference points into the record and must not be kept beyond
    // it.
    return velmora2::process_record<loaded_widget>().w;
}

}  // namespace ui::widgets
