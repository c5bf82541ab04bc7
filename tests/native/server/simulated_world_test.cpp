// The simulated game server's world: tiles named by the nearest place, the dealers a tile always
// holds, other players in the same tile, the position update and its shops, and runners going
// through their trip's states as the server's clock runs, seen through the core's state poll.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/file_store.hpp"
#include "engine/core/json.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "native/server/simulated_world.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
namespace rules = velmora2::native::world_rules;
using velmora2::geo_point;

constexpr geo_point berlin{52.520008, 13.404954};
constexpr geo_point paris{48.856613, 2.352222};

// The rules come back as a value of the caller's own, so a test can change its copy and pass it to
// start_app without touching the repository's file.
util::value world_rules_file() {
    auto d = velmora2::native::read_data_file(velmora2::native::default_data_dir() / "world.json");
    EXPECT_TRUE(d.ok()) << d.error;
    return d.value;
}

class simulated_world_test : public velmora_test::session {
protected:
    // Only a start with custom rules makes a folder of its own; the path is empty otherwise, and
    // nothing is removed.
    void TearDown() override {
        if (!rules_dir.empty()) std::filesystem::remove_all(rules_dir);
        session::TearDown();
    }

    // The app's start over the data folder, with the repository's world rules or `custom` ones.
    void start_app(const util::value* custom = nullptr) {
        // A second call within one test acts as a restart: services, databases and server are made
        // anew, while the data folder keeps what the earlier server saved. Unlike a full start of
        // the app, this does not log in; tests call login themselves.
        engine::reset_services();
        engine::files().set_root(data_dir());
        engine::logs().install([](engine::log_level, std::string_view) {});
        // The levels table has to be loaded before a login is answered, because the core takes no
        // profile whose level the table lacks, and the dealers arrive as profiles.
        velmora2::native::load_databases();
        callbacks = std::make_shared<velmora_test::callback_recorder>();
        net::install_callbacks(callbacks);
        auto dir = velmora2::native::default_data_dir();
        if (custom) {
            // The fixture's address makes the folder's name differ between fixtures alive together
            // in a process, and keeps it the same for every start within one test, so TearDown has
            // a single folder to remove.
            rules_dir = std::filesystem::temp_directory_path() /
                        ("velmora-world-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
            std::filesystem::create_directories(rules_dir);
            // The stream is a temporary that closes at the end of this statement, so the file is
            // completely written before the server below reads it.
            std::ofstream(rules_dir / "world.json") << engine::write_json(*custom, true).text;
            dir = rules_dir;
        }
        sim = std::make_shared<velmora2::native::simulated_server>(dir);
        net::set_server(sim);
    }
    // The device id tells the server which player logs in, so it is set before the login goes out.
    // A test that wants a second player passes another id.
    void login(engine::location where, std::string device = "d-1") {
        net::set_device_id(std::move(device));
        net::login(where, [] {});
        run_network();
    }
    // The callback counts answers, so a test can tell that an update was answered even when the
    // player's place stayed as it was.
    void move_to(engine::location where) {
        net::update_geo_position(where, [this] { ++answered; });
        run_network();
    }
    static velmora2::TileInfoPtr tile() { return velmora2::Player_GetInstance()->getTileInfo(); }
    // The ids keep the order of the shop list, so comparing two results checks the order as well
    // as the shops.
    static std::vector<std::string> shop_ids() {
        std::vector<std::string> out;
        for (const auto& s : velmora2::ShopsNetwork().getShops()) out.push_back(s.id);
        return out;
    }

    std::shared_ptr<velmora2::native::simulated_server> sim;
    std::filesystem::path rules_dir;
    int answered = 0;
};

TEST_F(simulated_world_test, a_tile_is_named_by_the_nearest_place_and_always_holds_the_same_dealers) {
    auto r = world_rules_file();
    auto t = rules::tile_of(r, berlin);
    EXPECT_EQ(t.zoom, 14);
    auto c = velmora2::tile_coordinates(berlin, 14);
    // Tile coordinates are fractional positions on the map's grid, and rounding them down gives
    // the index of the tile that holds the point.
    EXPECT_EQ(t.x, static_cast<int>(std::floor(c.x)));
    EXPECT_EQ(t.y, static_cast<int>(std::floor(c.y)));
    EXPECT_EQ(t.country_name, "Germany");
    EXPECT_EQ(t.location_name, "Berlin");
    // Neither this point nor the next is a listed city's centre as given above; each takes its
    // name from the closest place.
    EXPECT_EQ(rules::tile_of(r, {52.4, 13.1}).location_name, "Berlin");
    EXPECT_EQ(rules::tile_of(r, {48.9, 2.4}).country_name, "France");

    // Two calls with equal arguments must agree in every profile and shop. The dealers of a tile
    // can then be worked out again at any time, and a player who returns meets the same ones.
    auto a = rules::tile_dealers(r, 7, t.zoom, t.x, t.y);
    auto b = rules::tile_dealers(r, 7, t.zoom, t.x, t.y);
    ASSERT_GE(a.size(), 4u);
    ASSERT_LE(a.size(), 7u);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].profile, b[i].profile);
        EXPECT_EQ(a[i].shop, b[i].shop);
        EXPECT_FALSE(a[i].profile.is_player);
        EXPECT_EQ(a[i].shop.owner_id, a[i].profile.id);
        // The shop's point is turned back into tile coordinates, so this checks the position
        // itself and not a tile number stored beside it.
        auto p = velmora2::tile_coordinates(a[i].shop.where, t.zoom);
        EXPECT_EQ(static_cast<int>(std::floor(p.x)), t.x) << "every shop stands inside its tile";
        EXPECT_EQ(static_cast<int>(std::floor(p.y)), t.y);
    }
    auto next = rules::tile_dealers(r, 7, t.zoom, t.x + 1, t.y);
    ASSERT_FALSE(next.empty());
    EXPECT_NE(next[0].profile.id, a[0].profile.id);
}

