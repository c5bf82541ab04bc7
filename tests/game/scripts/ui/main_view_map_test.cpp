// The main screen's map following the player: the placement at `init`, tiles and the accuracy
// test, forced and invalid fixes, the behaviour and camera from the client features, the tile
// scale by level, the dealers network and the contact taps.

#include <gtest/gtest.h>

#include "engine/location/location_provider.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/inbox.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using velmora2::geo_point;
using velmora2::xml_node;

// Tile parts, points and accuracy radii in these tests are worked out at this zoom, so the login's
// tile and the points from `at` share one grid. The world is 2^14 = 16384 tiles wide here.
constexpr int zoom = 14;
constexpr geo_point berlin{52.520008, 13.404954};

// A test changes `player_parts`, `reply_parts` or the client features first and then calls
// `log_in_and_build`, because the login reply is put together from those parts at that moment.
class main_view_map_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        engine::locations().unlock_updates();  // the provider ready, as the game's start leaves it
        // Tile coordinates are fractional. Their floor is the tile's index and the rest is the
        // place within it, from 0 at the left or top edge up to 1.
        auto t = velmora2::tile_coordinates(berlin, zoom);
        tile = {static_cast<int>(std::floor(t.x)), static_cast<int>(std::floor(t.y))};
        // The tile goes first, since one test replaces `player_parts[0]`. The stored place is the
        // Berlin point and not the tile's centre, so a pin at `berlin` can be told from one at
        // `at(0.5, 0.5)`.
        player_parts = {tile_node(zoom, tile.x, tile.y, "Germany", "Berlin"), place_node(berlin)};
    }

    // This build's features: all three off.
    static void this_builds_features() {
        // Tests that skip this run on the service's defaults, where the scroll lock is on. That
        // gives the map another behaviour, so call this before the screen is built.
        auto& f = velmora2::ClientFeatures();
        f.setState("map_scroll_lock", false);
        f.setState("map_dealer_focus_on_deal", false);
        f.setState("map_disable_hd_tiles", false);
    }

    // The point at tile coordinates (tile + u, tile + v).
    geo_point at(double u, double v) const { return velmora2::tile_geo_point({tile.x + u, tile.y + v}, zoom); }
    // Metres of horizontal accuracy that make `r` tile units at a point's latitude.
    static double metres(double r, geo_point p) {
        // The circle of latitude is 2 * pi * R * cos(latitude) long, and 2^zoom tiles share it. At
        // Berlin one tile is about 1.5 km wide, so 0.2 of a tile is roughly 300 m.
        return r * 2 * velmora2::pi * velmora2::earth_radius_m * std::cos(p.latitude * velmora2::pi / 180) / std::pow(2.0, zoom);
    }
    // Always a valid fix. With the default accuracy of 0 its circle is a single point, so the
    // accuracy test never holds it back from outside the tile.
    static engine::location fix(geo_point p, double accuracy = 0) { return {p.latitude, p.longitude, true, accuracy}; }

    std::size_t geo_requests() const {
        // Counts over the whole test, not since the last call; each comparison adds 1 when the
        // path matches and 0 otherwise.
        std::size_t n = 0;
        for (const auto& r : server->requests()) n += r.wire.path == proto::update_geo_position_path;
        return n;
    }

    // Left out, the login location is an invalid one, and the screen falls back to the player's
    // stored place.
    void log_in_and_build(engine::location login = {}) {
        log_in_player();
        build(true, login);
    }

    // Index of the tile that holds `berlin` at `zoom`. `SetUp` fills it before anything calls
    // `at`.
    velmora2::tile_index tile;
};

TEST_F(main_view_map_test, init_takes_the_tile_and_places_the_player_without_a_request) {
    // This point differs from the stored place, so the checks below show that a valid login
    // location wins over it.
    log_in_and_build(fix(at(0.5, 0.5)));
    ASSERT_TRUE(view->map().current_tile());
    EXPECT_EQ(*view->map().current_tile(), tile);
    EXPECT_EQ(view->ui.geoname->text(), "Germany/Berlin");
    EXPECT_EQ(view->ui.user_location_pin->location(), at(0.5, 0.5));
    ASSERT_TRUE(view->map().home_location());
    EXPECT_EQ(*view->map().home_location(), at(0.5, 0.5));
    // The first placement ran the market-opened event: the camera went home.
    EXPECT_EQ(view->ui.map_tile->getCenter(), at(0.5, 0.5));
    EXPECT_EQ(geo_requests(), 0u);
}

