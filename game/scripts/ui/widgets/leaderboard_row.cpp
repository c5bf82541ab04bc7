/*
 * Builds leaderboard rows and the pieces they share with other views: the user check, the level
 * line and the scaled avatar. A row is assembled from the inside out: the content line is filled
 * first, its preferred height then decides the row's height, and only after that are background,
 * pointer and content placed and the taps connected. The one state that outlives a call is the
 * place cell's width in a process-wide record, which the first row built from a profile sets and
 * later rows read. Whether the profile is the user's decides texture, pointer, arrow and tap
 * handling together.
 */
#include "game/scripts/ui/widgets/leaderboard_row.hpp"

#include <algorithm>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/deal_parts.hpp"
#include "native/db/databases.hpp"

namespace ui::widgets {

namespace {

// The place cell's width, fixed by the first row of the process.
struct place_cell_record {
    // Having no value, not being zero, marks the width as unset: a first row whose width comes out
    // as 0 fixes it at 0 for the rows after it.
    std::optional<double> width;
};

engine::vec2 texture_size(std::string_view texture) { return engine::widget_toolkit().texture(std::string(texture)).size; }

std::shared_ptr<engine::text_label> one_line(std::string id, std::string_view style, std::string text,
                                             engine::alignment_flags alignment) {
    auto l = parts::label(std::move(id), std::string(style), std::move(text));
    l->set_text_alignment(alignment);
    return l;
}

// Builds on one_line, always left aligned, and adds the ellipsis and the maximum size policy.
std::shared_ptr<engine::text_label> elided(std::string id, std::string_view style, std::string text) {
    auto l = one_line(std::move(id), style, std::move(text), engine::align::left | engine::align::vcenter);
    l->set_elide(true);
    l->set_hsize_policy(engine::size_policy::maximum);
    return l;
}

}  // namespace

// Without a player object the answer is false, so a row is then built as another player's, with an
// arrow and a tap handler.
bool is_user(const velmora2::Profile& profile) {
    auto user = velmora2::Player_GetInstance();
    return user && user->id() == profile.id();
}

// The badge shows the level id even when the database has no such level; the name label is still
// added, only with empty text, so callers can rely on all three members being set.
level_line level_line::create(const velmora2::Profile& profile, bool elide) {
    level_line l;
    l.root = std::make_shared<engine::widget>();
    l.root->set_id("level_line");
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing / 2);
    l.root->set_layout(row);
    l.badge = std::make_shared<engine::count_badge>();
    l.badge->set_id("level_badge");
    l.badge->set_texture(std::string(level_badge_texture));
    l.badge->set_text_style(text_styles().get("badge").build());
    const int level_id = profile.getLevel();
    l.badge->set_count(level_id);
    std::string name;
    if (auto level = velmora2::LevelsDatabase().get(level_id)) {
        name = velmora2::StringsDatabase().get(level->getNameKey());
    } else {
        engine::logs().error("can't find level " + std::to_string(level_id) + " description(player id=" + profile.id() + ")");
    }
    l.name = elide ? elided("level_name", "hint_grey_small", std::move(name))
                   : one_line("level_name", "hint_grey_small", std::move(name), engine::align::left | engine::align::vcenter);
    row->add_widget(l.badge);
    row->add_widget(l.name);
    return l;
}

std::shared_ptr<velmora2::native::avatar_widget> large_avatar(const velmora2::Profile& profile, double scale) {
    auto a = std::make_shared<velmora2::native::avatar_widget>();
    a->set_id("avatar");
    a->setAvatarSize(deal_parts::avatar_large_size * scale);
    a->setUrl(profile.getAvatarUrl());
    return a;
}

// Returns a copy and only reads the record, so asking before a row exists does not fix the width.
std::optional<double> leaderboard_row::place_cell_width() { return velmora2::process_record<place_cell_record>().width; }