// The core takes no profile whose level the levels table lacks: the world's dealers stay in it.
TEST_F(simulated_world_test, the_world_s_dealers_have_levels_of_the_levels_table) {
    // This test does not start the app, so it has to load the levels table itself.
    velmora2::native::load_databases();
    const auto rules = world_rules_file();
    const auto& d = rules.get("dealers");
    EXPECT_GE(d.get("level_min").integer_or(0), 1);
    // The table's size serves as its highest level, which holds as long as levels are numbered
    // from 1 without gaps.
    EXPECT_LE(d.get("level_max").integer_or(0), static_cast<std::int64_t>(velmora2::LevelsDatabase().size()));
}

TEST_F(simulated_world_test, the_login_places_the_player_and_answers_the_tiles_shops) {
    start_app();
    login({berlin.latitude, berlin.longitude, true, 10});
    ASSERT_TRUE(tile());
    EXPECT_EQ(tile()->getCountryName(), "Germany");
    EXPECT_EQ(tile()->getLocationName(), "Berlin");
    EXPECT_EQ(velmora2::Player_GetInstance()->getLocation(), berlin);
    ASSERT_GE(velmora2::ShopsNetwork().size(), 4u);
    for (const auto& s : velmora2::ShopsNetwork().getShops()) {
        // The profile must exist before the next line dereferences it, hence an assertion that
        // ends the test.
        ASSERT_TRUE(velmora2::ProfileDatabase().hasProfile(s.owner_id));
        EXPECT_FALSE(velmora2::ProfileDatabase().get(s.owner_id)->isPlayer());
    }
    // The same tile after a restart: the same shops.
    auto first = shop_ids();
    // The restart drops the app's own shop list, so an equal list afterwards comes from the
    // server's answer to the new login.
    start_app();
    login({berlin.latitude, berlin.longitude, true});
    EXPECT_EQ(shop_ids(), first);
}

TEST_F(simulated_world_test, a_player_who_never_gave_a_location_stands_at_the_default_place) {
    start_app();
    login({});
    ASSERT_TRUE(tile());
    EXPECT_EQ(tile()->getLocationName(), "Berlin");
}

TEST_F(simulated_world_test, a_position_update_moves_the_player_to_the_new_tile_with_its_shops) {
    start_app();
    login({berlin.latitude, berlin.longitude, true});
    auto berlin_shops = shop_ids();
    int changes = 0;
    // The signal is connected after the login, so the login's own shops are not counted. One move
    // must then give one change for the whole list, not one for each shop.
    auto c = velmora2::native::connect_scoped(velmora2::ShopsNetwork().getChangedSignalProxy(), [&] { ++changes; });
    move_to({paris.latitude, paris.longitude, true, 25});
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tile()->getCountryName(), "France");
    EXPECT_EQ(tile()->getLocationName(), "Paris");
    EXPECT_EQ(tile()->getTileIndex().x, rules::tile_of(world_rules_file(), paris).x);
    EXPECT_NE(shop_ids(), berlin_shops);
    // An invalid location keeps the place the player had.
    move_to({});
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(tile()->getLocationName(), "Paris");
    EXPECT_EQ(velmora2::Player_GetInstance()->getLocation(), paris);
}