TEST_F(main_view_map_test, an_invalid_login_location_places_the_player_at_the_stored_place) {
    log_in_and_build();
    EXPECT_EQ(view->ui.user_location_pin->location(), berlin);
}

TEST_F(main_view_map_test, fixes_inside_the_tile_or_on_its_near_edges_send_nothing) {
    log_in_and_build(fix(at(0.5, 0.5)));
    // The left and top edges belong to the tile: the floor of a coordinate at u = 0 or v = 0 is
    // still this tile's index. The corner comes last, which is why the home location is checked
    // against `at(0, 0)` afterwards.
    for (auto p : {at(0.2, 0.7), at(0, 0.5), at(0.5, 0), at(0, 0)}) {
        engine::locations().report_location(fix(p, 5));
        EXPECT_EQ(view->ui.user_location_pin->location(), p);
    }
    EXPECT_EQ(geo_requests(), 0u);
    EXPECT_EQ(*view->map().current_tile(), tile);
    EXPECT_EQ(*view->map().home_location(), at(0, 0)) << "every fix moves the home location";
    EXPECT_EQ(view->ui.map_tile->getCenter(), at(0.5, 0.5)) << "later fixes do not move the camera";
}

TEST_F(main_view_map_test, a_fix_in_the_next_tile_tells_the_server_under_a_balanced_busy_overlay) {
    log_in_and_build(fix(at(0.5, 0.5)));
    auto next = fix(at(1.5, 0.5), 3);
    engine::locations().report_location(next);
    // The current tile changes and the overlay opens at once, before the server has answered.
    EXPECT_EQ(*view->map().current_tile(), (velmora2::tile_index{tile.x + 1, tile.y}));
    EXPECT_EQ(ui::event_view::count(), 1u);
    // The answer carries a full player with a new tile part, because the bar's text comes from the
    // player's tile and not from the fix. The place name differs from the login's so that the
    // change shows.
    auto placed = player_node("p1", "Rook", 1, 0, 500, 10);
    placed.children.push_back(tile_node(zoom, tile.x + 1, tile.y, "Germany", "Berlin-Mitte"));
    server->reply(std::string(proto::update_geo_position_path), {placed});
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(view->ui.geoname->text(), "Germany/Berlin-Mitte") << "the bar names the tile the answer placed the player in";
    ASSERT_EQ(geo_requests(), 1u);
    const auto& body = server->requests().back().body;
    const auto* loc = body.child(proto::location);
    ASSERT_NE(loc, nullptr);
    EXPECT_TRUE(loc->child(proto::location_valid)->flag());
    EXPECT_NEAR(*loc->child(proto::latitude)->number(), next.latitude, 1e-9);
    EXPECT_NEAR(*loc->child(proto::longitude)->number(), next.longitude, 1e-9);
    EXPECT_EQ(*loc->child(proto::accuracy)->number(), 3);
    // Another fix in that tile sends nothing more.
    engine::locations().report_location(fix(at(1.7, 0.2)));
    EXPECT_EQ(geo_requests(), 1u);
}

TEST_F(main_view_map_test, a_refused_update_still_ends_the_busy_overlay) {
    log_in_and_build(fix(at(0.5, 0.5)));
    // The overlay opened by the fix must close on a refusal as well as on an answer, or its count
    // would stay at 1 and the screen would remain busy.
    server->error(std::string(proto::update_geo_position_path), proto::error_bad_request, "no");
    engine::locations().report_location(fix(at(0.5, 1.5)));
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(callbacks->calls.empty()) << "the core handles the refusal itself";
}

TEST_F(main_view_map_test, a_fix_whose_accuracy_circle_reaches_the_tile_is_dropped) {
    log_in_and_build(fix(at(0.5, 0.5)));
    // 0.1 of a tile beyond the right edge, sure to within 0.2 of a tile: it could be inside.
    auto p = at(1.1, 0.5);
    // The circle runs from 0.9 to 1.3 across, so it crosses the edge at 1. The current tile is
    // left alone, and the next fix is again compared with the old one.
    engine::locations().report_location(fix(p, metres(0.2, p)));
    EXPECT_EQ(geo_requests(), 0u);
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(*view->map().current_tile(), tile);
    EXPECT_EQ(view->ui.user_location_pin->location(), p) << "the pin moves all the same";
    // Just short of the edge it goes ahead; a later, more accurate fix decides.
    engine::locations().report_location(fix(p, metres(0.09, p)));
    // With a radius of 0.09 the circle ends at 1.01, just outside the old tile, so the same point
    // now counts as a move.
    EXPECT_EQ(*view->map().current_tile(), (velmora2::tile_index{tile.x + 1, tile.y}));
}