engine::widget_ptr leaderboard_row::create(const velmora2::ProfilePtr& profile, std::int64_t place, std::int64_t score,
                                           double left_margin, player_chat_request on_chat) {
    auto root = std::make_shared<engine::widget>();
    root->set_id("leaderboard_row");
    // This return comes before the place cell's width is touched, so a missing profile cannot fix
    // it for later rows. The caller still gets a valid widget, of zero size.
    if (!profile) {
        engine::logs().error("leaderboard row: no profile; the row is left empty");
        root->set_size(0, 0);
        return root;
    }
    const auto& c = config();
    const bool own = is_user(*profile);
    const engine::vec2 pointer_picture = texture_size(row_pointer_texture);
    const double pointer_width = pointer_width_factor * pointer_picture.x;
    // A reference into the record, so that the assignment below lasts beyond this call.
    auto& cell = velmora2::process_record<place_cell_record>().width;
    // The margin is subtracted because the cell lies on the background, which itself starts at the
    // margin, while the pointer starts at the row's edge. With a picture 0.05 wide and a margin of
    // 0.02 the pointer is 0.09 wide and the cell 0.93 x 0.09 - 0.02 = 0.0637. A margin larger than
    // the pointer's share gives 0 instead of a negative width.
    if (!cell) cell = std::max(0.0, place_cell_factor * pointer_width - left_margin);

    // The content line.
    auto content = std::make_shared<engine::widget>();
    content->set_id("content");
    content->set_margins({c.hspacing, 0, c.hspacing, 0});
    auto line = std::make_shared<engine::horizontal_layout>();
    line->set_spacing(c.hspacing);
    content->set_layout(line);

    auto place_cell = std::make_shared<engine::widget>();
    place_cell->set_id("place_cell");
    place_cell->set_width(*cell);
    place_cell->set_hsize_policy(engine::size_policy::fixed);
    auto place_line = std::make_shared<engine::horizontal_layout>();
    place_cell->set_layout(place_line);
    auto place_label = one_line("place", "small_hl", std::to_string(place), engine::align::right | engine::align::vcenter);
    place_label->set_hsize_policy(engine::size_policy::minimum);
    place_line->add_widget(place_label);
    place_line->add_widget(parts::hspacer());
    line->add_widget(place_cell);

    auto avatar = large_avatar(*profile, avatar_scale);
    line->add_widget(avatar);

    auto column = std::make_shared<engine::widget>();
    column->set_id("player");
    column->set_hsize_policy(engine::size_policy::maximum);
    auto column_layout = std::make_shared<engine::vertical_layout>();
    column->set_layout(column_layout);
    column_layout->add_widget(elided("nickname", "normal_hl", profile->getNickname()));
    column_layout->add_widget(level_line::create(*profile, true).root);
    line->add_widget(column);

    auto score_label = one_line("score", "leaderboard_fame", format::digit(static_cast<double>(score)),
                                engine::align::right | engine::align::vcenter);
    score_label->set_hsize_policy(engine::size_policy::minimum);
    line->add_widget(score_label);
    line->add_widget(parts::icon("fame_icon", std::string(fame_list_icon)));
    if (own) {
        auto gap = std::make_shared<engine::widget>();
        gap->set_id("arrow_space");
        gap->set_size(texture_size(row_arrow_texture));
        line->add_widget(gap);
    } else {
        line->add_widget(parts::icon("arrow", std::string(row_arrow_texture)));
    }

    // Sizes and places.
    const double width = 1 - 2 * left_margin;
    // Measured only now, because the preferred size depends on the widgets added to the line
    // above.
    const double content_height = content->preferred_size().y;
    auto background = std::make_shared<engine::container_button>();
    background->set_id(own ? "own_row" : "row");
    background->set_texture(std::string(own ? row_own_texture : row_other_texture));
    // For example, content 0.10, background 0.12 and pointer 0.14 high give 0.14 on the user's
    // row, where the content then starts at (0.14 - 0.10) / 2 = 0.02, and 0.12 on another
    // player's.
    double height = std::max(content_height, background->preferred_size().y);
    if (own) height = std::max(height, pointer_picture.y);
    background->set_origin(left_margin, 0);
    background->set_size(width, height);
    root->add_child(background);
    // The pointer and the content lie on the background, so that a tap anywhere on the row
    // reaches the background's button; the pointer stands at the row's own left edge.
    if (own) {
        auto pointer = parts::icon("pointer", std::string(row_pointer_texture));
        // The origin is relative to the background, so the negative margin cancels the
        // background's own offset. The pointer is added before the content to be drawn beneath it.
        pointer->set_origin(-left_margin, 0);
        pointer->set_size(pointer_width, pointer_picture.y);
        background->add_child(pointer);
    }
    content->set_origin(0, (height - content_height) / 2);
    content->set_size(width, content_height);
    background->add_child(content);
    root->set_size(width, height);
    root->set_hsize_policy(engine::size_policy::fixed);
    root->set_vsize_policy(engine::size_policy::fixed);

    if (!own) {
        // Captures a copy of the id instead of the profile, so the handler does not depend on the
        // profile's lifetime. The request may be empty, in which case a tap does nothing.
        auto ask = [id = profile->id(), on_chat = std::move(on_chat)](engine::button&) {
            if (on_chat) on_chat(id);
        };
        // Both signals get their own copy of the handler, so it must not be moved into the first
        // connection. The root keeps the connections, as it is the one widget handed to the
        // caller.
        root->keep(background->clicked.connect_scoped(ask));
        root->keep(avatar->clicked.connect_scoped(ask));
    }
    return root;
}

}  // namespace ui::widgets