TEST_F(simulated_world_test, players_in_the_same_tile_are_dealers_there_for_each_other) {
    start_app();
    login({berlin.latitude, berlin.longitude, true}, "d-1");
    // The id and the shop count are taken while the first player is alone in the tile; the second
    // start replaces the player they are read from.
    auto first_id = velmora2::Player_GetInstance()->id();
    auto npc_count = velmora2::ShopsNetwork().size();
    start_app();
    // The second player stands 0.0001 degrees further north, about 11 metres, which is near enough
    // to share the tile. The one extra shop below is the first player's.
    login({berlin.latitude + 0.0001, berlin.longitude, true}, "d-2");
    ASSERT_EQ(velmora2::ShopsNetwork().size(), npc_count + 1);
    auto profile = velmora2::ProfileDatabase().get(first_id);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->isPlayer());
    // The other one moves away: they no longer meet.
    move_to({paris.latitude, paris.longitude, true});
    for (const auto& s : velmora2::ShopsNetwork().getShops()) EXPECT_NE(s.owner_id, first_id);
}

TEST_F(simulated_world_test, a_trip_goes_through_the_chase_to_a_bust_or_back_on_its_way) {
    auto r = world_rules_file();
    // With these rules the outcome does not depend on chance. A trip from 1000 lasts until 1100,
    // its chase begins halfway at 1050 and ends 10 seconds later at 1060, and a bust share of 1
    // makes the chase end in a bust.
    r["runs"] = util::table{{"trip_seconds", 100}, {"chase_chance", 1.0}, {"chase_start", 0.5}, {"chase_seconds", 10},
                            {"bust_share", 1.0}};
    velmora2::shop_record shop{"s", "o", "dealer", berlin};
    auto busted = rules::plan_run(r, 1, velmora2::CourierStateSelling, 1000, shop);
    EXPECT_EQ(rules::run_state(busted, 1000), velmora2::CourierStateSelling);
    // The moments on either side of a change show where it falls: at 1049.9 the runner is still
    // selling, at 1050 already chased, and at 1060 the chase is over.
    EXPECT_EQ(rules::run_state(busted, 1049.9), velmora2::CourierStateSelling);
    EXPECT_EQ(rules::run_state(busted, 1050), velmora2::CourierStateChased);
    EXPECT_EQ(rules::run_state(busted, 1060), velmora2::CourierStateBusted);
    // A bust outlasts the trip's planned end at 1100, since time alone does not free the runner.
    EXPECT_EQ(rules::run_state(busted, 5000), velmora2::CourierStateBusted);
    EXPECT_EQ(busted.end, 1100);
    // The trip is turned into a deal and read back, and the end of its chase must survive the
    // conversion.
    EXPECT_EQ(velmora2::native::server_world::trip_of(velmora2::native::server_world::trip_deal(busted))->chase_end,
              busted.chase_end);

    // The chase keeps its times, but with a share of 0 the runner gets away and returns to the
    // state it set out with.
    r["runs"]["bust_share"] = 0.0;
    auto escaped = rules::plan_run(r, 1, velmora2::CourierStatePurchasing, 1000, shop);
    EXPECT_EQ(rules::run_state(escaped, 1055), velmora2::CourierStateChased);
    EXPECT_EQ(rules::run_state(escaped, 1060), velmora2::CourierStatePurchasing);
    EXPECT_EQ(rules::run_state(escaped, 2000), velmora2::CourierStatePurchasing) << "it keeps its deal until completed";

    r["runs"]["chase_chance"] = 0.0;
    auto quiet = rules::plan_run(r, 1, velmora2::CourierStatePurchasing, 1000, shop);
    EXPECT_FALSE(quiet.chase_at);
    EXPECT_EQ(rules::run_state(quiet, 1055), velmora2::CourierStatePurchasing);
}

