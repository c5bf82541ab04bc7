/*
 * Builds the runners list as a modal view, sizes and centres it on the screen, and drives it while
 * it is open. build_ui makes the rows and hands their heights to place, which caps the frame and
 * may prepare a roll from the end of the list to its start; update then advances the rows and that
 * roll. Row buttons arrive at on_row, which either closes the list for the crew screen or passes
 * the row to collect. A levelup_check remembers the level from before a collection and closes the
 * list once that level is exceeded.
 */
#include "game/scripts/ui/couriers.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/crew_locked.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/runners_busy.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"

namespace ui {

// Null, whether the skill is missing or has no such level, is what ends the row loop in build_ui.
// Row 2 asks for level 1, row 3 for level 2.
velmora2::SkillLevelPtr couriers::slot_level(int i) {
    auto skill = crew_skill("COURIERS");
    if (!skill) return nullptr;
    return skill->getLevel(i <= 2 ? 1 : i - 1);
}

std::shared_ptr<couriers> couriers::show() {
    auto list = core::view::builder<couriers>().build();
    core::show_dialog(list);
    return list;
}

engine::widget_ptr couriers::build_ui() {
    record_opened(std::string(kind_name));
    const auto& cfg = config();
    const auto& msg = engine::messages();
    auto player = velmora2::Player_GetInstance();

    auto root = std::make_shared<engine::widget>();
    root->set_origin(0, 0);
    root->set_size(1, 1);
    ui.character = std::make_shared<engine::picture>();
    ui.character->set_id("character");
    ui.character->set_texture(runners_busy::runner_picture(runners_busy::player_couriers_level()));
    root->add_child(ui.character);

    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("frame");
    ui.frame->set_texture(std::string(frame_texture));
    ui.frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing});
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    ui.frame->set_layout(column);
    root->add_child(ui.frame);

    auto title_row = std::make_shared<engine::horizontal_layout>();
    title_row->set_spacing(cfg.hspacing);
    auto icon = widgets::picture_with_backlight::create(std::string(title_icon), std::string(title_backlight));
    icon->set_id("icon");
    title_row->add_widget(icon);
    ui.title = std::make_shared<engine::text_label>();
    ui.title->set_id("title");
    ui.title->set_text_style(text_styles().get("modal_window_title").build());
    ui.title->set_text(msg.lookup("KEY_COURIERS_RUNNERS"));
    ui.title->set_text_alignment(engine::align::left | engine::align::vcenter);
    ui.title->set_hsize_policy(engine::size_policy::maximum);
    title_row->add_widget(ui.title);
    ui.close = std::make_shared<engine::image_button>();
    ui.close->set_id("close");
    ui.close->set_texture(std::string(close_texture));
    ui.close->set_click_sound(std::string(close_sound));
    ui.close->set_hsize_policy(engine::size_policy::minimum);
    title_row->add_widget(ui.close);
    column->add_layout(title_row);
    column->add_widget(parts::separator("separator"));

    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("rows");
    ui.scroll->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll->set_scroll_bar_texture(std::string(scroll_bar_texture));
    auto rows = std::make_shared<engine::vertical_layout>();
    rows->set_spacing(cfg.vspacing);
    ui.scroll->set_layout(rows);
    column->add_widget(ui.scroll);
    column->add_widget(parts::separator("bottom_separator"));

    // The builder already holds the view in a shared_ptr here, which shared_from_this needs. The
    // handlers take it weakly because the list owns its rows, and a strong reference back would
    // keep both alive for good.
    std::weak_ptr<couriers> weak = std::static_pointer_cast<couriers>(shared_from_this());
    auto handler = util::bind_weak(weak, &couriers::on_row);
    double tallest = 0;
    // Without a player every slot counts as unhired at level 1, so the list still builds and ends
    // at the first slot that needs more.
    const int player_level = player ? player->getLevel() : 1;
    for (int i = 1;; ++i) {
        auto level = slot_level(i);
        if (!level) break;
        auto courier = player ? player->getCourierAt(i - 1) : velmora2::CourierPtr();
        auto made = row::create(courier, level, handler, i, weak);
        courier_wrappers.push_back(made.row);
        rows->add_widget(made.row->widget);
        tallest = std::max(tallest, made.height);
        // Tested after the row is added, so the first slot out of reach is still shown. With two
        // runners at player level 4, and slots 3 and 4 needing levels 3 and 6, the list ends with
        // row 4.
        if (!courier && player_level < level->getLevelRequired()) break;
    }
    place(rows->preferred_size().y, tallest);

    keep(ui.close->clicked.connect_scoped(util::bind_weak(weak, [](couriers& self, engine::button&) { self.finalize(); })));
    return root;
}

