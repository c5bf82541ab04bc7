#include "game/scripts/ui/dev_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/build_info.hpp"
#include "engine/core/file_store.hpp"
#include "engine/device/text_prompt.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/render_test.hpp"
#include "game/scripts/ui/sound_check_view.hpp"
#include "native/network/account.hpp"
#include "native/network/dev_requests.hpp"
#include "native/server/protocol.hpp"
#include "tests/game/scripts/ui/side_menu_fixture.hpp"

namespace {

using velmora_test::side_menu_fixture;
namespace network = velmora2::native::network;

class dev_view_test : public side_menu_fixture {
protected:
    void open_dev_view() {
        engine::build().debug = true;
        start(3);
        view = ui::dev_view::create();
        ASSERT_NE(view, nullptr);
        stack->push_window(view);
    }
    // The settings file as read back by a fresh store.
    static util::value stored(std::string_view key) {
        velmora2::settings_store fresh;
        fresh.load(engine::build().build_number);
        return fresh.get(key);
    }
    std::shared_ptr<ui::information_view> top_box() const {
        auto modals = modal_views();
        return modals.empty() ? nullptr : std::dynamic_pointer_cast<ui::information_view>(modals.back());
    }
    void press(ui::message_box_button id) {
        auto box = top_box();
        ASSERT_NE(box, nullptr);
        // The box's buttons carry their id as the tag.
        std::vector<engine::button*> found;
        std::function<void(engine::widget&)> walk = [&](engine::widget& w) {
            if (auto* btn = dynamic_cast<engine::button*>(&w); btn && btn->tag() == static_cast<int>(id)) found.push_back(btn);
            for (const auto& c : w.children()) walk(*c);
        };
        walk(*box->pdata()->root_widget());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(tap(*found[0]));
    }