TEST_F(main_view_map_test, a_fix_on_the_far_edges_skips_the_accuracy_test_and_moves) {
    // At zoom 1 longitude 0 is x = 1 and latitude 0 is y = 1 exactly: the far edges of tile
    // (0, 0). A fix there counts as inside, so its accuracy is not tested, and its floor is the
    // next tile.
    player_parts = {tile_node(1, 0, 0, "North", "West"), place_node({10, -10})};
    log_in_and_build(fix({10, -10}));
    // At this zoom 2000 km is about 0.1 of a tile, and the point lies right on the edge. The
    // accuracy test would have dropped this fix had it been run.
    engine::locations().report_location(fix({10, 0}, 2'000'000));
    EXPECT_EQ(*view->map().current_tile(), (velmora2::tile_index{1, 0}));
    EXPECT_EQ(ui::event_view::count(), 1u);
    // The current tile is now (1, 0), whose far edge in y is the equator. Longitude 10 gives x of
    // about 1.06, so the floor is (1, 1). No answer is scripted, so the first overlay is still
    // open and the count reaches 2.
    engine::locations().report_location(fix({0, 10}, 2'000'000));
    EXPECT_EQ(*view->map().current_tile(), (velmora2::tile_index{1, 1}));
    EXPECT_EQ(ui::event_view::count(), 2u);
}

TEST_F(main_view_map_test, the_accuracy_test_against_the_tile_edges) {
    // Covers x from 10 to 11 and y from 20 to 21. The point and the radius passed below are both
    // in tile units.
    velmora2::tile_index t{10, 20};
    // A circle that encloses the whole tile meets none of its edges.
    EXPECT_FALSE(ui::main_view_map_panel::accuracy_circle_meets_tile({10.5, 20.5}, t, 5));
    // The farthest corners are about 2.06 away, well within the radius of 5, so the circle's line
    // passes around the tile without touching it.
    EXPECT_FALSE(ui::main_view_map_panel::accuracy_circle_meets_tile({12, 20.5}, t, 5));
    // Reaching an edge, touching it included.
    EXPECT_TRUE(ui::main_view_map_panel::accuracy_circle_meets_tile({11.2, 20.5}, t, 0.25));
    // The gap is 11.25 - 11 = 0.25, equal to the radius. These values are exact in binary, so the
    // touching case does not hang on rounding.
    EXPECT_TRUE(ui::main_view_map_panel::accuracy_circle_meets_tile({11.25, 20.5}, t, 0.25));
    EXPECT_FALSE(ui::main_view_map_panel::accuracy_circle_meets_tile({11.3, 20.5}, t, 0.25));
    // Near a corner from outside both edges.
    EXPECT_TRUE(ui::main_view_map_panel::accuracy_circle_meets_tile({11.1, 21.1}, t, 0.2));
    // Distance is measured to the corner (11, 21): 0.2 on both axes gives about 0.28, more than
    // the radius of 0.2. In the line above, 0.1 on both axes gives about 0.14, which is within it.
    EXPECT_FALSE(ui::main_view_map_panel::accuracy_circle_meets_tile({11.2, 21.2}, t, 0.2));
    // An accuracy of 0 never meets an edge from outside, also on an edge's line.
    EXPECT_FALSE(ui::main_view_map_panel::accuracy_circle_meets_tile({9.5, 20}, t, 0));
    EXPECT_FALSE(ui::main_view_map_panel::accuracy_circle_meets_tile({12, 22}, t, 0));
}

TEST_F(main_view_map_test, an_accuracy_circle_enclosing_the_tile_lets_the_switch_go_ahead) {
    log_in_and_build(fix(at(0.5, 0.5)));
    auto p = at(-0.2, 0.5);
    // The farthest corners are 1.2 across and 0.5 down, about 1.3 away, so a radius of 3 takes in
    // the whole tile. No edge is met and the switch goes ahead, however vague the fix is.
    engine::locations().report_location(fix(p, metres(3, p)));
    EXPECT_EQ(*view->map().current_tile(), (velmora2::tile_index{tile.x - 1, tile.y}));
    EXPECT_EQ(ui::event_view::count(), 1u);
}

