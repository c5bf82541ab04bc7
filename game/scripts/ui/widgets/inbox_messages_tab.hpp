#pragma once
// `ui.widgets.inbox_messages_tab`: the Messages tab of the inbox (an `inbox_tab`,
// game/scripts/ui/widgets/inbox_tab.hpp), in its first form: one row per contact of the inbox
// store whose profile the profile database knows and who is not blocked, the most recent
// conversation first, each with the contact's name, the unread count and the last message (plain
// text). A tap on a row opens the private chat with that contact as a submenu over the tabs,
// with the back label "Messages"; popping it refreshes the list. The list follows the store's
// `conversation_updated` while the inbox is open. The Friends and Blocked lists and the
// Facebook row come with the messages screens, behind the same `create(parent)` and tab
// operations.
//
// `valid` is true from creation and after each `activated()`, false after `on_close()`, which
// also stops listening to the store.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "game/scripts/util/delegator.hpp"
#include "game/scripts/velmora2/inbox.hpp"

namespace ui::widgets {

class inbox_messages_tab final : public inbox_tab, public std::enable_shared_from_this<inbox_messages_tab> {
public:
    static constexpr std::string_view row_texture = "ui/messaging/bar_player_message:filtered";
    static constexpr std::string_view badge_texture = "ui/ico_notification";

    static std::shared_ptr<inbox_messages_tab> create(const std::shared_ptr<inbox_parent>& parent);

    engine::widget_ptr root() const override { return ui.root; }
    void activated() override { valid = true; }
    void refresh() override;
    void on_close() override;

    // Opens the private chat with a listed contact; nothing for one the database does not know.
    void open_chat(std::int64_t player_id);

    bool valid = true;
    // The rows now listed, by player id, in the list's order.
    std::vector<std::int64_t> listed;
    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::scroll_area> scroll;
        std::shared_ptr<engine::vertical_layout> messages_layout;
        std::map<std::int64_t, std::shared_ptr<engine::container_button>> messages;
    } ui;

private:
    void build();

    std::weak_ptr<inbox_parent> parent_;
    velmora2::inbox::inbox_delegate delegate_;
    util::delegate_registration listening_;
    std::vector<engine::scoped_connection> row_taps_;
};

}  // namespace ui::widgets
