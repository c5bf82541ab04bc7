#pragma once
// The main screen in a harness standing in for the game start: built with the view builder as
// the first window of a window stack, initialised after a scripted login. Tests may add parts
// to the login's player (`player_parts`: a tile, a place, bonuses, a trigger) and to the login
// reply (`reply_parts`: shops and profiles) before `log_in_player`. The screen gets a recording
// navigator (`nav`): what it opens elsewhere and asks the shell is read there.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/geo.hpp"
#include "native/server/protocol.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/recording_navigator.hpp"
#include "tests/support/records.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

class main_view_fixture : public dialog_fixture, public native_session {
protected:
    using xml_node = velmora2::xml_node;

    void SetUp() override {
        dialog_fixture::SetUp();
        util::bootstrap();
        start_session();
        // As the game module does: the game's own controller, known to the facade.
        network::online_controller().install_game_controller(network::game_online_controller::create());
    }

    static xml_node leaf(std::string_view name, util::value v) { return xml_node::leaf(std::string(name), std::move(v)); }

    static xml_node courier(int id, int tag, int state, double end_time) {
        namespace proto = velmora2::native::protocol;
        return xml_node::element(std::string(proto::courier), {leaf(proto::id, id), leaf(proto::courier_tag, tag),
                                                               leaf(proto::courier_state, state), leaf(proto::end_time, end_time)});
    }

    // The player's tile and place parts.
    static xml_node tile_node(int zoom, int x, int y, std::string country, std::string place) {
        namespace proto = velmora2::native::protocol;
        return xml_node::element(std::string(proto::tile), {leaf(proto::tile_zoom, zoom), leaf(proto::tile_x, x), leaf(proto::tile_y, y),
                                                            leaf(proto::tile_country, std::move(country)),
                                                            leaf(proto::tile_place, std::move(place))});
    }
    static xml_node place_node(velmora2::geo_point p) {
        namespace proto = velmora2::native::protocol;
        return xml_node::element(std::string(proto::location), {leaf(proto::latitude, p.latitude), leaf(proto::longitude, p.longitude)});
    }

    // Logs in a player of that level with that gold and heat points (price 0.2 gold a point).
    void log_in_player(int level = 1, std::int64_t gold = 10, double heat_points = 0) {
        namespace proto = velmora2::native::protocol;
        auto player = player_node("p1", "Rook", level, 0, 500, gold);
        player.children.push_back(
            xml_node::element(std::string(proto::couriers), {courier(1, 4, 1, start_time + 60), courier(2, 6, 0, 0)}));
        player.children.push_back(xml_node::element(
            std::string(proto::police_exposure),
            {leaf(proto::exposure_points, heat_points), leaf(proto::exposure_max_points, 100.0),
             leaf(proto::exposure_cooldown_rate, 0.0), leaf(proto::exposure_time, start_time),
             leaf(proto::exposure_price_per_point, 0.2)}));
        for (const auto& part : player_parts) player.children.push_back(part);
        std::vector<xml_node> reply{leaf(proto::session, "s-1"), leaf(proto::server_time, start_time), player};
        for (const auto& part : reply_parts) reply.push_back(part);
        log_in(std::move(reply));
    }

    void build(bool init = true, velmora2::geo_location location = {}) {
        view = ui::core::view::builder<ui::main_view>().build(nav);
        stack = ui::core::stacked_window::builder(view).build();
        ui::core::view_controller().set_root_view(*stack);
        velmora2::window_frame().stack = stack;
        velmora2::window_frame().main_view = view;
        velmora2::window_frame().navigator = nav;
        if (init) {
            view->init(location);
            view->moved_to_foreground();
        }
    }

    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& r : engine::sounds().played()) out.push_back(r.id);
        return out;
    }

    // A new server state for the player, changed by `edit`.
    static void server_state(const std::function<void(velmora2::player_state&)>& edit) {
        auto s = velmora2::Player_GetInstance()->state();
        edit(s);
        velmora2::native::receive_player_state(std::move(s));
    }

    // Steps `n` frames of 1/60 s.
    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine::frames().tick(1.0 / 60);
    }

    std::vector<xml_node> player_parts;
    std::vector<xml_node> reply_parts;
    // What the screen asks of the shell; every `build` hands the screen this one.
    std::shared_ptr<recording_navigator> nav = std::make_shared<recording_navigator>();
    std::shared_ptr<ui::main_view> view;
    std::shared_ptr<ui::core::stacked_window> stack;
};

}  // namespace velmora_test
