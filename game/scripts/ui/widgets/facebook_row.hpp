#pragma once
// `build_facebook_row`: the Facebook row that closes the leaderboards' lists and the inbox's
// friends list. It either invites the player's Facebook friends or connects the game to
// Facebook, chosen when it is built (a list built again builds it again):
//
//   `velmora2.social_ids` logged in   hint "TOP_HUSTLERS_INVITE_FRIENDS", button
//                                     "TOP_HUSTLERS_FACEBOOK_INVITE"; a tap opens Facebook's
//                                     request dialog "apprequests" with the parameter `message`
//                                     = the text of "KEY_FB_SHARING_APP_NAME" (its outcome is
//                                     ignored)
//   not logged in                     hint "TOP_HUSTLERS_CONNECT_WITH_FACEBOOK", button
//                                     "TOP_HUSTLERS_FACEBOOK_CONNECT"; a tap logs in to Facebook
//                                     (`social_ids().login("FACEBOOK", ...)`): on success
//                                     `login_function()` runs, on failure (refused, Facebook not
//                                     on the device) nothing more happens
//
// Looks: a frame "ui/top_hustler/frame_tophustler:filtered" `h_margin` from the left edge,
// 1 - 2 x `h_margin` wide, as high as its content plus `extra_height`; inside, centred one above
// the other, the hint (`normal_hl`, centred, 0.8 of the frame's width, wrapped over as many
// lines as it needs) and the Facebook share-style button 0.6 of the width
// (`velmora2.facebook_sharing.create_button`, no reward).
//
// `widget` is a fixed-size widget of the frame's size, the item a list appends; `frame` is the
// frame itself, for a caller that gives it another height (`set_height` sets both).
//
// The owner of the row passes a `login_function` bound to itself weakly (`util::bind_weak`):
// the login may end after the owner has gone.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/widgets/widgets.hpp"

namespace ui::widgets {

inline constexpr std::string_view facebook_row_frame_texture = "ui/top_hustler/frame_tophustler:filtered";
inline constexpr std::string_view facebook_request_dialog = "apprequests";

struct facebook_row {
    static constexpr double extra_height = 0.06;
    static constexpr double hint_width = 0.8;
    static constexpr double button_width = 0.6;

    std::shared_ptr<engine::widget> widget;
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::text_label> hint;
    std::shared_ptr<engine::container_button> button;
    bool invites = false;  // the invite form (else the connect form)

    // Gives the frame, and the widget with it, another height.
    void set_height(double height) const;
};

facebook_row build_facebook_row(double h_margin, std::function<void()> login_function);

}  // namespace ui::widgets
