// The simulated server's tutorials: the trigger it names for the player, the steps the player
// reports, and a finished tutorial that stays finished across a restart of the app.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/network/network.hpp"
#include "native/network/tutorial_step.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

// Each start builds a new server over the same data folder, so whatever a test still finds after a
// second start must have been saved there by the server before it.
class simulated_tutorials_test : public velmora_test::session {
protected:
    // The app starts afresh over the same data folder (a restart).
    void start_app() {
        // The reset comes first because the lines after it set up the services anew; a data folder
        // or log sink set earlier would belong to the services thrown away.
        engine::reset_services();
        engine::files().set_root(data_dir());
        engine::logs().install([](engine::log_level, std::string_view) {});
        engine::logs().start_recording();
        callbacks = std::make_shared<velmora_test::callback_recorder>();
        net::install_callbacks(callbacks);
        sim = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
        net::set_server(sim);
        // The login only queues a request. Running the network here lets its answer arrive, so a
        // test can read the trigger and the account as soon as the start returns.
        net::login({}, [] {});
        run_network();
    }
    // This is what the app has learned from the answers so far, while account() reads the server's
    // own record. The two may differ until the next answer arrives.
    static std::string trigger() { return velmora2::Player_GetInstance()->getActiveTrigger(); }
    // The lookup's result is dereferenced without a check, so this may be called only after a
    // login has been answered.
    const velmora2::native::server_world::account& account() const { return *sim->world().find(sim->session_account()); }
    // A step request with these fields as texts; answers the refusal's code (0 when taken).
    int send_step(std::vector<xml_node> fields) {
        // The request is built by hand because net::record_tutorial_step takes a complete step,
        // and the tests need to leave fields out or send texts such as "yes" for finalize.
        velmora2::online_request r;
        r.url = std::string(proto::record_tutorial_step_path);
        r.body = xml_node::element(std::string(proto::request_root), std::move(fields));
        int code = 0;
        // The handler writes to a local variable by reference, so the network has to run before
        // this method returns. If no refusal comes, the code keeps its 0.
        r.on_server_error = [&code](const velmora2::request_error& e) {
            code = e.code;
            return true;
        };
        net::push_back(std::move(r));
        run_network();
        return code;
    }
    static xml_node leaf(std::string_view name, std::string text) { return xml_node::leaf(std::string(name), std::move(text)); }

    std::shared_ptr<velmora2::native::simulated_server> sim;
};

TEST_F(simulated_tutorials_test, a_finished_tutorial_clears_its_trigger_and_stays_finished_after_a_restart) {
    start_app();
    EXPECT_EQ(trigger(), "INITIAL") << "a new player goes through world.json's first tutorial";
    net::record_tutorial_step({"INITIAL", "37_finished", true});
    run_network();
    EXPECT_EQ(trigger(), "") << "nothing more by itself";
    EXPECT_EQ(sim->offer_tutorial("CREW"), "");
    // The offer changed only the server's side. The app's trigger is renewed by an answer, so the
    // test asks for the state before it looks again.
    net::request_state();
    run_network();
    EXPECT_EQ(trigger(), "CREW") << "the next answer carries it";

    // Steps on the way are kept without finishing; the last one finishes it.
    net::record_tutorial_step({"CREW", "3_message2", false});
    run_network();
    // The server keeps one step for each tutorial, the latest: "3_message2" here, replaced by
    // "10_unnamed_stage_10" once the last step is taken.
    EXPECT_EQ(account().tutorial_steps.at("CREW"), "3_message2");
    EXPECT_EQ(account().finished_tutorials, std::set<std::string>{"INITIAL"});
    EXPECT_EQ(trigger(), "CREW");
    net::record_tutorial_step({"CREW", "10_unnamed_stage_10", true});
    run_network();
    EXPECT_EQ(trigger(), "") << "the answer carries the trigger cleared";
    EXPECT_EQ(account().tutorial_steps.at("CREW"), "10_unnamed_stage_10");
    EXPECT_TRUE(callbacks->calls.empty());

    start_app();
    EXPECT_EQ(trigger(), "");
    // The set is ordered by name, not by when a tutorial was finished, so CREW stands before
    // INITIAL.
    EXPECT_EQ(account().finished_tutorials, (std::set<std::string>{"CREW", "INITIAL"}));
    EXPECT_EQ(sim->offer_tutorial("CREW"), "the player has finished CREW already");
    EXPECT_EQ(sim->offer_tutorial("HEAT"), "") << "another one may still come";
    // HEAT was offered after the last answer the app received, so only a trigger saved by the
    // server can reach the app through this new login.
    start_app();
    EXPECT_EQ(trigger(), "HEAT") << "a trigger is saved with the world";
}

