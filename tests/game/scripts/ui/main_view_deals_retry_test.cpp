// The main screen's deal flow over the simulated game server when the answer of a deal is lost
// after the server made it: the connection failure is reported, the player tries again, and
// the server's first answer comes back: the runner sets off once, nothing else is reported
// (no critical error that would send the player back to the login).

#include "game/scripts/ui/main_view_deals.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "native/core/player.hpp"
#include "native/core/shops.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "native/widgets/commodities.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

class deal_retry_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        // The world's rules without the police, so that every deal sends its runner.
        auto dir = data_dir() / "rules";
        std::filesystem::create_directories(dir);
        for (const auto& f : std::filesystem::directory_iterator(velmora2::native::default_data_dir()))
            std::filesystem::copy_file(f.path(), dir / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
        nlohmann::json world;
        std::ifstream(dir / "world.json") >> world;
        world["trades"]["chase_chance"] = 0;
        world["trades"]["chase_chance_heat"] = 0;
        std::ofstream(dir / "world.json") << world.dump(2);
        sim = std::make_shared<velmora2::native::simulated_server>(dir);
        velmora2::native::network::set_server(sim);
        velmora2::native::network::login({}, [] {});
        run_network();
        ASSERT_TRUE(velmora2::Player_IsCreated());
        build();
        card = std::make_shared<velmora2::native::commodities_card>();
        engine::sounds().clear_record();
    }
    void settle() {
        for (int i = 0; i < 120 && !view->ui.animations.empty(); ++i) frames();
    }

    void lost_then_tried_again(bool purchase) {
        auto model = velmora2::Shops().get(1);
        ASSERT_TRUE(model);
        const auto& rows = purchase ? model->offers() : model->orders();
        ASSERT_FALSE(rows.empty());
        const auto row = rows.front();
        sim->raise(velmora2::native::raised_condition::answer_lost);
        if (purchase) view->deals().purchase_items(*card, 1, row, 1, [] {});
        else view->deals().sell_items(*card, 1, row, 1);
        settle();
        run_network();
        EXPECT_EQ(callbacks->calls, std::vector<std::string>{"network_state_error()"});
        EXPECT_EQ(sim->world().deals_made, 1) << "the server made the deal";
        EXPECT_FALSE(velmora2::Player_GetInstance()->getCourierAt(0)->isBusy()) << "the player does not know yet";

        velmora2::native::network::repeat_last_request();  // what "Try again" does
        run_network();
        settle();
        EXPECT_EQ(callbacks->calls.size(), 1u) << "nothing else reported: no critical error";
        EXPECT_EQ(sim->world().deals_made, 1) << "not made twice";
        EXPECT_TRUE(velmora2::Player_GetInstance()->getCourierAt(0)->isBusy()) << "the runner is on its way";
        auto heard = engine::sounds().heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string(ui::deal_assets::sound_runner_start)), 1);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string(ui::deal_assets::sound_error)), 0);
        EXPECT_EQ(ui::event_view::count(), 0u) << "the busy overlay is gone";
    }

    std::shared_ptr<velmora2::native::simulated_server> sim;
    std::shared_ptr<velmora2::native::commodities_card> card;
};

TEST_F(deal_retry_test, a_purchase_whose_answer_was_lost_goes_through_once_when_tried_again) { lost_then_tried_again(true); }

TEST_F(deal_retry_test, a_sale_whose_answer_was_lost_goes_through_once_when_tried_again) { lost_then_tried_again(false); }

}  // namespace
