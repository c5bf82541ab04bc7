/*
 * Turns profile ids into buttons, looked up in the profile database, and puts them into two kinds
 * of list. Both lists start from the same empty scroll area and share fill, which drops unknown
 * ids. They differ in what a tap does: the view finalizes itself, while the wrapper asks for a
 * chat and then calls its close handler. Chat requests, from the wrapper or from a details button,
 * go through request_chat, which checks the profile at the moment of the tap, not when the button
 * is built.
 */
#include "game/scripts/ui/widgets/dealer.hpp"

#include <algorithm>
#include <string>

#include "engine/widgets/layout.hpp"
#include "engine/widgets/picture.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/deal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui::widgets {

bool can_open_chat(std::int64_t profile_id) {
    // The database is keyed by text, so the id goes in as its decimal digits: 42 becomes "42".
    auto profile = velmora2::ProfileDatabase().get(std::to_string(profile_id));
    return profile.get() != nullptr && profile->isPlayer();
}

bool request_chat(std::int64_t profile_id, const chat_request& on_chat) {
    if (!can_open_chat(profile_id)) return false;
    // An empty on_chat is skipped, and the answer is still true, because it reports the outcome of
    // the check.
    if (on_chat) on_chat(profile_id);
    return true;
}

std::shared_ptr<engine::container_button> dealer::create(std::int64_t id) {
    auto profile = velmora2::ProfileDatabase().get(std::to_string(id));
    if (!profile) return nullptr;
    auto b = std::make_shared<engine::container_button>();
    b->set_id("dealer");
    b->set_tag(static_cast<int>(id));
    b->set_texture(dealer_button_texture);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    b->set_layout(row);
    row->add_widget(deal_parts::avatar(profile));
    row->add_widget(deal_parts::label("nickname", profile->getNickname(), "dealer_nickname_hl"));
    return b;
}

// Unlike dealer::create, an unknown id still gives a complete set of parts, with an empty nickname
// and level 0, so the caller can use every pointer without a check.
dealer_details::parts dealer_details::create(std::int64_t id, chat_request on_chat) {
    parts p;
    auto profile = velmora2::ProfileDatabase().get(std::to_string(id));
    p.root = std::make_shared<engine::widget>();
    p.root->set_id("dealer_details");
    auto column = std::make_shared<engine::vertical_layout>();
    p.root->set_layout(column);
    p.button = std::make_shared<engine::container_button>();
    p.button->set_id("dealer_details_button");
    p.button->set_tag(static_cast<int>(id));
    p.button->set_texture(dealer_button_texture);
    p.button->set_width(min_width);
    p.button->set_hsize_policy(engine::size_policy::minimum);
    auto row = std::make_shared<engine::horizontal_layout>();
    p.button->set_layout(row);

    auto info = std::make_shared<engine::widget>();
    info->set_layout(std::make_shared<engine::vertical_layout>());
    p.nickname = deal_parts::label("nickname", profile ? profile->getNickname() : std::string(), "dealer_nickname_hl");
    info->layout()->add_widget(p.nickname);
    auto level_line = std::make_shared<engine::widget>();
    level_line->set_layout(std::make_shared<engine::horizontal_layout>());
    p.level_badge = std::make_shared<engine::count_badge>();
    p.level_badge->set_id("level_badge");
    p.level_badge->set_texture("ui/ico_level:filtered");
    p.level_badge->set_text_style(text_styles().get("badge").build());
    int level = profile ? profile->getLevel() : 0;
    p.level_badge->set_count(level);
    auto rank = velmora2::LevelsDatabase().get(level);
    p.level_name = deal_parts::label(
        "level_name", rank ? velmora2::StringsDatabase().get(rank->getNameKey()) : std::string(), "small_hl");
    level_line->layout()->add_widget(p.level_badge);
    level_line->layout()->add_widget(p.level_name);
    info->layout()->add_widget(level_line);
    row->add_widget(info);
    row->add_widget(std::make_shared<engine::widget>());
    row->add_widget(deal_parts::picture("arrow", "ui/arrow_action_blue:filtered"));
    column->add_widget(p.button);
    auto spacer = std::make_shared<engine::widget>();
    spacer->set_height(config().vspacing);
    column->add_widget(spacer);
    // The connection is handed to the root, so the root has to be kept for the button to answer.
    // The handler captures only the id and on_chat by value, so it does not itself hold any of the
    // widgets.
    p.root->keep(p.button->clicked.connect_scoped(
        [id, on_chat = std::move(on_chat)](engine::button&) { request_chat(id, on_chat); }));
    return p;
}

