#pragma once
// `ui.widgets.inbox_messages_tab`: the Messages tab of the inbox (an `inbox_tab`,
// game/scripts/ui/widgets/inbox_tab.hpp): the players the user can talk to privately, one
// contact row each (game/scripts/ui/widgets/recent_contact_button.hpp), in three categories
// chosen from a bar of three buttons under the list:
//
//   CATEGORY_CONTACTED  0  "KEY_INBOX_NAVIGATION_CONTACTED"  the inbox store's contacts, the
//                          most recent last message first; players the profile database does
//                          not know and blocked players are left out
//   CATEGORY_FRIENDS    1  "KEY_INBOX_NAVIGATION_FRIENDS"    the Facebook friends who play, in
//                          the server's friends ranking's order (the user and blocked players
//                          left out), then the Facebook row (game/scripts/ui/widgets/
//                          facebook_row.hpp); without a Facebook login only the connect row,
//                          whose successful connect builds the list again
//   CATEGORY_BLOCKED    2  "KEY_INBOX_NAVIGATION_BLOCKED"    the blacklist's players the
//                          profile database knows, without messages
//
// The friends are loaded once per tab (the graph's "me/friends", then
// `velmora2.network.friends`, through velmora2::facebook_friends) with a busy item meanwhile;
// a reply that finds the tab closed or another category shown is dropped, and an empty ranking
// keeps nothing, so the next switch to Friends loads again. A failed graph request leaves the
// busy item until the list is built again.
//
// A tap on a row opens the private chat with that player over the tabs (back label
// "Messages"); popping it calls `refresh()`, which builds the shown category again.
//
// Live updates (the store's `conversation_updated`) while the inbox is open: in Contacted the
// player's row moves to the top (a new row at the top for a player now known) with the new
// message, count and time; in Friends only a row already listed takes the new message, in its
// place (the ranking's order stays); Blocked ignores them (an update never lists a player as
// blocked who is not).
//
// `valid` is true from creation and after each `activated()`, false after `on_close()`, which
// also stops listening to the store.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/category_bar.hpp"
#include "game/scripts/ui/widgets/facebook_row.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "game/scripts/ui/widgets/recent_contact_button.hpp"
#include "game/scripts/util/delegator.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/network/leaderboards.hpp"

namespace ui::widgets {

class inbox_messages_tab final : public inbox_tab, public std::enable_shared_from_this<inbox_messages_tab> {
public:
    static constexpr int CATEGORY_CONTACTED = 0;
    static constexpr int CATEGORY_FRIENDS = 1;
    static constexpr int CATEGORY_BLOCKED = 2;
    static constexpr int category_count = 3;
    static constexpr std::string_view bar_texture = "ui/top_hustler/tophustler_nav_bottom_bg:filtered";
    static constexpr std::string_view active_button_texture = category_active_texture;
    static constexpr std::string_view inactive_button_texture = category_inactive_texture;

    static std::shared_ptr<inbox_messages_tab> create(const std::shared_ptr<inbox_parent>& parent);

    engine::widget_ptr root() const override { return ui.root; }
    void activated() override { valid = true; }
    void refresh() override;
    void on_close() override;

    void set_active_category(int tag);
    void conversation_updated(std::int64_t player_id, const velmora2::inbox::inbox_contact& contact);
    // Takes every item out of the list.
    void clear();
    // Appends the busy item.
    void set_loading();
    // Opens the private chat with a player; nothing for one the database does not know.
    void open_chat(std::int64_t player_id);

    // The player ids of the rows now listed, top to bottom.
    std::vector<std::int64_t> listed() const;

    bool valid = true;
    std::optional<int> active_category;
    // The friends ranking's players, kept from the first load that listed any.
    std::vector<velmora2::ProfilePtr> friends;
    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::scroll_area> scroll;
        std::shared_ptr<engine::vertical_layout> messages_layout;
        std::shared_ptr<engine::frame> navigation_bar;
        std::array<std::shared_ptr<engine::text_button>, category_count> buttons;
        // The rows of the list now shown, by player id.
        std::map<std::int64_t, std::shared_ptr<recent_contact_button>> messages;
        std::shared_ptr<engine::widget> loading;  // the busy item, while it is listed
        std::optional<facebook_row> facebook;     // the Facebook row, while it is listed
    } ui;

private:
    void build();
    void build_category(int tag);
    void add_contacted();
    void add_friends(const std::vector<velmora2::ProfilePtr>& list);
    void add_blocked();
    void load_friends();
    void friends_arrived(const velmora2::friends_ranking& ranking);
    void append_facebook_row();
    // A row for a known profile with a numeric id (none otherwise), appended to the list.
    std::shared_ptr<recent_contact_button> add_row(const velmora2::ProfilePtr& profile);
    // Puts the row's widget first in the list.
    void move_to_top(const recent_contact_button& row);

    std::weak_ptr<inbox_parent> parent_;
    velmora2::inbox::inbox_delegate delegate_;
    util::delegate_registration listening_;
    std::vector<engine::scoped_connection> taps_;
};

}  // namespace ui::widgets