    std::shared_ptr<ui::dev_view> view;
};

TEST_F(dev_view_test, exists_only_in_debug_builds) {
    start(3);
    EXPECT_EQ(ui::dev_view::create(), nullptr);
    auto built = ui::core::view::builder<ui::dev_view>().build();
    EXPECT_NE(built->ui.unavailable, nullptr);
    EXPECT_EQ(built->ui.reset, nullptr);
    EXPECT_EQ(built->ui.tile_scale, nullptr);
}

TEST_F(dev_view_test, shows_the_player_and_the_server_address) {
    open_dev_view();
    EXPECT_EQ(view->title(), "Developer Settings");
    EXPECT_EQ(view->ui.id_line->text(), "ID: p7");
    EXPECT_EQ(view->ui.tile_line->text(), "Tile: 0x0");
    EXPECT_EQ(view->ui.url_line->text(), "URL: " + std::string(network::default_server_base_url));
    EXPECT_EQ(view->ui.tile_scale->text(), "2");
    EXPECT_EQ(view->ui.tile_scale->format(), engine::input_format::number);
}

TEST_F(dev_view_test, tutorial_buttons_store_the_name_by_tag_and_flush) {
    open_dev_view();
    const std::vector<std::pair<std::shared_ptr<engine::text_button>, std::string>> cases{
        {view->ui.tutorial_passive, "passive_trading"}, {view->ui.tutorial_crew, "crew"},
        {view->ui.tutorial_initial, "initial"}};
    for (const auto& [button, name] : cases) {
        EXPECT_TRUE(tap(*button));
        EXPECT_EQ(stored(ui::dev_view::tutorial_key).text_or(""), name);
    }
    EXPECT_EQ(view->ui.tutorial_initial->text(), "Initital");
}

struct music_case {
    const char* name;
    std::optional<bool> setting;
    bool playing;
    bool stored_after;
    std::vector<std::string> player_calls;
};

class dev_view_music : public dev_view_test, public ::testing::WithParamInterface<music_case> {};

TEST_P(dev_view_music, toggle_flips_the_setting_and_stops_music_that_is_not_playing) {
    const auto& c = GetParam();
    open_dev_view();
    if (c.setting) velmora2::settings().set(ui::dev_view::music_key, *c.setting);
    auto& m = engine::music();
    if (c.playing) {
        m.queue("music/theme");
        m.play();
    }
    auto calls_before = m.calls().size();
    EXPECT_TRUE(tap(*view->ui.toggle_music));
    EXPECT_EQ(stored(ui::dev_view::music_key).bool_or(!c.stored_after), c.stored_after);
    std::vector<std::string> calls(m.calls().begin() + static_cast<long>(calls_before), m.calls().end());
    EXPECT_EQ(calls, c.player_calls);
}

INSTANTIATE_TEST_SUITE_P(cases, dev_view_music,
                         ::testing::Values(music_case{"default_on_not_playing", std::nullopt, false, false, {"stop"}},
                                           music_case{"on_and_playing", true, true, false, {}},
                                           music_case{"off_never_starts", false, false, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct scale_case {
    const char* text;
    bool stored;
    double value;
};

class dev_view_scale : public dev_view_test, public ::testing::WithParamInterface<scale_case> {};

TEST_P(dev_view_scale, only_a_finite_number_of_at_least_one_is_stored_and_announced) {
    const auto& c = GetParam();
    open_dev_view();
    engine::sounds().clear_record();
    auto& field = *view->ui.tile_scale;
    field.begin_editing();
    field.set_text(c.text);  // what the player typed, as the field reports it
    field.finish_editing();
    if (c.stored) {
        EXPECT_DOUBLE_EQ(stored(ui::dev_view::tile_scale_key).number_or(0), c.value);
        EXPECT_EQ(engine::sounds().heard(), std::vector<std::string>{"ui/SFX_Notice.wav"});
        ASSERT_NE(top_box(), nullptr);
        EXPECT_EQ(top_box()->ui.info_label->text(), "In order to apply changes the game should be restarted.");
        press(ui::message_box_button::BUTTON_OK);
        EXPECT_TRUE(modal_views().empty());
    } else {
        EXPECT_TRUE(stored(ui::dev_view::tile_scale_key).is_nil());
        EXPECT_TRUE(engine::sounds().heard().empty());
        EXPECT_TRUE(modal_views().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(cases, dev_view_scale,
                         ::testing::Values(scale_case{"1", true, 1.0}, scale_case{"2.5", true, 2.5},
                                           scale_case{"0.5", false, 0}, scale_case{"", false, 0},
                                           scale_case{"abc", false, 0}, scale_case{"3x", false, 0},
                                           scale_case{"inf", false, 0}, scale_case{"nan", false, 0},
                                           scale_case{"1e999", false, 0}, scale_case{" 2", false, 0}),
                         [](const auto& info) {
                             std::string n;
                             for (char ch : std::string(info.param.text)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return "t" + n + std::to_string(info.index);
                         });

TEST_F(dev_view_test, server_addresses_are_applied_only_when_well_formed) {
    open_dev_view();
    const std::string start_session = network::session();
    ASSERT_FALSE(start_session.empty());

    // Cancel: nothing.
    engine::sounds().clear_record();
    EXPECT_TRUE(tap(*view->ui.change));
    EXPECT_EQ(engine::sounds().heard(), std::vector<std::string>{"ui/SFX_Runner_Complete.wav"});
    ASSERT_TRUE(engine::text_prompt().is_open());
    EXPECT_EQ(engine::text_prompt().current()->prompt, "url:");
    EXPECT_EQ(engine::text_prompt().current()->text, network::default_server_base_url);
    engine::text_prompt().cancel();
    EXPECT_EQ(network::get_server_base_url(), network::default_server_base_url);
    EXPECT_EQ(network::session(), start_session);

    // Ill-formed: the screen says so and nothing changes.
    for (const char* bad : {"ftp://host/", "http://", "javascript:alert(1)", "http://user:secret@host/",
                            "http://host:99999/", "http://ho st/", "http://host/a b"}) {
        EXPECT_TRUE(tap(*view->ui.change));
        engine::text_prompt().answer(bad);
        EXPECT_EQ(network::get_server_base_url(), network::default_server_base_url) << bad;
        EXPECT_EQ(view->ui.url_line->text(), "URL: " + std::string(network::default_server_base_url)) << bad;
        EXPECT_EQ(view->ui.server_status->text(), "Not a valid http or https address; nothing changed.") << bad;
        EXPECT_EQ(network::session(), start_session) << bad;
    }

    // Well-formed: applied, session reset.
    EXPECT_TRUE(tap(*view->ui.change));
    engine::text_prompt().answer("https://staging.velmora.test:8443/api");
    EXPECT_EQ(network::get_server_base_url(), "https://staging.velmora.test:8443/api");
    EXPECT_EQ(view->ui.url_line->text(), "URL: https://staging.velmora.test:8443/api");
    EXPECT_EQ(view->ui.server_status->text(), "");
    EXPECT_TRUE(network::session().empty());

    // Default: back to the built-in address; again: only the line is refreshed.
    log_in(login_reply("p7", "Rook", 3, 0));
    EXPECT_TRUE(tap(*view->ui.default_address));
    EXPECT_EQ(network::get_server_base_url(), network::default_server_base_url);
    EXPECT_TRUE(network::session().empty());
    log_in(login_reply("p7", "Rook", 3, 0));
    EXPECT_TRUE(tap(*view->ui.default_address));
    EXPECT_FALSE(network::session().empty());
    EXPECT_EQ(view->ui.url_line->text(), "URL: " + std::string(network::default_server_base_url));
}

TEST(server_url, well_formed_addresses) {
    for (const char* good : {"http://127.0.0.1:8280", "https://example.com", "HTTPS://Example.com/path?q=1#f",
                             "http://[::1]:8080/", "http://a-b.c"})
        EXPECT_TRUE(ui::well_formed_server_url(good)) << good;
    for (const char* bad : {"", "example.com", "http:/x", "http://-a.com", "http://a..b", "http://[::1", "http://a:",
                            "http://a:0", "http://a:b", "https://x\ny", "http://@a"})
        EXPECT_FALSE(ui::well_formed_server_url(bad)) << bad;
}

TEST_F(dev_view_test, reset_progress_asks_then_sends_new_game_behind_the_busy_overlay_and_flushes) {
    open_dev_view();
    velmora2::settings().set("dev.marker", 1);
    engine::sounds().clear_record();

    // Cancel: nothing is sent.
    EXPECT_TRUE(tap(*view->ui.reset));
    EXPECT_EQ(engine::sounds().heard(), std::vector<std::string>{"ui/SFX_Notice.wav"});
    ASSERT_NE(top_box(), nullptr);
    EXPECT_EQ(top_box()->ui.info_label->text(), "Are you sure you want to start a new game?");
    auto requests_before = server->requests().size();
    press(ui::message_box_button::BUTTON_CANCEL);
    EXPECT_TRUE(modal_views().empty());
    run_network();
    EXPECT_EQ(server->requests().size(), requests_before);

    // Yes: the overlay until the answer, then the flush; no new login.
    EXPECT_TRUE(tap(*view->ui.reset));
    server->reply(std::string(velmora2::native::protocol::new_game_path),
                  {velmora2::xml_node::leaf("server_time", 1'700'000'000.0), player_node("p7", "Rook", 1, 0, 0, 0)});
    press(ui::message_box_button::BUTTON_YES);
    EXPECT_EQ(ui::event_view::count(), 1u);
    EXPECT_TRUE(stored("dev.marker").is_nil());
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(stored("dev.marker").integer_or(0), 1);
    ASSERT_EQ(server->requests().size(), requests_before + 1);
    EXPECT_EQ(server->requests().back().wire.path, velmora2::native::protocol::new_game_path);
    EXPECT_EQ(velmora2::Player_GetInstance()->getLevel(), 1);
}

TEST_F(dev_view_test, test_share_sends_the_share_reward_behind_the_busy_overlay) {
    open_dev_view();
    // The overlay stays until the answer, which the native core takes in on a later frame.
    auto before = server->requests().size();
    server->reply(std::string(velmora2::native::protocol::share_reward_path),
                  {velmora2::xml_node::leaf("server_time", 1'700'000'000.0), player_node("p7", "Rook", 3, 0, 0, 0)});
    EXPECT_TRUE(tap(*view->ui.test_share));
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    ASSERT_EQ(server->requests().size(), before + 1);
    const auto& sent_body = server->requests().back().body;
    EXPECT_EQ(server->requests().back().wire.path, velmora2::native::protocol::share_reward_path);
    ASSERT_NE(sent_body.child(velmora2::native::protocol::share_type), nullptr);
    EXPECT_EQ(sent_body.child(velmora2::native::protocol::share_type)->text_form(), "crew");
    EXPECT_EQ(sent_body.child(velmora2::native::protocol::share_upgrade_id)->text_form(), "37");
    EXPECT_EQ(sent_body.child(velmora2::native::protocol::share_level)->text_form(), "1");

    // A server that keeps silent keeps the overlay up.
    server->silence(std::string(velmora2::native::protocol::share_reward_path));
    EXPECT_TRUE(tap(*view->ui.test_share));
    run_network();
    EXPECT_EQ(ui::event_view::count(), 1u);
}

TEST_F(dev_view_test, the_sound_check_loads_its_ten_sounds_and_unloads_them_when_popped) {
    start(1);
    engine::sounds().clear_record();
    auto check = ui::core::view::builder<ui::sound_check_view>().build();
    std::vector<std::string> loads;
    for (auto id : ui::sound_check_view::preloaded_sounds) loads.push_back("load " + std::string(id));
    EXPECT_EQ(engine::sounds().loads(), loads);
    for (auto id : ui::sound_check_view::preloaded_sounds) EXPECT_TRUE(engine::sounds().loaded(id));
    EXPECT_EQ(check->title(), "Sound Check");
    ASSERT_EQ(check->ui.buttons.size(), 4u);
    ASSERT_EQ(check->ui.reels.size(), 8u);
    stack->push_window(check);

    // Clicks and scrolls play their sounds; 03 and Scroll_08 are played without being loaded.
    // The values a reel shows are the reel's own; the sound check sets none, so they are given
    // here as the reel would have them.
    for (const auto& reel : check->ui.reels) reel->set_values({"0", "1", "2"});
    EXPECT_TRUE(tap(*check->ui.buttons[2]));
    check->ui.reels[7]->turn(1);
    check->ui.reels[0]->turn(1);
    using r = engine::sound_pool::play_record;
    auto played = engine::sounds().played();
    ASSERT_GE(played.size(), 3u);
    EXPECT_EQ(played[0], (r{"ui/UI_Click_03.wav", false, false}));
    EXPECT_EQ(played[1], (r{"ui/SFX_Scroll_08.wav", false, false}));
    EXPECT_EQ(played[2], (r{"ui/SFX_Scroll_01.wav", true, false}));
    EXPECT_TRUE(check->ui.reels[0]->looping());

    stack->pop_window();
    std::vector<std::string> both = loads;
    for (auto id : ui::sound_check_view::preloaded_sounds) both.push_back("unload " + std::string(id));
    EXPECT_EQ(engine::sounds().loads(), both);
    for (auto id : ui::sound_check_view::preloaded_sounds) EXPECT_FALSE(engine::sounds().loaded(id));
}

TEST_F(dev_view_test, the_render_test_lays_out_500_pictures_and_reclaims_every_frame) {
    start(1);
    auto test = ui::render_test::create();
    stack->push_window(test);
    int pictures = 0;
    std::function<void(const engine::widget&)> walk = [&](const engine::widget& w) {
        if (auto* p = dynamic_cast<const engine::picture*>(&w)) pictures += p->texture() == "ui/ico_experience_rew:filtered";
        for (const auto& c : w.children()) walk(*c);
    };
    walk(*test->widget);
    EXPECT_EQ(pictures, 500);
    tick(dt, 3);
    EXPECT_EQ(test->reclaims, 3u);
}

}  // namespace