std::shared_ptr<engine::scroll_area> dealers_list() {
    auto area = std::make_shared<engine::scroll_area>();
    area->set_id("dealers_list");
    area->set_scroll_type(engine::scroll_type::vertical);
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(config().vspacing / 2);
    area->set_layout(column);
    return area;
}

}  // namespace ui::widgets

namespace ui {

namespace {

// Makes the buttons in the order of ids and adds them to the area. The result can be shorter than
// ids, so positions in the two need not match: for 5, 7, 9 with 7 unknown, index 1 holds the
// button of 9. A repeated id gets a button each time.
std::vector<std::shared_ptr<engine::container_button>> fill(engine::scroll_area& area,
                                                             const std::vector<std::int64_t>& ids) {
    std::vector<std::shared_ptr<engine::container_button>> out;
    for (auto id : ids) {
        auto b = widgets::dealer::create(id);
        if (!b) continue;
        // The layout gets its copy of the pointer first, because the move on the next line leaves
        // b empty.
        area.layout()->add_widget(b);
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace

std::shared_ptr<dealer_stack> dealer_stack::create(const std::vector<std::int64_t>& dealers) {
    return core::view::builder<dealer_stack>().build(dealers);
}

engine::widget_ptr dealer_stack::build_ui(std::vector<std::int64_t> dealers) {
    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("dealer_stack");
    ui.frame->set_texture("ui/window_dealer_stack");
    ui.frame->set_layout(std::make_shared<engine::vertical_layout>());
    ui.scroll = widgets::dealers_list();
    ui.frame->layout()->add_widget(ui.scroll);
    ui.dealers = fill(*ui.scroll, dealers);
    // shared_from_this needs a view that a shared_ptr already owns, so this cannot run from a
    // constructor. The view keeps the connections itself; a strong pointer in their handlers would
    // make it own itself and never be freed.
    std::weak_ptr<dealer_stack> weak = std::static_pointer_cast<dealer_stack>(shared_from_this());
    for (auto& b : ui.dealers)
        keep(b->clicked.connect_scoped(util::bind_weak(weak, [](dealer_stack& self, engine::button&) { self.finalize(); })));
    return ui.frame;
}

void dealer_stack::back() {
    // A Back that reaches a view which is no longer valid is ignored, so it does not finalize it
    // again.
    if (valid()) finalize();
}

std::shared_ptr<dealer_list_wrapper> dealer_list_wrapper::create(const std::vector<std::int64_t>& list,
                                                                 std::function<void()> close_handler,
                                                                 widgets::chat_request on_chat) {
    auto w = std::make_shared<dealer_list_wrapper>();
    w->close_handler_ = std::move(close_handler);
    w->on_chat_ = std::move(on_chat);
    w->ui.widget = std::make_shared<engine::frame>();
    w->ui.widget->set_id("dealer_list");
    w->ui.widget->set_texture("ui/window_dealer_stack:filtered");
    w->ui.widget->set_layout(std::make_shared<engine::vertical_layout>());
    w->ui.scroll = widgets::dealers_list();
    w->ui.widget->layout()->add_widget(w->ui.scroll);
    // The buttons go in before the height is measured below, as the preferred height of an empty
    // list would say nothing about them.
    w->ui.dealers = fill(*w->ui.scroll, list);
    // The frame grows with its buttons up to half the screen, then the list scrolls.
    double content = w->ui.scroll->preferred_size().y;
    // The margins count towards the limit. With 0.02 at the top and at the bottom, content of 0.3
    // gives a scroll area of 0.3 in a frame of 0.34, while content of 0.7 gives 0.46 in a frame of
    // 0.5. Either way the frame is the scroll area plus its margins.
    auto m = w->ui.widget->margins();
    w->ui.scroll->set_height(std::min(content, max_height - m.top - m.bottom));
    w->ui.widget->set_height(std::min(content + m.top + m.bottom, max_height));
    // The connections live in clicks_, so the owner has to hold the wrapper and not just its frame
    // for taps to work. The handlers hold it weakly, or the wrapper would keep itself alive.
    std::weak_ptr<dealer_list_wrapper> weak = w;
    for (auto& b : w->ui.dealers)
        w->clicks_.push_back(b->clicked.connect_scoped(util::bind_weak(weak, [](dealer_list_wrapper& self, engine::button& clicked) {
            // The dealer is read from the tag of the button tapped, so one handler form serves the
            // whole list. The answer is not looked at: the close handler runs even when the check
            // refuses the chat.
            widgets::request_chat(clicked.tag(), self.on_chat_);
            if (self.close_handler_) self.close_handler_();
        })));
    return w;
}

// Nothing changes with time: the buttons and both heights are settled in create.
void dealer_list_wrapper::update(double) {}

}  // namespace ui
