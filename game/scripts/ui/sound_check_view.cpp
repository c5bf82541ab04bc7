/*
 * Builds a test window whose controls are made from numbered sound names and holds the preloaded
 * sounds while the window lives. Building loads the sounds and raises `loaded_`, then fills a
 * single column from the top down; `destroy` reads that flag to decide whether there is anything
 * to unload. A control's id and sound path come from the same number, so the two cannot drift
 * apart.
 */
#include "game/scripts/ui/sound_check_view.hpp"

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/screen_parts.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

namespace {

constexpr std::string_view button_texture = "ui/btn_lower_normal:filtered";
constexpr std::string_view reel_texture = "ui/reel:filtered";

using screen_parts::numbered;

}  // namespace

engine::widget_ptr sound_check_view::build_ui() {
    for (auto id : preloaded_sounds) engine::sounds().load(id);
    loaded_ = true;

    const auto& cfg = config();
    auto root = std::make_shared<engine::picture>();
    root->set_id("root");
    root->set_texture("ui/card_bg");
    root->set_origin(0, 0);
    root->set_size(1, 1);

    // The contents begin under the status panel and take what is left of the height: with a top of
    // 0.1 they get 0.9.
    const double top = status_panel_height();
    auto contents = std::make_shared<engine::widget>();
    contents->set_id("contents");
    contents->set_origin(0, top);
    contents->set_size(1, 1 - top);
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    contents->set_layout(column);
    root->add_child(contents);

    // Adds a row of two buttons: `button_row(3)` makes UI_Click_03 and UI_Click_04. Rows must be
    // added in rising order, since that puts button n at index n - 1 of `ui.buttons`.
    auto button_row = [&](int first) {
        auto row = std::make_shared<engine::horizontal_layout>();
        row->set_spacing(cfg.hspacing);
        for (int n = first; n < first + 2; ++n) {
            auto b = std::make_shared<engine::text_button>();
            b->set_id(numbered("UI_Click_%02d", n));
            b->set_text(numbered("UI_Click_%02d", n));
            b->set_texture(std::string(button_texture));
            b->set_text_style(text_styles().get("button_regular").build());
            b->set_click_sound(numbered("ui/UI_Click_%02d.wav", n));
            ui.buttons.push_back(b);
            row->add_widget(b);
        }
        column->add_layout(row);
    };
    auto label = [&](std::string text) {
        auto l = std::make_shared<engine::text_label>();
        l->set_text_style(text_styles().get("button_regular").build());
        l->set_text(std::move(text));
        column->add_widget(l);
    };
    // Four reels to a row, so `reel_row(5)` makes numbers 5 to 8 at indexes 4 to 7 of `ui.reels`.
    auto reel_row = [&](int first) {
        auto row = std::make_shared<engine::horizontal_layout>();
        row->set_spacing(cfg.hspacing);
        for (int n = first; n < first + 4; ++n) {
            auto r = std::make_shared<engine::scroll_reel>();
            r->set_id(numbered("SFX_Scroll_%02d", n));
            r->set_text_style(text_styles().get("reel").build());
            r->set_texture(std::string(reel_texture));
            r->set_looping(true);
            r->set_scroll_sound(numbered("ui/SFX_Scroll_%02d.wav", n));
            ui.reels.push_back(r);
            row->add_widget(r);
        }
        // The empty expanding widget takes the row's spare width, which the reels would otherwise
        // have to share.
        auto fill = std::make_shared<engine::widget>();
        fill->set_hsize_policy(engine::size_policy::expanding);
        row->add_widget(fill);
        column->add_layout(row);
    };

    button_row(1);
    button_row(3);
    label("SFX_Scroll_[01-04]");
    reel_row(1);
    label("SFX_Scroll_[05-08]");
    reel_row(5);
    return root;
}

void sound_check_view::destroy() {
    // The flag is lowered after unloading, so a second `destroy`, or one on a window that was not
    // built, unloads nothing.
    if (loaded_) {
        for (auto id : preloaded_sounds) engine::sounds().unload(id);
        loaded_ = false;
    }
    core::window::destroy();
}

}  // namespace ui