TEST_F(main_view_map_test, a_forced_fix_always_sends_and_keeps_the_current_tile) {
    log_in_and_build(fix(at(0.5, 0.5)));
    // This point is inside the current tile, where an ordinary fix would send nothing.
    view->map().location_updated(fix(at(0.6, 0.6)), true);
    EXPECT_EQ(ui::event_view::count(), 1u);
    view->map().location_updated(fix(at(2.5, 0.5)), true);
    EXPECT_EQ(ui::event_view::count(), 2u);
    EXPECT_EQ(*view->map().current_tile(), tile) << "a forced fix leaves the current tile as it was";
    // One scripted answer for each of the two requests, so that both overlays close.
    server->reply(std::string(proto::update_geo_position_path));
    server->reply(std::string(proto::update_geo_position_path));
    run_network();
    EXPECT_EQ(geo_requests(), 2u);
    EXPECT_EQ(ui::event_view::count(), 0u);
}

TEST_F(main_view_map_test, an_invalid_fix_places_the_pin_at_the_stored_place_and_sends_the_record_as_received) {
    log_in_and_build(fix(at(0.5, 0.5)));
    // The coordinates 1 and 2 must turn up nowhere: the pin goes to the stored place, and the
    // request holds the invalid flag without a latitude. Forcing the fix makes the request
    // certain.
    view->map().location_updated(engine::location{1, 2, false, 7}, true);
    EXPECT_EQ(view->ui.user_location_pin->location(), berlin);
    server->reply(std::string(proto::update_geo_position_path));
    run_network();
    ASSERT_EQ(geo_requests(), 1u);
    const auto* loc = server->requests().back().body.child(proto::location);
    EXPECT_FALSE(loc->child(proto::location_valid)->flag());
    EXPECT_EQ(loc->child(proto::latitude), nullptr);
}

TEST_F(main_view_map_test, without_the_players_tile_a_fix_moves_only_the_pin) {
    // Clearing the parts removes the stored place along with the tile, so the login below passes a
    // valid location. With no current tile to compare with, even a fix five tiles away sends
    // nothing.
    player_parts.clear();
    log_in_and_build(fix(berlin));
    EXPECT_FALSE(view->map().current_tile());
    EXPECT_EQ(view->ui.geoname->text(), "");
    engine::locations().report_location(fix(at(5.5, 5.5)));
    EXPECT_EQ(view->ui.user_location_pin->location(), at(5.5, 5.5));
    // Both counts are unsigned, so their sum is 0 only when each of them is 0.
    EXPECT_EQ(geo_requests() + ui::event_view::count(), 0u);
}

TEST_F(main_view_map_test, the_location_bar_shows_the_names_exactly_as_the_server_gave_them) {
    // The names hold colour markup, an HTML tag, format placeholders and an unclosed bracket.
    // Parsing or formatting anywhere on the way to the label would change the text.
    player_parts[0] = tile_node(zoom, tile.x, tile.y, "[c v='#FF0000']Red[/c] & <b>", "{0} %s [[x");
    log_in_and_build();
    EXPECT_EQ(view->ui.geoname->text(), "[c v='#FF0000']Red[/c] & <b>/{0} %s [[x");
}

TEST_F(main_view_map_test, destroy_disconnects_the_location_handler) {
    log_in_and_build(fix(at(0.5, 0.5)));
    view->destroy();
    // The location provider lives on after the screen, so a handler left connected would still
    // move the pin and open an overlay for this fix three tiles away.
    engine::locations().report_location(fix(at(3.5, 3.5)));
    EXPECT_EQ(view->ui.user_location_pin->location(), at(0.5, 0.5));
    EXPECT_EQ(ui::event_view::count(), 0u);
}

