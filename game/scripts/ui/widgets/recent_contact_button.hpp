#pragma once
// `ui.widgets.recent_contact_button`: one row of the inbox's contact lists. Left to right: the
// player's avatar, a column of the nickname (`dealer_nickname`) over a line of the unread count
// badge ("ui/ico_notification", `badge`) and the last message (`message_short`, one line, cut
// at its end), the time passed since that message (`hint_grey_small`, right aligned, never
// wrapped) and the status picture "ui/messaging/ico_offline_inbox:filtered" (the same on every
// row). The row is a button "ui/messaging/bar_player_message:filtered"; a tap calls the
// handler given at creation with the row.
//
// Until `set_message` the row shows no last message, no time and no badge (a blocked player,
// a friend without a conversation). `set_message(text, time, pending)`: time in seconds since
// 1970 (UTC) as the contact's stamp reads; the badge shows `pending` and hides at 0; the time
// label shows `ui.format.time_passed` from the device clock now. The nickname and the message
// are other players' texts: plain labels, never mark-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "native/core/player.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui::widgets {

class recent_contact_button {
public:
    static constexpr std::string_view row_texture = "ui/messaging/bar_player_message:filtered";
    static constexpr std::string_view badge_texture = "ui/ico_notification";
    static constexpr std::string_view status_texture = "ui/messaging/ico_offline_inbox:filtered";
    // The badge shows at most this many.
    static constexpr std::int64_t max_count = 9999;

    using handler = std::function<void(recent_contact_button&)>;

    // `profile` must hold a profile whose id is a player id (a decimal number).
    static std::shared_ptr<recent_contact_button> create(const velmora2::ProfilePtr& profile, handler on_tap);

    void set_message(const std::string& text, double time, std::int64_t pending);

    std::int64_t player_id = 0;
    struct ui_record {
        std::shared_ptr<engine::container_button> root;
        std::shared_ptr<velmora2::native::avatar_widget> avatar;
        std::shared_ptr<engine::text_label> nickname;
        std::shared_ptr<engine::count_badge> message_counter;
        std::shared_ptr<engine::text_label> short_message;
        std::shared_ptr<engine::text_label> when;
        std::shared_ptr<engine::picture> status;
    } ui;

private:
    engine::scoped_connection tap_;
};

}  // namespace ui::widgets
