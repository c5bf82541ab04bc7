/*
 * Offers a settings screen for debug builds, where buttons and one text field change stored
 * settings, the server address and game progress. build_ui creates the groups and connects each
 * control to a method of the view; outside debug builds it creates only a notice. Changes that
 * matter after a restart are written to the settings and flushed at once. New server addresses,
 * typed or default, pass through apply_server_address, which validates them before touching the
 * network state. Network calls show an event view whose ticket closes it on completion.
 */
#include "game/scripts/ui/dev_view.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/build_info.hpp"
#include "engine/core/log.hpp"
#include "engine/device/text_prompt.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/network/account.hpp"
#include "native/network/dev_requests.hpp"
#include "native/network/network.hpp"
#include "native/network/share_reward.hpp"

namespace ui {

namespace {

constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
constexpr std::string_view change_sound = "ui/SFX_Runner_Complete.wav";
constexpr std::string_view confirm_text = "Are you sure you want to start a new game?";
constexpr std::string_view restart_text = "In order to apply changes the game should be restarted.";
// Indexed by button tag minus one, so the order here has to match tags 1 to 3 given to the
// tutorial buttons in build_ui.
constexpr const char* tutorial_names[] = {"initial", "passive_trading", "crew"};

engine::text_style_ptr style(std::string_view name) { return text_styles().get(name).build(); }

std::shared_ptr<engine::text_label> line(std::string text, std::string_view text_style = "small") {
    auto l = std::make_shared<engine::text_label>();
    l->set_text_style(style(text_style));
    l->set_text(std::move(text));
    return l;
}

// %g drops trailing zeros and keeps six significant digits, so 1.0 gives "1" and 2.5 gives "2.5".
// The text is in a form that tile_scale_edited can parse again.
std::string scale_text(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Accepts ASCII letters, digits, dot and hyphen. Since '@' is absent, an address with a user name
// before the host is refused.
bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Shows a message box with OK and closes it when it finishes.
void show_notice(std::string text) {
    auto box = information_view::create(std::move(text), {message_box_button::BUTTON_OK});
    core::show_dialog(box);
}

}  // namespace

// Checks the form of an address without contacting it. The scheme is removed, the rest is split
// into authority and tail, and the authority into host and optional port; each piece is then
// checked separately. After the scheme, "host:8080/x" gives host "host", port "8080" and tail
// "/x".
bool well_formed_server_url(std::string_view url) {
    std::string_view rest;
    if (starts_with_nocase(url, "https://"))
        rest = url.substr(8);
    else if (starts_with_nocase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // The authority ends at the first slash, question mark or hash. With none of them end is npos,
    // and substr then takes the whole remainder.
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    // Refuses control characters, space and DEL. The cast matters where char is signed: without it
    // bytes from 0x80 upward would be negative and fall under the limit.
    for (char c : tail)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;

    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal stands in brackets because its own colons would otherwise be taken for the
    // port separator.
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        // A close position of 1 means empty brackets, which name no host.
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : authority.substr(1, close - 1))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return false;
        host = authority.substr(0, close + 1);
        // After the closing bracket only a colon with a port may follow; "[::1]x" and "[::1]:" are
        // both refused.
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // Splits at the first colon. A second one ends up in the port text, so "a:1:2" gives the
        // port "1:2", which fails the number check below.
        std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        // The empty test comes first because front and back need at least one character. It also
        // refuses an authority such as ":80", which has a port but no host.
        if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
        for (char c : host)
            if (!host_char(c)) return false;
        if (host.find("..") != std::string_view::npos) return false;
    }
    if (!port.empty()) {
        // At most five digits keeps the number within 99999, far inside the range of int.
        if (port.size() > 5) return false;
        int n = 0;
        auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
        // Requires the whole text to be consumed, so "80a" fails although from_chars reads 80 from
        // it. The range test then refuses 0 and 65536.
        if (ec != std::errc{} || p != port.data() + port.size() || n < 1 || n > 65535) return false;
    }
    return true;
}

// Returns null outside debug builds, so callers have to test the result before showing it.
std::shared_ptr<dev_view> dev_view::create() {
    if (!engine::build().debug) {
        engine::logs().error("the developer settings exist only in debug builds");
        return nullptr;
    }
    return core::view::builder<dev_view>().build();
}

engine::widget_ptr dev_view::build_ui() {
    const auto& cfg = config();
    auto root = std::make_shared<engine::picture>();
    root->set_id("root");
    root->set_texture("ui/card_bg");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    // Repeats the build check for a view made by another route than create. On this path the other
    // members of ui stay null, which is why methods that write to labels test them first.
    if (!engine::build().debug) {
        ui.unavailable = line("Developer settings are not available in this build.");
        ui.unavailable->set_origin(0, status_panel_height());
        root->add_child(ui.unavailable);
        return root;
    }

    const double top = status_panel_height();
    auto scroll = std::make_shared<engine::scroll_area>();
    scroll->set_id("scroll");
    scroll->set_scroll_type(engine::scroll_type::vertical);
    scroll->set_scroll_bar_texture("ui/scroll:filtered");
    scroll->set_origin(0, top);
    // The scroll area takes what the status panel leaves: with a panel height of 0.08 it starts at
    // 0.08 and is 0.92 high.
    scroll->set_size(1, 1 - top);
    auto groups = std::make_shared<engine::vertical_layout>();
    groups->set_spacing(cfg.vspacing);
    scroll->set_layout(groups);
    root->add_child(scroll);

    // Adds a titled frame to the scrolling column and returns the frame's inner layout, so the
    // caller can append rows below the title.
    auto group = [&](std::string title) {
        auto f = std::make_shared<engine::frame>();
        f->set_texture("ui/frame_grey");
        f->set_vsize_policy(engine::size_policy::minimum);
        auto l = std::make_shared<engine::vertical_layout>();
        l->set_spacing(cfg.vspacing);
        f->set_layout(l);
        auto t = line(std::move(title), "large");
        t->set_text_alignment(engine::align::right | engine::align::vcenter);
        l->add_widget(t);
        groups->add_widget(f);
        return l;
    };
    // A plain button centred between two fillers in a row of minimum height.
    auto plain_button = [&](const std::shared_ptr<engine::vertical_layout>& into, std::string text, int tag,
                            std::function<void(dev_view&, int)> action) {
        auto b = std::make_shared<engine::text_button>();
        b->set_texture("ui/btn_lower_normal:filtered");
        b->set_text_style(style("normal_hl"));
        b->set_text(std::move(text));
        // The tag is handed back to the action on a click, which lets the three tutorial buttons
        // share one handler; buttons that need no value pass 0.
        b->set_tag(tag);
        b->set_hsize_policy(engine::size_policy::minimum);
        auto row = std::make_shared<engine::horizontal_layout>();
        row->set_size_policy(engine::size_policy::minimum);
        // The expanding fillers on both sides take equal shares of the spare width, while the
        // button keeps its minimum size.
        auto left = std::make_shared<engine::widget>();
        left->set_hsize_policy(engine::size_policy::expanding);
        auto right = std::make_shared<engine::widget>();
        right->set_hsize_policy(engine::size_policy::expanding);
        row->add_widget(left);
        row->add_widget(b);
        row->add_widget(right);
        into->add_layout(row);
        // The handler holds a plain pointer to the view, so the connection must not outlive it;
        // keep takes the scoped connection for that reason.
        keep(b->clicked.connect_scoped([this, action = std::move(action)](engine::button& clicked) {
            action(*this, clicked.tag());
        }));
        return b;
    };

    auto player = velmora2::Player_GetInstance();
    auto profile = group("Profile data");
    // Without a player the line is still created and shows an empty ID.
    ui.id_line = line("ID: " + (player ? player->id() : std::string()));
    profile->add_widget(ui.id_line);
    {
        // Either the player or the tile information can be missing; the line then shows the
        // coordinates of a default tile index.
        auto info = player ? player->getTileInfo() : velmora2::TileInfoPtr();
        auto tile = info ? info->getTileIndex() : velmora2::tile_index{};
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Tile: %dx%d", tile.x, tile.y);
        ui.tile_line = line(buffer);
        profile->add_widget(ui.tile_line);
    }
    ui.reset = plain_button(profile, "Reset progress", 0, [](dev_view& v, int) { v.reset_progress(); });

    auto tutorial = group("Tutorial");
    auto select = [](dev_view& v, int tag) { v.select_tutorial(tag); };
    ui.tutorial_initial = plain_button(tutorial, "Initital", 1, select);
    ui.tutorial_passive = plain_button(tutorial, "Passive Trading", 2, select);
    ui.tutorial_crew = plain_button(tutorial, "Crew", 3, select);

    auto settings_group = group("Settings");
    ui.toggle_music = plain_button(settings_group, "Toggle music", 0, [](dev_view& v, int) { v.toggle_music(); });

    auto server = group("Server");
    ui.url_line = line("");
    // Needs url_line to exist already, since show_url silently does nothing without it.
    show_url(velmora2::native::network::get_server_base_url());
    server->add_widget(ui.url_line);
    auto server_row = std::make_shared<engine::horizontal_layout>();
    server_row->set_spacing(cfg.hspacing);
    // Unlike plain_button, this places the button straight into the shared server row and passes
    // no tag to the action.
    auto yellow = [&](std::string text, std::function<void(dev_view&)> action) {
        auto b = std::make_shared<engine::text_button>();
        b->set_texture("ui/btn_yellow");
        b->set_text_style(style("normal_hl"));
        b->set_text(std::move(text));
        server_row->add_widget(b);
        keep(b->clicked.connect_scoped([this, action = std::move(action)](engine::button&) { action(*this); }));
        return b;
    };
    ui.change = yellow("Change", [](dev_view& v) { v.change_server(); });
    ui.default_address = yellow("Default", [](dev_view& v) { v.default_server(); });
    ui.test_share = yellow("Test share", [](dev_view& v) { v.test_share(); });
    server->add_layout(server_row);
    ui.server_status = line("");
    server->add_widget(ui.server_status);

    auto tiles = group("Map Tiles");
    auto tile_row = std::make_shared<engine::horizontal_layout>();
    tile_row->set_spacing(cfg.hspacing);
    tile_row->add_widget(line("Scale"));
    ui.tile_scale = std::make_shared<engine::line_edit>();
    ui.tile_scale->set_id("tile_scale");
    ui.tile_scale->set_text_style(style("normal_hl"));
    ui.tile_scale->set_input_format(engine::input_format::number);
    ui.tile_scale->set_texture("ui/messaging/btn_send_dark:filtered");
    // The default serves two cases: get uses it when the key has no value, and number_or when the
    // stored value is not a number.
    ui.tile_scale->set_text(
        scale_text(velmora2::settings().get(tile_scale_key, tile_scale_default).number_or(tile_scale_default)));
    // Reacts to the end of editing and not to each keystroke, so half-typed numbers are not saved.
    keep(ui.tile_scale->editing_finished.connect_scoped(
        [this](const std::string& text) { tile_scale_edited(text); }));
    tile_row->add_widget(ui.tile_scale);
    tiles->add_layout(tile_row);
    return root;
}

void dev_view::destroy() {
    // Nothing of its own to release; the framework drops the delegate and the native view.
}

void dev_view::show_url(const std::string& url) {
    if (ui.url_line) ui.url_line->set_text("URL: " + url);
}

void dev_view::reset_progress() {
    engine::sounds().play(notice_sound);
    auto box = information_view::create(std::string(confirm_text),
                                        {message_box_button::BUTTON_YES, message_box_button::BUTTON_CANCEL});
    // An empty result, from a box closed without a choice, also differs from BUTTON_YES and
    // therefore counts as a refusal.
    core::show_dialog(box, [](std::optional<message_box_button> result) {
        if (result != message_box_button::BUTTON_YES) return;
        // The event view is shown before the request starts, and its ticket is copied into the
        // callback. The callback does not use the settings view, so it can finish after that view
        // is gone.
        auto ticket = event_view::show();
        velmora2::native::network::new_game([ticket] {
            event_view::close(ticket);
            velmora2::settings().flush();
        });
    });
}

void dev_view::select_tutorial(int tag) {
    // Guards the array access below. Tag 2, for example, reads index 1 and stores
    // "passive_trading".
    if (tag < 1 || tag > 3) return;
    velmora2::settings().set(tutorial_key, std::string(tutorial_names[tag - 1]));
    // Flushed at once so that the choice is not left only in memory if the game is stopped right
    // afterwards.
    velmora2::settings().flush();
}

void dev_view::toggle_music() {
    bool was_on = velmora2::settings().get(music_key, true).bool_or(true);
    velmora2::settings().set(music_key, !was_on);
    velmora2::settings().flush();
    if (engine::music().current_state() == engine::music_player::state::playing) return;
    if (was_on) engine::music().stop();
}

void dev_view::change_server() {
    engine::sounds().play(change_sound);
    // The prompt answers later, when the view may already be closed; the weak pointer lets the
    // answer be dropped in that case.
    std::weak_ptr<dev_view> weak = std::static_pointer_cast<dev_view>(shared_from_this());
    engine::text_prompt().show("url:", velmora2::native::network::get_server_base_url(),
                               util::bind_weak(weak, [](dev_view& self, std::optional<std::string> answer) {
                                   // No answer means the prompt was cancelled, which leaves the
                                   // address alone. An empty answer does go on and is refused by
                                   // the validation.
                                   if (!answer) return;
                                   self.apply_server_address(*answer);
                               }));
}

void dev_view::default_server() { apply_server_address(velmora2::native::network::get_default_server_base_url()); }

// Returns true when the address is accepted, including when it is already in use, and false when
// it is refused. A refused address leaves the base URL, the session and the shown URL as they
// were.
bool dev_view::apply_server_address(const std::string& url) {
    if (!well_formed_server_url(url)) {
        if (ui.server_status) ui.server_status->set_text("Not a valid http or https address; nothing changed.");
        engine::logs().error("developer settings: refused server address (not a well-formed http or https URL)");
        return false;
    }
    // Clears the message left by an earlier refusal.
    if (ui.server_status) ui.server_status->set_text("");
    show_url(url);
    // Compares the exact text, so applying the current address again keeps the session. A
    // difference in letter case or a trailing slash counts as a new address.
    if (url == velmora2::native::network::get_server_base_url()) return true;
    velmora2::native::network::set_server_base_url(url);
    // The existing session was made with the previous server, so it is reset once the new address
    // is in place.
    velmora2::native::network::reset_session();
    return true;
}

void dev_view::test_share() {
    auto ticket = event_view::show();
    // Captures only the ticket, so closing the event view does not depend on this settings view
    // still existing.
    auto done = [ticket] { event_view::close(ticket); };
    velmora2::native::network::share_reward_params params;
    params.type = std::string(velmora2::native::network::share_reward_crew);
    params.upgrade_id = "37";
    params.level = 1;
    // The event view closes on either outcome; the success flag is not shown to the user.
    velmora2::native::network::share_reward(params, [done](bool) { done(); });
}

void dev_view::tile_scale_edited(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be a finite number of at least 1, so "2.5" passes while "", "2.5x" and
    // "0.5" are ignored without a message. The finite test is needed because from_chars also reads
    // "inf" and "nan", and a NaN would pass the comparison with 1.0.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v) || v < 1.0) return;
    velmora2::settings().set(tile_scale_key, v);
    velmora2::settings().flush();
    engine::sounds().play(notice_sound);
    // Comes after the flush, so the new scale is already written when the user is told to restart.
    show_notice(std::string(restart_text));
}

}  // namespace ui