TEST_F(main_view_map_test, this_build_scrolls_freely_and_moves_the_camera_to_a_dealer) {
    this_builds_features();
    log_in_and_build(fix(at(0.5, 0.5)));
    ASSERT_TRUE(view->ui.map_tile->behaviour());
    EXPECT_STREQ(view->ui.map_tile->behaviour()->name(), "free_scroll");
    // Only the scroll lock creates the binding behaviour. It is null here, so code that uses
    // `bind_behaviour()` has to check it first.
    EXPECT_FALSE(view->map().bind_behaviour());
    auto dealer = at(0.8, 0.2);
    // With focus on deal off, choosing the dealer is what moves the camera, sets the zoom and
    // raises the tile event; the start of the deal then has nothing to do.
    view->map().dealer_selected(dealer);
    EXPECT_EQ(view->ui.map_tile->getCenter(), dealer);
    EXPECT_EQ(view->ui.map_tile->getZoom(), 15.0);
    EXPECT_EQ(velmora2::TileDatabase().getCurrentEvent(), "dealer_trade");
    view->map().deal_started(at(0.1, 0.1));
    EXPECT_EQ(view->ui.map_tile->getCenter(), dealer) << "a deal that starts moves nothing";
    // The market opening brings the camera home.
    view->show_map(false);
    view->hide_map(false);
    EXPECT_EQ(view->ui.map_tile->getCenter(), at(0.5, 0.5));
    EXPECT_EQ(velmora2::TileDatabase().getCurrentEvent(), "home");
}

TEST_F(main_view_map_test, with_the_scroll_lock_the_map_binds_to_home_and_to_the_overlays_focus) {
    // The features service's defaults: scroll lock on, focus on deal off, HD tiles off.
    log_in_and_build(fix(at(0.5, 0.5)));
    ASSERT_TRUE(view->map().bind_behaviour());
    // The map and the panel share one behaviour object, so a new bound point set through the panel
    // reaches the map directly.
    EXPECT_EQ(view->ui.map_tile->behaviour(), view->map().bind_behaviour());
    ASSERT_TRUE(view->map().bind_behaviour()->bound_point());
    EXPECT_EQ(*view->map().bind_behaviour()->bound_point(), at(0.5, 0.5));
    (void)screen();  // lays the screen out
    // The overlay reports its focus in screen coordinates, and the panel turns it back into a
    // place on the map. `project` needs the laid-out size, and the round trip is why the latitude
    // is compared with a tolerance.
    auto focus = view->ui.map_tile->project(at(0.9, 0.9));
    view->ui.dealers_overlay->FocusChanged.notify(focus);
    ASSERT_TRUE(view->map().bind_behaviour()->bound_point());
    EXPECT_NEAR(view->map().bind_behaviour()->bound_point()->latitude, at(0.9, 0.9).latitude, 1e-6);
}

TEST_F(main_view_map_test, with_focus_on_deal_the_camera_waits_for_the_deal) {
    // The scroll lock keeps its default of on, so the bound point has to follow the deal as well
    // as the camera.
    velmora2::ClientFeatures().setState("map_dealer_focus_on_deal", true);
    log_in_and_build(fix(at(0.5, 0.5)));
    auto centre = view->ui.map_tile->getCenter();
    view->map().dealer_selected(at(0.9, 0.1));
    EXPECT_EQ(view->ui.map_tile->getCenter(), centre);
    view->map().deal_started(at(0.9, 0.1));
    EXPECT_EQ(view->ui.map_tile->getCenter(), at(0.9, 0.1));
    EXPECT_EQ(*view->map().bind_behaviour()->bound_point(), at(0.9, 0.1));
    EXPECT_EQ(velmora2::TileDatabase().getCurrentEvent(), "dealer_trade");
}

TEST_F(main_view_map_test, the_tile_scale_follows_the_level_unless_hd_tiles_are_off) {
    struct row {
        bool hd_off;
        int level;
        double scale;
    };
    // Level 4 is the threshold: 3 gives 4.0, while 4 and above give 2.0. With HD tiles off the
    // scale stays 4.0 at either level. The feature is set before each fresh login and build.
    for (auto r : {row{false, 3, 4.0}, row{false, 4, 2.0}, row{false, 9, 2.0}, row{true, 4, 4.0}, row{true, 1, 4.0}}) {
        SCOPED_TRACE(std::to_string(r.level) + (r.hd_off ? " hd off" : ""));
        velmora2::ClientFeatures().setState("map_disable_hd_tiles", r.hd_off);
        log_in_player(r.level);
        build();
        EXPECT_EQ(view->ui.map_tile->tile_scale(), r.scale);
    }
}

TEST_F(main_view_map_test, the_scale_changes_on_the_stats_change_that_reaches_level_4) {
    this_builds_features();
    log_in_player(3);
    build();
    EXPECT_EQ(view->ui.map_tile->tile_scale(), 4.0);
    velmora2::Player_GetInstance()->addRespectPoints(1'000'000);
    // Makes sure the points really carried the player past the threshold; otherwise a failing
    // scale check could be blamed on the wrong thing. The screen is not built again in between.
    EXPECT_GE(velmora2::Player_GetInstance()->getLevel(), 4);
    EXPECT_EQ(view->ui.map_tile->tile_scale(), 2.0);
}

