#pragma once
// Dealer buttons and the lists made of them.
//
// - `ui::widgets::dealer::create(id)`: a container button tagged with the profile id (texture
//   "ui/btn_dealer_long:filtered") with the dealer's avatar and nickname; nothing when the
//   profile database does not know the id. The button itself does nothing on a tap: the list
//   that holds it decides.
// - `ui::widgets::dealer_details::create(id, on_chat)`: the nickname above the level line (level
//   badge and the rank's name) and an arrow, in the same long button, with a spacer of one
//   vertical unit under it; at least 0.4 of the screen wide. A tap asks its owner for the private
//   chat with the dealer (`on_chat(id)`) when `can_open_chat` allows it, and does nothing for a
//   dealer the game runs.
// - `ui::widgets::dealers_list()`: a new, empty vertical scroll area spacing its items by half
//   the vertical unit (the module "ui/widgets/dealers_list").
// - `ui::dealer_stack`: a view of dealer buttons (one per known id) framed by
//   "ui/window_dealer_stack"; a tap on any of them, and Back, finalize it. No result.
// - `ui::dealer_list_wrapper::create(list, close_handler, on_chat)`: a frame
//   ("ui/window_dealer_stack:filtered") around a scroll area of dealer buttons, growing with them
//   up to half the screen's height and scrolling beyond it; a tap asks for the chat with that
//   dealer (under the same check) and then calls `close_handler()`.
//
// The widgets open no screen themselves: the owner answers a chat request, as a screen with
// its navigator's `open_chat`.
//
// Nicknames are other players' text: they reach labels only as plain text, never as mark-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/widgets/button.hpp"
#include "engine/widgets/frame.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/scroll_area.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "native/db/trade.hpp"

namespace ui::widgets {

inline constexpr const char* dealer_button_texture = "ui/btn_dealer_long:filtered";

// The check every chat opener makes: the profile database knows the id, the holder is not
// empty, and the profile is a real player.
bool can_open_chat(std::int64_t profile_id);
// What a dealer widget asks its owner for: the private chat with the profile.
using chat_request = std::function<void(std::int64_t profile_id)>;
// Asks for the private chat when the check allows it; answers whether it asked.
bool request_chat(std::int64_t profile_id, const chat_request& on_chat);

struct dealer {
    // The dealer's button, or null for an unknown id.
    static std::shared_ptr<engine::container_button> create(std::int64_t id);
};

struct dealer_details {
    static constexpr double min_width = 0.4;
    struct parts {
        std::shared_ptr<engine::widget> root;  // the button and the spacer under it
        std::shared_ptr<engine::container_button> button;
        std::shared_ptr<engine::text_label> nickname;
        std::shared_ptr<engine::count_badge> level_badge;
        std::shared_ptr<engine::text_label> level_name;
    };
    static parts create(std::int64_t id, chat_request on_chat);
};

std::shared_ptr<engine::scroll_area> dealers_list();

}  // namespace ui::widgets

namespace ui {

class dealer_stack : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.dealer_stack";

    static std::shared_ptr<dealer_stack> create(const std::vector<std::int64_t>& dealers);
    engine::widget_ptr build_ui(std::vector<std::int64_t> dealers);
    void back() override;

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::scroll_area> scroll;
        std::vector<std::shared_ptr<engine::container_button>> dealers;
    } ui;
};

class dealer_list_wrapper {
public:
    static constexpr double max_height = 0.5;

    static std::shared_ptr<dealer_list_wrapper> create(const std::vector<std::int64_t>& list,
                                                       std::function<void()> close_handler,
                                                       widgets::chat_request on_chat);
    void update(double dt);

    struct ui_record {
        std::shared_ptr<engine::frame> widget;
        std::shared_ptr<engine::scroll_area> scroll;
        std::vector<std::shared_ptr<engine::container_button>> dealers;
    } ui;

private:
    std::function<void()> close_handler_;
    widgets::chat_request on_chat_;
    std::vector<engine::scoped_connection> clicks_;
};

}  // namespace ui
