#include "game/scripts/ui/activity_log_view.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

std::shared_ptr<activity_log_view> activity_log_view::create(std::vector<velmora2::passive_deal> deals,
                                                             std::int64_t rp_earned, std::int64_t fame_earned,
                                                             double seconds_away) {
    return core::view::builder<activity_log_view>().build(std::move(deals), rp_earned, fame_earned, seconds_away);
}

engine::widget_ptr activity_log_view::build_ui(std::vector<velmora2::passive_deal> deals_, std::int64_t rp,
                                               std::int64_t fame, double away) {
    deals = std::move(deals_);
    rp_earned = rp;
    fame_earned = fame;
    seconds_away = away;
    const auto& m = engine::messages();
    auto label = [](std::string id, std::string text, std::string_view style) {
        auto l = std::make_shared<engine::text_label>();
        l->set_id(std::move(id));
        l->set_text_style(text_styles().get(style).build());
        l->set_text_alignment(engine::align::center);
        l->set_text(std::move(text));
        return l;
    };
    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("activity_report");
    ui.frame->set_texture("ui/modal_wide_window:filtered");
    ui.frame->set_origin(0.05, 0.25);
    ui.frame->set_size(0.9, 0.5);
    auto column = std::make_shared<engine::vertical_layout>();
    ui.frame->set_layout(column);
    ui.title = label("title", m.lookup("KEY_ACTIVITY_REPORT_TITLE"), "modal_window_title");
    ui.subtitle = label("subtitle", m.lookup("KEY_ACTIVITY_REPORT_SUBTITLE", format::duration_string(away, true)),
                        "normal");
    ui.summary = label("summary",
                       std::to_string(deals.size()) + " / " + m.lookup("KEY_ACTIVITY_RESPECT") + " " +
                           std::to_string(rp) + " / " + std::to_string(fame),
                       "normal");
    ui.collect = std::make_shared<engine::text_button>();
    ui.collect->set_id("collect");
    ui.collect->set_texture("ui/btn_lower_normal:filtered");
    ui.collect->set_text_style(text_styles().get("button_regular").build());
    ui.collect->set_text(m.lookup("KEY_ACTIVITY_REPORT_COLLECT"));
    std::weak_ptr<activity_log_view> weak = std::static_pointer_cast<activity_log_view>(shared_from_this());
    keep(ui.collect->clicked.connect_scoped([weak](engine::button&) {
        if (auto self = weak.lock(); self && self->valid()) self->finalize();
    }));
    column->add_widget(ui.title);
    column->add_widget(ui.subtitle);
    column->add_widget(ui.summary);
    column->add_widget(ui.collect);
    return ui.frame;
}

void activity_log_view::back() {
    if (valid()) finalize();
}

}  // namespace ui
