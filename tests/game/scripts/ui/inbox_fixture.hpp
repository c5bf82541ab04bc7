#pragma once
// The fixture of the inbox and its chat pages: the dialog fixture's engine with the game
// databases, the text styles and the game's widget kinds, a native player (id 17, "Rook"), the
// device clock at noon of 2024-01-01 (UTC, the device's zone) and a chat logged in as that
// player through the recording connection, with the inbox store initialised, as the login's
// set-up leaves them. The test plays the chat server and the other players through `server`.
//
// `recording_parent` stands in for the inbox when a tab or a page is built alone: it keeps what
// was pushed and counts the pops.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/chat/chat_connection.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

class recording_parent final : public ui::widgets::inbox_parent {
public:
    struct push {
        std::shared_ptr<ui::widgets::inbox_submenu> menu;
        bool hide_nav_bar = false;
    };
    std::vector<push> pushed;
    int pops = 0;

    void push_submenu(std::shared_ptr<ui::widgets::inbox_submenu> menu, bool hide_nav_bar) override {
        pushed.push_back({std::move(menu), hide_nav_bar});
    }
    void pop_submenu() override { ++pops; }
    double header_height() const override { return 0.1; }
    engine::vec2 header_size() const override { return {1, 0.18}; }
};

class inbox_fixture : public dialog_fixture, protected native_session {
protected:
    static constexpr double noon_2024 = 19723 * 86400.0 + 12 * 3600;
    static constexpr const char* player_id = "17";
    static constexpr const char* room = "global@muc.chat.velmora";

    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        velmora2::native::register_widget_kinds();
        ui::load_text_styles();
        engine::device_clock().set(noon_2024);
        velmora2::player_state p;
        p.id = player_id;
        p.nickname = "Rook";
        p.level = 3;
        p.avatar_url = "https://files.example.com/avatars/rook.png";
        velmora2::native::receive_player_state(std::move(p));
        log_in_chat(player_id);
        parent = std::make_shared<recording_parent>();
    }

    // The login's set-up of the chat: the extensions, the connection as the player, the inbox.
    void log_in_chat(const std::string& uid) {
        auto& chat = social::jabber();
        for (auto name : {"xep_0082", "xep_0045", "archive"}) chat.load_ext(name);
        chat.connect("Rook", uid, "pw");
        server = &chat_logged_in();
        velmora2::inbox::init();
        engine::sounds().clear_record();
    }

    // A profile the database holds, as a first message with a profile element leaves one.
    static velmora2::ProfilePtr known(std::int64_t id, std::string nickname = "Marlo", int level = 4) {
        velmora2::profile_record r;
        r.id = std::to_string(id);
        r.nickname = std::move(nickname);
        r.level = level;
        r.avatar_url = "https://files.example.com/avatars/" + r.id + ".png";
        velmora2::ProfileDatabase().add(r);
        return velmora2::ProfileDatabase().get(std::to_string(id));
    }

    // A private message from a player, as the server delivers it.
    void receive(std::int64_t from, const std::string& text, std::optional<std::string> delay = std::nullopt) {
        server->receive(private_message(from, text, peer_profile{}, std::move(delay)));
    }

    // A message of the global room from the occupant `resource` ("41"), with a nickname element
    // when one is given, and a delay stamp for the room's history.
    void room_message(const std::string& resource, const std::string& text, std::optional<std::string> nick = std::nullopt,
                      std::optional<std::string> delay = std::nullopt, std::string from_room = room) {
        auto m = engine::stanza::element("message", {{"from", from_room + (resource.empty() ? "" : "/" + resource)},
                                                     {"to", std::string(player_id) + "@chat.velmora"},
                                                     {"type", "groupchat"}});
        if (nick)
            m.children.push_back(engine::stanza::element("nick", {{"xmlns", "http://jabber.org/protocol/nick"}},
                                                         {engine::stanza::text_node(*nick)}));
        m.children.push_back(engine::stanza::element("body", {}, {engine::stanza::text_node(text)}));
        if (delay) m.children.push_back(engine::stanza::element("delay", {{"xmlns", "urn:xmpp:delay"}, {"stamp", *delay}}));
        server->receive(m);
    }

    // The stanzas the game sent since `from` (an index of the connection's record).
    std::vector<engine::stanza> sent_since(std::size_t from) const {
        std::vector<engine::stanza> out;
        for (std::size_t i = from; i < server->sent().size(); ++i) out.push_back(server->sent()[i].content);
        return out;
    }
    std::size_t sent_count() const { return server->sent().size(); }

    std::vector<std::string> sounds() const { return engine::sounds().heard(); }

    // The texts of the labels named `id` below a widget, in tree order.
    static std::vector<std::string> texts(const engine::widget& w, std::string_view id) {
        std::vector<std::string> out;
        collect(w, id, out);
        return out;
    }
    static void collect(const engine::widget& w, std::string_view id, std::vector<std::string>& out) {
        if (auto l = dynamic_cast<const engine::text_label*>(&w); l && l->id() == id) out.push_back(l->text());
        for (const auto& c : w.children()) collect(*c, id, out);
    }
    // The number of widgets named `id` below a widget.
    static std::size_t count(const engine::widget& w, std::string_view id) {
        std::size_t n = w.id() == id ? 1 : 0;
        for (const auto& c : w.children()) n += count(*c, id);
        return n;
    }

    engine::recording_chat_connection* server = nullptr;
    std::shared_ptr<recording_parent> parent;
};

}  // namespace velmora_test