TEST_F(simulated_world_test, runners_change_in_the_app_through_the_state_poll) {
    auto r = world_rules_file();
    // The trip takes 10 seconds, with the chase from second 5 to second 7 and then the bust, so
    // all its changes fit into the few seconds simulated below.
    r["runs"] = util::table{{"trip_seconds", 10}, {"chase_chance", 1.0}, {"chase_start", 0.5}, {"chase_seconds", 2},
                            {"bust_share", 1.0}};
    start_app(&r);
    login({berlin.latitude, berlin.longitude, true});
    auto player = velmora2::Player_GetInstance();
    ASSERT_GE(player->getCouriersCount(), 1);
    int signals = 0;
    auto c = velmora2::native::connect_scoped(player->getCourierStateChangedSignalProxy(), [&] { ++signals; });
    auto shop = velmora2::ShopsNetwork().getShops().front();
    // The refused orders come first and must not occupy the runner, or the valid order after them
    // would be refused too. Slots are counted from 1 here, while getCourierAt counts from 0.
    EXPECT_EQ(sim->send_runner(1, velmora2::CourierStatePurchasing, "no-such-shop"), "no shop no-such-shop in the player's tile");
    EXPECT_EQ(sim->send_runner(99, velmora2::CourierStatePurchasing, shop.id), "no runner in slot 99");
    EXPECT_EQ(sim->send_runner(1, velmora2::CourierStatePurchasing, shop.id), "");
    EXPECT_EQ(sim->send_runner(1, velmora2::CourierStatePurchasing, shop.id), "the runner is on a deal");

    // Polling every second is frequent enough to catch the chase, which lasts 2 seconds; a longer
    // interval than that could pass over it.
    net::set_state_poll_interval(1);
    std::vector<velmora2::CourierState> seen;
    // These are 540 frames of a sixtieth of a second, 9 seconds in all, which is past the chase's
    // end.
    for (int i = 0; i < 60 * 9; ++i) {
        engine::frames().tick(1.0 / 60);
        auto state = velmora2::Player_GetInstance()->getCourierAt(0)->getState();
        // Only changes are noted, so the list holds each state once however many frames it lasted.
        // It begins with the free runner because the order reached only the server, and the app
        // learns of it at its first poll.
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    }
    EXPECT_EQ(seen, (std::vector<velmora2::CourierState>{velmora2::CourierStateNotOccupied, velmora2::CourierStatePurchasing,
                                                         velmora2::CourierStateChased, velmora2::CourierStateBusted}));
    // Four states in a row mean three changes, and a poll that finds nothing new must not signal.
    EXPECT_EQ(signals, 3);
    ASSERT_TRUE(velmora2::Player_GetInstance()->getCourierAt(0)->getDealLocation());
    EXPECT_EQ(*velmora2::Player_GetInstance()->getCourierAt(0)->getDealLocation(), shop.where);
    EXPECT_TRUE(callbacks->calls.empty());
}

// A trip is the runner's deal: once it has ended, completing the deal (here ditching the load)
// frees the runner for the next trip.
TEST_F(simulated_world_test, completing_a_finished_trip_frees_the_runner) {
    auto r = world_rules_file();
    // Without a chase the other chase settings play no part, so they are left out.
    r["runs"] = util::table{{"trip_seconds", 5}, {"chase_chance", 0.0}};
    start_app(&r);
    login({berlin.latitude, berlin.longitude, true});
    auto shop = velmora2::ShopsNetwork().getShops().front();
    ASSERT_EQ(sim->send_runner(1, velmora2::CourierStateSelling, shop.id), "");
    // An optional keeps "no answer yet" apart from a refusal, which a plain bool could not do.
    std::optional<bool> ditched;
    net::complete_deal(1, net::deal_action_ditch, [&](bool ok) { ditched = ok; });
    run_network();
    EXPECT_EQ(ditched, std::optional<bool>(false)) << "a runner on its way has no deal to complete";

    // These 360 frames let 6 seconds pass, one more than the trip takes.
    for (int i = 0; i < 60 * 6; ++i) engine::frames().tick(1.0 / 60);
    // The earlier answer is cleared, so the value checked next can only come from the second
    // request.
    ditched.reset();
    net::complete_deal(1, net::deal_action_ditch, [&](bool ok) { ditched = ok; });
    run_network();
    EXPECT_EQ(ditched, std::optional<bool>(true));
    auto runner = velmora2::Player_GetInstance()->getCourierAt(0);
    EXPECT_FALSE(runner->isBusy());
    EXPECT_FALSE(runner->getDealLocation());
    // Taking a new order is the real proof that the runner is free, since the server refuses one
    // who is on a deal.
    EXPECT_EQ(sim->send_runner(1, velmora2::CourierStatePurchasing, shop.id), "");
}

TEST_F(simulated_world_test, the_poll_stays_off_by_default_and_waits_for_a_session) {
    start_app();
    // No login has been made here. In the 2 seconds that follow, an interval of half a second
    // would have queued several polls if the timer did not wait for a session.
    net::set_state_poll_interval(0.5);
    for (int i = 0; i < 120; ++i) engine::frames().tick(1.0 / 60);
    EXPECT_EQ(net::queued_count(), 0u) << "no session: no poll";
}

}  // namespace