// The scroll area first gets the full height of its rows, so that the frame's preferred height
// tells how much the whole list would need. Any excess over the cap comes off the scroll area
// alone: rows of 0.5 in a frame of 0.7 leave 0.3 for scrolling and a frame of 0.5.
void couriers::place(double rows_height, double tallest_row) {
    ui.scroll->set_height(rows_height);
    ui.scroll->set_vsize_policy(engine::size_policy::fixed);
    const double full = ui.frame->preferred_size().y;
    double hf = full;
    if (full > max_frame_height) {
        ui.scroll->set_height(std::max(0.0, rows_height - (full - max_frame_height)));
        hf = max_frame_height;
    }
    const engine::vec2 pc = ui.character->preferred_size();
    // Picture and frame are centred as one block. A picture 0.2 high over a frame of 0.5 makes
    // 0.7, so the picture starts at 0.15 and the frame at 0.35.
    const double t = pc.y + hf;
    ui.character->set_origin((1 - pc.x) / 2, (1 - t) / 2);
    ui.character->set_size(pc.x, pc.y);
    ui.frame->set_origin(0, (1 - t) / 2 + pc.y);
    ui.frame->set_size(1, hf);

    // A small overflow gets no roll: with a tallest row of 0.1 the frame must want more than 0.55.
    // Eight rows roll for 0.15 seconds, four for 0.075.
    if (full > max_frame_height + tallest_row / 2) {
        set_relative_scroll(1.0);
        ui.scroll->set_scroll_enabled(false);
        anim::lerp<double>::params p;
        p.time = 0.15 * static_cast<double>(courier_wrappers.size()) / 8;
        p.from = 1.0;
        p.to = 0.0;
        // Bound weakly, since the list owns the animation that holds this callback.
        p.property = util::bind_weak(this, [](couriers& self, const double& v) { self.set_relative_scroll(v); });
        animation = anim::lerp<double>::create(std::move(p));
    }
}

void couriers::set_relative_scroll(double t) { ui.scroll->scroll_to({0, ui.scroll->overflow().y * t}); }

void couriers::back() { finalize(); }

void couriers::update(double dt) {
    const double now = velmora2::server_time();
    // A row's update may close the list (never today), so walk a copy.
    auto rows = courier_wrappers;
    for (auto& r : rows) r->update(now);
    ++frames_passed;
    if (!animation || frames_passed < 3) return;
    // The first two updates lay the list out on screen; the roll starts with the third.
    animation->update(dt);
    // Scrolling was turned off in place, and this is the only point that turns it on again.
    if (animation->finished()) {
        ui.scroll->set_scroll_enabled(true);
        animation = nullptr;
    }
}

// Rows go before the base clean-up, which calls the delegate's destroy handler and drops the
// native view. Leaving out the base call would skip that handler.
void couriers::destroy() {
    for (auto& r : courier_wrappers) r->destroy();
    core::view::destroy();
}

void couriers::on_row(row& r, bool as_hire) {
    if (as_hire) return hire();
    collect(r);
}

void couriers::hire() {
    // Closing can drop the last owner of the list, so the steps after it should not read its
    // members.
    finalize();
    // Below the crew's unlock level Hire leads where the footer's locked crew button does.
    if (auto player = velmora2::Player_GetInstance(); player && crew_locked_for(player->getLevel())) {
        show_crew_locked();
        return;
    }
    auto& frame = velmora2::window_frame();
    if (!frame.stack) {
        engine::logs().error("runners list: no window stack to push the crew screen on");
        return;
    }
    // Only the top window is compared, so a crew screen deeper in the stack does not prevent a new
    // one.
    if (frame.stack->top() && frame.stack->top()->tag() == crew_view_tag) return;
    frame.stack->push_window(core::view::builder<crew_view>().build());
}

// The new level is stored before anything is shown, so a repeated check at that level does
// nothing. A jump from 6 to 8 shows one screen, for 8, even if the list is already gone.
void couriers::levelup_check::check() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    const int level = player->getLevel();
    if (level <= level_) return;
    level_ = level;
    if (auto list = list_.lock(); list && list->valid()) list->finalize();
    show_levelup_screen(level);
}

// Must run before the collection adds respect, or the rise would already be part of the remembered
// level.
couriers::levelup_check couriers::check_levelup_routine(const std::shared_ptr<couriers>& list,
                                                        const velmora2::player& player) {
    return levelup_check(list, player.getLevel());
}

}  // namespace ui
