/*
 * Assembles two kinds of dialog with a character and animates the entrance. The build functions
 * create the widget tree and a column that the caller extends; place then measures the finished
 * frame and positions it with the character, so it has to come after the last row. character_entry
 * in turn reads the height that character_dialog::place set, hides the buttons and returns a tween
 * that the caller must update. The tween holds widgets and owner weakly and so keeps none of them
 * alive.
 */
#include "game/scripts/ui/modal/character_dialog.hpp"

#include <algorithm>
#include <utility>

#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

namespace {

constexpr double bottom_gap = 0.05;

using weak_widgets = std::vector<std::weak_ptr<engine::widget>>;

// One tween scales the whole group, so the buttons stay in step; a button destroyed meanwhile is
// skipped. The finish routine is added only if one is given.
anim::tween_ptr scale_buttons(const weak_widgets& buttons, double from, double to, double time,
                              anim::finish_routine then = nullptr) {
    anim::lerp<double>::params p;
    p.time = time;
    p.from = from;
    p.to = to;
    p.property = [buttons](const double& s) {
        for (const auto& weak : buttons)
            if (auto b = weak.lock()) b->set_scale(s);
    };
    if (then) p.on_finished.push_back(std::move(then));
    return anim::lerp<double>::create(std::move(p));
}

}  // namespace

character_dialog build_character_dialog(std::string character, std::string icon, std::string backlight,
                                        std::string title) {
    character_dialog d;
    d.root = std::make_shared<engine::widget>();
    d.root->set_origin(0, 0);
    d.root->set_size(1, 1);

    d.backdrop = std::make_shared<engine::widget>();
    d.backdrop->set_origin(0, 0);
    d.backdrop->set_size(1, 1);
    d.root->add_child(d.backdrop);

    d.clip = std::make_shared<engine::clip_area>();
    d.clip->set_id("character_clip");
    d.root->add_child(d.clip);
    d.character = std::make_shared<engine::picture>();
    d.character->set_id("character");
    d.character->set_texture(std::move(character));
    d.character->set_mode(engine::picture_mode::stretch);
    d.clip->add_child(d.character);

    d.frame = build_wide_frame();
    d.frame->set_width(1);
    d.column = build_dialog_column();
    d.frame->set_layout(d.column);
    d.root->add_child(d.frame);

    dialog_title_look look;
    look.icon = std::move(icon);
    look.backlight = std::move(backlight);
    look.title = std::move(title);
    auto title_row = build_dialog_title_row(look);
    d.icon = title_row.icon;
    d.title = title_row.title;
    d.column->add_layout(title_row.row);
    d.column->add_widget(parts::separator("separator"));
    return d;
}

void character_dialog::place() {
    // Drops the height set by an earlier call, so that the frame is measured by its contents
    // again.
    frame->clear_height();
    const double hf = frame->preferred_size().y;
    frame->set_origin(0, 1 - hf - bottom_gap);
    frame->set_size(1, hf);

    const engine::vec2 pc = character->preferred_size();
    // Never above the top of the screen; the aspect is kept.
    const double h = std::max(0.0, std::min(1 - hf - bottom_gap, pc.y));
    // Scales the width with the height; a picture without height gets width 0 and no division by
    // zero.
    const double w = pc.y > 0 ? pc.x * h / pc.y : 0;
    // Centres the clip area and rests its lower edge on the frame. With a frame height of 0.45 and
    // a picture of 0.4 by 0.8, the frame starts at 0.5, h is 0.5, w is 0.25, and the clip area
    // starts at (0.375, 0).
    clip->set_origin((1 - w) / 2, 1 - h - hf - bottom_gap);
    clip->set_size(w, h);
    character->set_origin(0, 0);
    character->set_size(w, h);
}