TEST_F(simulated_tutorials_test, malformed_steps_and_names_are_refused_and_change_nothing) {
    start_app();
    // The trigger a new player begins with is remembered instead of written out, so the last check
    // holds whichever tutorial world.json names first.
    const std::string trigger_before = account().active_trigger;
    struct row {
        const char* why;
        std::vector<xml_node> fields;
    };
    // Each row spoils a single field and leaves the others acceptable, so a refusal can be put
    // down to that field alone.
    const std::vector<row> rows{
        {"no finalize", {leaf(proto::tutorial_name, "CREW"), leaf(proto::tutorial_step_name, "1_a")}},
        {"no name", {leaf(proto::tutorial_step_name, "1_a"), leaf(proto::tutorial_finalize, "true")}},
        {"a lower-case name",
         {leaf(proto::tutorial_name, "crew"), leaf(proto::tutorial_step_name, "1_a"), leaf(proto::tutorial_finalize, "true")}},
        {"a name with mark-up",
         {leaf(proto::tutorial_name, "<b>"), leaf(proto::tutorial_step_name, "1_a"), leaf(proto::tutorial_finalize, "true")}},
        {"an empty step",
         {leaf(proto::tutorial_name, "CREW"), leaf(proto::tutorial_step_name, ""), leaf(proto::tutorial_finalize, "true")}},
        {"a step too long",
         {leaf(proto::tutorial_name, "CREW"), leaf(proto::tutorial_step_name, std::string(129, 'x')),
          leaf(proto::tutorial_finalize, "true")}},
        {"finalize neither true nor false",
         {leaf(proto::tutorial_name, "CREW"), leaf(proto::tutorial_step_name, "1_a"), leaf(proto::tutorial_finalize, "yes")}},
    };
    for (const auto& r : rows) {
        // The trace names the row in a failure message, as the check below looks the same for each
        // of them.
        SCOPED_TRACE(r.why);
        EXPECT_EQ(send_step(r.fields), proto::error_bad_request);
    }
    // Both collections belong to a player who has just been made, so one refused step that was
    // stored anyway would show here.
    EXPECT_TRUE(account().tutorial_steps.empty());
    EXPECT_TRUE(account().finished_tutorials.empty());
    EXPECT_EQ(sim->offer_tutorial(""), "a trigger name is 1 to 32 capital letters, digits or underscores");
    // The name has 33 capital letters, one more than the 32 allowed, so only its length can be the
    // reason.
    EXPECT_EQ(sim->offer_tutorial(std::string(33, 'A')), "a trigger name is 1 to 32 capital letters, digits or underscores");
    EXPECT_EQ(account().active_trigger, trigger_before);
}

// The developer's switch for new players: from now on they start without a tutorial (or with
// another); a name that is no tutorial name is refused and changes nothing. A player made
// before keeps the trigger it got.
TEST_F(simulated_tutorials_test, the_first_tutorial_of_new_players_can_be_switched) {
    // The test does not use start_app, which would log in at once: the player is made at the first
    // login, and the switch has to be set before that.
    engine::files().set_root(data_dir());
    sim = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
    EXPECT_EQ(sim->set_new_player_trigger("crew"), "a trigger name is 1 to 32 capital letters, digits or underscores");
    EXPECT_EQ(sim->set_new_player_trigger(""), "");
    net::set_server(sim);
    net::login({}, [] {});
    run_network();
    EXPECT_EQ(trigger(), "") << "started without the initial tutorial";
    // Starting without a tutorial is not the same as having finished it, so the record of finished
    // ones must stay empty.
    EXPECT_TRUE(account().finished_tutorials.empty()) << "nothing recorded as finished";
}

TEST_F(simulated_tutorials_test, a_trigger_can_be_offered_only_to_a_logged_in_player) {
    engine::files().set_root(data_dir());
    // The server is neither handed to the network nor logged in to, so it has no session whose
    // player could take the trigger.
    sim = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
    EXPECT_EQ(sim->offer_tutorial("INITIAL"), "no player has logged in");
}

}  // namespace