// `owner` is the id of a profile from the same reply; that profile tells whether the dealer is a
// real player.
xml_node shop(std::string id, std::string owner, geo_point p) {
    return xml_node::element(std::string(proto::shop),
                             {xml_node::leaf(std::string(proto::id), id), xml_node::leaf(std::string(proto::shop_owner), owner),
                              xml_node::leaf(std::string(proto::shop_kind), "dealer"),
                              xml_node::leaf(std::string(proto::latitude), p.latitude),
                              xml_node::leaf(std::string(proto::longitude), p.longitude)});
}

// `real` decides what a tap on the contact does: a chat opens for a player and nothing happens for
// one of the game's own dealers.
xml_node profile(std::string id, std::string nickname, bool real) {
    return xml_node::element(std::string(proto::profile),
                             {xml_node::leaf(std::string(proto::id), id), xml_node::leaf(std::string(proto::nickname), nickname),
                              xml_node::leaf(std::string(proto::profile_level), 3),
                              xml_node::leaf(std::string(proto::profile_is_player), real)});
}

TEST_F(main_view_map_test, the_dealers_network_reloads_with_the_shops_and_contacts_open_chats_only_with_players) {
    reply_parts = {xml_node::element(std::string(proto::profiles),
                                     {profile("7", "[b]Vex[/b]", true), profile("npc-1", "Slim", false)}),
                   xml_node::element(std::string(proto::shops), {shop("s1", "7", at(0.3, 0.3)), shop("s2", "npc-1", at(0.6, 0.6))})};
    log_in_and_build(fix(at(0.5, 0.5)));
    EXPECT_EQ(view->ui.dealers_overlay->dealer_count(), 2u);

    // The two taps that must do nothing come first, so the empty call list proves both before the
    // player's tap adds its entry.
    view->ui.dealers_overlay->ContactSelected.notify("npc-1");
    view->ui.dealers_overlay->ContactSelected.notify("nobody");
    EXPECT_TRUE(nav->calls.empty()) << "the game's dealers and unknown profiles open nothing";
    view->ui.dealers_overlay->ContactSelected.notify("7");
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"open_chat 7"}));
    // What the shell's navigator opens for it: the private chat over the messages tab (its
    // news tab loads the empty archive once).
    server->reply(std::string(proto::news_path));
    auto inbox = ui::inbox::show_chat("7");
    ASSERT_TRUE(inbox);
    tick(1.0 / 60, 30);
    EXPECT_EQ(inbox->active_category, ui::inbox::TAB_RECENT);
    ASSERT_EQ(inbox->menu_stack().size(), 2u);
    auto chat = std::dynamic_pointer_cast<ui::widgets::inbox_private_chat>(inbox->menu_stack().back());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->profile_id, "7");
    EXPECT_EQ(chat->ui.nickname->text(), "[b]Vex[/b]") << "the nickname as it is, on a plain label";
    inbox->finalize();

    // A move's answer brings the next tile's shops: the overlay follows.
    server->reply(std::string(proto::update_geo_position_path),
                  {xml_node::element(std::string(proto::shops), {shop("s9", "npc-1", at(1.5, 0.5))})});
    // The fix lies in the next tile and so triggers the request answered above. The one shop in
    // that answer replaces the two from the login: the count falls to 1 and does not grow to 3.
    engine::locations().report_location(fix(at(1.5, 0.5)));
    run_network();
    EXPECT_EQ(view->ui.dealers_overlay->dealer_count(), 1u);
}

TEST_F(main_view_map_test, map_locks_for_the_tutorials) {
    log_in_and_build();
    view->show_map(false);
    // Two separate locks: this one turns off the map's input altogether, while `lock_map_move`
    // only sets the move lock. Each has its own unlock call, which a tutorial must make when it is
    // done.
    view->map().lock_map();
    EXPECT_FALSE(view->ui.map_tile->input_enabled());
    view->map().unlock_map();
    EXPECT_TRUE(view->ui.map_tile->input_enabled());
    view->map().lock_map_move();
    EXPECT_TRUE(view->ui.map_tile->move_locked());
    view->map().unlock_map_move();
    EXPECT_FALSE(view->ui.map_tile->move_locked());
}

}  // namespace