// Unlike the other dialog this one hangs the character straight under the root, without a clip
// area, and asks for a close button, which the caller has to connect.
speech_dialog build_speech_dialog(const speech_dialog_look& look) {
    speech_dialog d;
    d.root = std::make_shared<engine::widget>();
    d.root->set_origin(0, 0);
    d.root->set_size(1, 1);

    d.backdrop = std::make_shared<engine::widget>();
    d.backdrop->set_id("backdrop");
    d.backdrop->set_origin(0, 0);
    d.backdrop->set_size(1, 1);
    d.root->add_child(d.backdrop);

    d.character = std::make_shared<engine::picture>();
    d.character->set_id("character");
    // The picture exists even without a texture, because place dereferences it; it is merely
    // hidden.
    if (look.character)
        d.character->set_texture(*look.character);
    else
        d.character->hide();
    d.root->add_child(d.character);

    d.frame = build_wide_frame();
    d.frame->set_width(1);
    d.column = build_dialog_column();
    d.frame->set_layout(d.column);
    d.root->add_child(d.frame);

    dialog_title_look title;
    title.icon = look.icon;
    title.backlight = look.backlight;
    title.title = look.title;
    title.style = look.title_style;
    title.overline = look.overline;
    title.overline_style = look.overline_style;
    title.close_button = true;
    auto row = build_dialog_title_row(title);
    d.icon = row.icon;
    d.title = row.title;
    d.overline = row.overline;
    d.close_button = row.close_button;
    d.column->add_layout(row.row);
    d.column->add_widget(parts::separator("separator"));

    d.speech_box = parts::text_box("speech_box");
    d.speaker = parts::label("speaker", "modal_character_name", look.speaker);
    d.speech_box->layout()->add_widget(d.speaker);
    d.speech = std::make_shared<engine::rich_text_label>();
    d.speech->set_id("speech");
    d.speech->set_text_style(text_styles().get("tutorial_text").build());
    d.speech->set_text(look.speech);
    const engine::edges fm = d.frame->margins();
    const engine::edges bm = d.speech_box->margins();
    const double most = 1 - fm.left - fm.right - bm.left - bm.right;
    if (d.speech->preferred_size().x > most) d.speech->set_width(most);
    d.speech_box->layout()->add_widget(d.speech);
    d.column->add_widget(d.speech_box);
    return d;
}

void speech_dialog::place() {
    frame->clear_height();
    place_centred(*character, *frame);
}

anim::tween_ptr character_entry(std::weak_ptr<core::view> owner, std::shared_ptr<engine::picture> character,
                                std::vector<engine::widget_ptr> buttons) {
    weak_widgets weak_buttons;
    for (const auto& b : buttons) {
        b->hide();
        b->set_pivot({0.5, 0.5});
        weak_buttons.push_back(b);
    }
    // The placed height counts; the preferred size serves only a picture without a requested one.
    // A height of 0.5 gives a start offset of 0.05.
    const double height = character->requested_height().value_or(character->preferred_size().y);
    const double start = character_slide_offset * height;
    character->set_offset({0, start});
    std::weak_ptr<engine::picture> weak_character = character;

    anim::lerp<double>::params slide;
    slide.time = character_slide_time;
    slide.from = start;
    slide.to = 0.0;
    slide.property = [weak_character](const double& y) {
        if (auto c = weak_character.lock()) c->set_offset({0, y});
    };
    slide.on_finished.push_back([weak_buttons](anim::tween&) {
        for (const auto& weak : weak_buttons) {
            if (auto b = weak.lock()) {
                // The scale is set before the button is shown; otherwise it could appear at full
                // size until the next step runs.
                b->set_scale(button_pop_small);
                b->show();
            }
        }
    });
    // The steps take 0.7, 0.1 and 0.2 s, so input comes on after 1.0 s of updates. Enabling
    // belongs to the last step: a dialog that stops updating the entry earlier stays disabled.
    return anim::sequence::create({{
        anim::lerp<double>::create(std::move(slide)),
        scale_buttons(weak_buttons, button_pop_small, button_pop_large, 0.1),
        scale_buttons(weak_buttons, button_pop_large, 1.0, 0.2,
                      [owner](anim::tween&) {
                          if (auto v = owner.lock()) v->enable();
                      }),
    }});
}

}  // namespace ui
