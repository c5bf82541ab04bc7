/*
 * Turns a player's running modifiers into a box of rows that count down. `running_boosts_of`
 * gathers them by multiplier text, `build_boost_box` makes a row under each of the same keys, and
 * `refresh` uses those keys to match boosts to rows. The caller holds the boosts map and passes it
 * in again at each refresh, with a time on the same clock as the modifiers' ends.
 */
#include "game/scripts/ui/boost_box.hpp"

#include <algorithm>

#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "native/core/player.hpp"

namespace ui {

running_boosts running_boosts_of(const velmora2::player* p, std::string_view bonus_type, double now,
                                 const std::function<std::string(const std::string& value)>& title) {
    running_boosts out;
    if (!p) return out;
    auto bonus = p->getBonus(bonus_type);
    // The cast gives null both for a missing bonus and for one of another type. `modifiers` points
    // into `bonus`, which must stay in scope during the loop.
    auto modifiers = dynamic_cast<const velmora2::ModifierBonus*>(bonus.get());
    if (!modifiers) return out;
    for (const auto& m : modifiers->getModifiers()) {
        if (!(m.start_time < now && now < m.end_time)) continue;
        std::string value = format::modifier(m.value);
        auto& b = out[value];
        b.text = title(value);
        b.value = value;
        // A new entry starts at 0, so the first end replaces it; ends of 500 and 800 under one
        // text leave 800.
        b.timestamp = std::max(b.timestamp, m.end_time);
    }
    return out;
}

boost_box build_boost_box(const running_boosts& boosts, std::string_view row_layout,
                          const std::function<void(engine::widget& ribbon)>& fit_ribbon) {
    const auto& cfg = config();
    boost_box box;
    box.frame = parts::light_box("boosts");
    box.rows_layout = std::make_shared<engine::vertical_layout>();
    box.rows_layout->set_spacing(cfg.vspacing);
    for (const auto& [key, b] : boosts) {
        boost_box::row r;
        r.widget = std::make_shared<engine::widget>();
        auto line = std::make_shared<engine::horizontal_layout>();
        line->set_spacing(cfg.hspacing);
        r.ribbon = engine::load_ui(std::string(row_layout));
        engine::part<engine::text_label>(*r.ribbon, "modifier", row_layout)->set_text(b.value);
        // Called after the multiplier is set, so the callback sees the final text.
        if (fit_ribbon) fit_ribbon(*r.ribbon);
        line->add_widget(r.ribbon);
        r.title = parts::label("title", "modal_character_name", b.text);
        r.title->set_hsize_policy(engine::size_policy::maximum);
        line->add_widget(r.title);
        line->add_widget(parts::icon("timer", std::string(parts::timer_icon)));
        r.time_label = parts::label("time", "tutorial_text", "");
        line->add_widget(r.time_label);
        r.widget->set_layout(line);
        box.rows_layout->add_widget(r.widget);
        box.rows[key] = std::move(r);
    }
    box.frame->set_layout(box.rows_layout);
    return box;
}

bool boost_box::refresh(const running_boosts& boosts, double now, const engine::widget& dialog_frame) {
    if (!frame) return false;
    double largest = 0;
    for (const auto& [key, b] : boosts) {
        auto it = rows.find(key);
        // A boost without a row is skipped before `largest` is raised, so it cannot keep the box
        // open.
        if (it == rows.end()) continue;
        const double left = std::max(0.0, b.timestamp - now);
        largest = std::max(largest, left);
        it->second.widget->set_hidden(!(left > 0));
        if (left > 0) it->second.time_label->set_text(format::duration_string(left));
    }
    // With ends 130 and 160, at 140 the first row is hidden and the second has 20 left, so the box
    // stays; at 160 it hides.
    if (!(largest > 0)) {
        frame->hide();
        return false;
    }
    const auto& cfg = config();
    frame->show();
    // Drops the height set by the previous refresh, so that the preferred height is measured
    // afresh.
    frame->clear_height();
    const double h = frame->preferred_size().y;
    // With the dialog's top at 0.5, a height of 0.2 and a vertical unit of 0.01, y is 0.28. A
    // height of 0.6 would give -0.12, so y becomes 0 and the box reaches below the dialog's top.
    frame->set_origin(2 * cfg.hspacing, std::max(0.0, dialog_frame.geometry().origin.y - h - 2 * cfg.vspacing));
    frame->set_size(1 - 4 * cfg.hspacing, h);
    return true;
}

}  // namespace ui
