/*
 * Drives the client's real network code against a game server running in the same process, whose
 * world is kept in a file. Restarts are played by calling start_app again: it drops the client's
 * state and opens a new server on the saved world, so whatever is still there afterwards was
 * stored. start_app must come before login, and a test that needs game tables loads the databases
 * between the two. The checks compare three views of the same facts: the client's player, the
 * server's world in memory and the world as saved. Failures of the connection or session are
 * raised on the server and watched through the recorded callbacks.
 */
#include "native/server/simulated_server.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/account.hpp"
#include "native/network/network.hpp"
#include "native/network/dev_requests.hpp"
#include "native/network/reset_heat.hpp"
#include "native/network/share_reward.hpp"
#include "native/server/protocol.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

// Unlike a plain session, nothing is logged in here until the test asks for it, so requests
// without a session and the state of the server before a login can be checked too.
class simulated_server_test : public velmora_test::session {
protected:
    // The app starts: a fresh engine and native core over the same data folder, talking to a
    // new simulated server that reads the saved world.
    // `real_time` is the app's real clock; none, as tests and the scripted session run, keeps
    // the saved clock.
    void start_app(velmora2::native::real_clock real_time = nullptr) {
        // The reset must come first: it clears the player and the former run's services, and
        // everything installed below belongs to the new run.
        engine::reset_services();
        engine::files().set_root(data_dir());
        engine::logs().install([](engine::log_level, std::string_view) {});
        // logged() searches these recorded texts, so recording has to begin before the server is
        // made, as the server writes about the saved clock when it starts.
        engine::logs().start_recording();
        callbacks = std::make_shared<velmora_test::callback_recorder>();
        net::install_callbacks(callbacks);
        sim = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir(), std::move(real_time));
        net::set_server(sim);
    }
    // With an id, the client presents itself as that Facebook user; without one, the identity
    // source is left as it is.
    void login(const std::string& facebook_id = "") {
        if (!facebook_id.empty())
            net::set_identity_source([facebook_id] {
                return std::vector<velmora2::social_identity>{{"FACEBOOK", facebook_id, "", "tok"}};
            });
        net::login({}, [] {});
        run_network();
    }
    // Returns the refusal, or a code of 0 when the name was taken. Other tests also use it simply
    // as a harmless request that makes the server answer.
    velmora2::request_error change_name(const std::string& name) {
        velmora2::online_request r;
        r.url = std::string(proto::change_profile_path);
        r.body = xml_node::element("request", {xml_node::leaf("nickname", name)});
        velmora2::request_error seen{};
        r.on_server_error = [&seen](const velmora2::request_error& e) {
            seen = e;
            return true;
        };
        net::push_back(std::move(r));
        run_network();
        return seen;
    }
    std::shared_ptr<velmora2::native::simulated_server> sim;
};

// The world's chatting players are known at every login, so a conversation with one of them
// opens after a restart without a new message from them.
TEST_F(simulated_server_test, the_login_tells_the_profiles_of_the_worlds_chatting_players) {
    start_app();
    velmora2::native::load_databases();
    // With an empty table the highest level would be 0 and the check of the clamped level at the
    // end would mean little.
    ASSERT_GT(velmora2::LevelsDatabase().size(), 0u);
    login();
    ASSERT_TRUE(velmora2::Player_IsCreated());
    auto marlo = velmora2::ProfileDatabase().get("4101");
    ASSERT_TRUE(marlo.get());
    EXPECT_EQ(marlo->getNickname(), "Marlo");
    EXPECT_EQ(marlo->getLevel(), 7);
    EXPECT_EQ(marlo->getAvatarUrl(), "https://files.example.com/velmora/avatars/4101.png");
    EXPECT_TRUE(marlo->isPlayer());
    auto top = velmora2::ProfileDatabase().get("4106");
    ASSERT_TRUE(top.get());
    EXPECT_EQ(top->getLevel(), static_cast<int>(velmora2::LevelsDatabase().size()))
        << "a level beyond the game's levels is the highest one";
}

// Covers three logins: the first makes the account, the second finds it after a restart, and the
// third, with a Facebook identity, gets a different one.
TEST_F(simulated_server_test, the_first_login_makes_a_profile_and_later_ones_find_it_across_a_restart) {
    start_app();
    login();
    ASSERT_TRUE(velmora2::Player_IsCreated());
    auto first = velmora2::Player_GetInstance()->state();
    EXPECT_EQ(first.nickname, "Hustler1");
    EXPECT_EQ(first.money, 500);
    EXPECT_EQ(first.gold, 10);
    // The markup characters and quotes have to survive both the XML of the request and the saved
    // file, which the second run below reads back.
    EXPECT_EQ(change_name("Rook <&> \"x\"").code, 0);
    EXPECT_EQ(velmora2::Player_GetInstance()->getNickname(), "Rook <&> \"x\"");
    EXPECT_TRUE(engine::files().exists(velmora2::native::world_state_path));
    EXPECT_FALSE(engine::files().exists("/home/world.dump"));

    start_app();
    // The restart has dropped the player, so the state read after the next login comes from the
    // server and not from memory left over.
    EXPECT_FALSE(velmora2::Player_IsCreated());
    login();
    auto again = velmora2::Player_GetInstance()->state();
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.nickname, "Rook <&> \"x\"");

    login("fb-5");
    EXPECT_NE(velmora2::Player_GetInstance()->id(), first.id) << "a Facebook identity is an account of its own";
    EXPECT_TRUE(callbacks->calls.empty());
}

// One nickname and whether the server refuses it; `name` becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct name_case {
    const char* name;
    std::string nickname;
    bool refused;
};
// GoogleTest finds this function by the type of its argument and prints the case's name with it,
// instead of the raw bytes of the struct.
void PrintTo(const name_case& c, std::ostream* os) { *os << c.name; }

class simulated_names : public simulated_server_test, public ::testing::WithParamInterface<name_case> {};

TEST_P(simulated_names, follow_the_name_rules) {
    start_app();
    login();
    auto e = change_name(GetParam().nickname);
    EXPECT_EQ(e.code, GetParam().refused ? proto::error_invalid_nickname : 0) << e.description;
}

// The limit is 15, counted in bytes and not in letters: fifteen times "a" passes and sixteen
// fails, and eight times "ä" fails because each takes two bytes in UTF-8, 16 in all. Spaces are
// accepted inside a name but not at its ends.
INSTANTIATE_TEST_SUITE_P(cases, simulated_names,
                         ::testing::Values(name_case{"fifteen", std::string(15, 'a'), false},
                                           name_case{"sixteen", std::string(16, 'a'), true},
                                           name_case{"eight_two_byte_letters", "ääääääää", true},
                                           name_case{"empty", "", true}, name_case{"tab", "ab\tcd", true},
                                           name_case{"leading_space", " ab", true},
                                           name_case{"trailing_space", "ab ", true},
                                           name_case{"inner_space", "a b", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(simulated_server_test, requests_without_a_session_or_to_unknown_paths_are_refused) {
    start_app();
    // Both refusals land here in the order they are made: first the one submitted by hand, then
    // the one sent after the login.
    std::vector<velmora2::request_error> seen;
    velmora2::online_request r;
    r.url = "/api/noSuchThing.do";
    r.body = xml_node::element("request");
    r.on_server_error = [&seen](const velmora2::request_error& e) {
        seen.push_back(e);
        return true;
    };
    // Sent by hand, with no session at all.
    sim->submit({1, std::string(proto::change_profile_path), "", velmora2::write_xml(r.body)},
                [&seen](velmora2::native::wire_reply reply) {
                    auto n = velmora2::read_xml(reply.body);
                    seen.push_back({*n.node->child("error")->child("code")->integer(), ""});
                });
    // The login comes after the request sent by hand, so that one truly has no session, and the
    // unknown path is then refused for its path and not for a missing session.
    login();
    net::push_back(r);
    run_network();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, proto::error_session_expired);
    EXPECT_EQ(seen[1].code, proto::error_bad_request);
}

// An answer is kept under its request id, so a client that repeats a request gets the same answer
// and no second effect. The test alternates names, because repeating the latest name would not
// show whether the work was done again.
TEST_F(simulated_server_test, a_repeated_request_id_gets_the_first_answer_while_it_is_kept) {
    start_app();
    login();
    // Submits directly to the server, so that the test can choose the request id, which the
    // network layer would otherwise set. The text is read right after submit, which relies on the
    // server answering within that call.
    auto rename = [&](const std::string& id, const std::string& name) {
        auto body = xml_node::element("request", {xml_node::leaf("nickname", name)});
        std::string text;
        sim->submit({1, std::string(proto::change_profile_path), net::session(),
                     velmora2::write_xml(body, {{std::string(proto::request_id), id}})},
                    [&text](velmora2::native::wire_reply reply) { text = reply.body; });
        auto reply = velmora2::read_xml(text);
        EXPECT_TRUE(reply.ok()) << text;
        return reply.ok() ? *reply.node : xml_node{};
    };
    // Reads the name from the server's world, since a repeated answer may carry an older name than
    // the account now has.
    auto nickname = [&] { return sim->world().accounts.front().second.nickname; };
    auto answered_name = [](const xml_node& reply) {
        const xml_node* p = reply.child(proto::player);
        return p && p->child(proto::nickname) ? p->child(proto::nickname)->text_form() : std::string("<refused>");
    };
    EXPECT_EQ(answered_name(rename("x", "Ace")), "Ace");
    EXPECT_EQ(answered_name(rename("y", "Bee")), "Bee");
    EXPECT_EQ(answered_name(rename("x", "Ace")), "Ace") << "the first answer again";
    EXPECT_EQ(nickname(), "Bee") << "and not done again";
    // The id "x" is still kept, but for the name "Ace". With a different body it is refused rather
    // than given the old answer, and the account keeps "Bee".
    auto other = rename("x", "Cat");
    ASSERT_NE(other.child(proto::error), nullptr) << "a kept id on another request";
    EXPECT_EQ(other.child(proto::error)->child(proto::error_code)->integer(), proto::error_bad_request);
    EXPECT_EQ(nickname(), "Bee");
    // As many fresh ids as the server keeps answers for push "x" out. They all set "Bee", so the
    // change back to "Ace" afterwards can only come from the request being carried out anew.
    for (std::size_t i = 0; i < velmora2::native::simulated_server::answers_kept; ++i) rename("z" + std::to_string(i), "Bee");
    EXPECT_EQ(answered_name(rename("x", "Ace")), "Ace");
    EXPECT_EQ(nickname(), "Ace") << "no longer kept: done afresh";
}

// --- the real clock: the world goes on while the app is closed ----------------------------------

// The stored world as the file holds it.
util::value saved_world() {
    auto loaded = engine::load_table_dump_file(velmora2::native::world_state_path);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return loaded.value;
}

// Looks for a part of a text among those recorded at exactly this level, so a message logged at
// another level is not found.
bool logged(engine::log_level level, const std::string& part) {
    for (const auto& text : engine::logs().texts(level))
        if (text.find(part) != std::string::npos) return true;
    return false;
}

constexpr double saved_real_time = 1'760'000'000;  // when the first run saved the world

// A runner sent before the app was closed is 600 s further on its trip when the app starts
// again 600 s later by the real clock, as on a game server whose clock ran on meanwhile; the
// save then stores the real time of now beside the clock.
TEST_F(simulated_server_test, the_clock_goes_on_by_the_real_time_since_the_world_was_saved) {
    // The clock returns a fixed value, so no real time passes within a run; what counts is the
    // step of 600 s between the two runs.
    start_app([] { return saved_real_time; });
    velmora2::native::load_databases();  // the crew's runners
    login();
    auto shop = velmora2::ShopsNetwork().getShops();
    ASSERT_FALSE(shop.empty());
    // An empty text means the runner was sent. He needs a dealer to go to, hence the first shop
    // the client knows.
    ASSERT_EQ(sim->send_runner(1, velmora2::CourierStatePurchasing, shop.front().id), "");
    run_network();
    // How far the trip had come in the first run; after the restart it must be this plus 600 s.
    const double on_its_way = sim->now() - sim->world().accounts.front().second.couriers.at(1).start.value();
    const double saved_clock = saved_world().get("clock").as_number();
    EXPECT_DOUBLE_EQ(saved_world().get("saved_at").as_number(), saved_real_time);
    EXPECT_NEAR(sim->now(), saved_clock, 1) << "saved at the runner's start";

    start_app([] { return saved_real_time + 600; });
    velmora2::native::load_databases();
    // Checked before the login: the server moves its clock when it opens the saved world, not when
    // a player arrives.
    EXPECT_DOUBLE_EQ(sim->now(), saved_clock + 600);
    EXPECT_TRUE(logged(engine::log_level::info, "goes on by 600 s, the real time since it was saved"));
    login();
    EXPECT_EQ(callbacks->calls, std::vector<std::string>{"show_activity_log(1,2,1)"})
        << "a dealer took up the player's standing offer meanwhile";
    callbacks->calls.clear();
    auto runner = velmora2::Player_GetInstance()->getCourierAt(0);
    EXPECT_NEAR(sim->now() - runner->getStartTime(), on_its_way + 600, 1) << "the trip went on by 600 s";
    // 600 s on a trip of 120 s would be five times its length, but progress stops at 1.
    EXPECT_DOUBLE_EQ(runner->getProgressValue(velmora2::native::clock().now()), 1) << "a 120 s trip is over";
    EXPECT_DOUBLE_EQ(saved_world().get("saved_at").as_number(), saved_real_time + 600);

    // Without a real clock (tests, the scripted session) the clock goes on from the saved one,
    // whatever real time the world holds, and the save stores none.
    const double clock_then = saved_world().get("clock").as_number();
    start_app();
    EXPECT_DOUBLE_EQ(sim->now(), clock_then);
    login();
    // Storing an old real time without a clock to back it would make a later start count the wrong
    // time away, so the field is left out.
    EXPECT_TRUE(saved_world().get("saved_at").is_nil());
    EXPECT_EQ(callbacks->calls, std::vector<std::string>{"show_activity_log(1,2,1)"}) << "the same deals, not taken in yet";
}

// A real time that cannot be taken as time away never moves the clock back or by years: the
// clock goes on from the saved one (or by the most it takes), logged, and the game plays on.
TEST_F(simulated_server_test, a_save_from_the_future_a_huge_gap_or_no_real_time_goes_on_within_bounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct clock_case {
        const char* name;
        std::optional<double> first_run;  // the real time of the first run's save; none: no real clock
        double second_run;                // the real time of the next start
        double away;                      // what the clock goes on by
        engine::log_level level;
        const char* log;
        std::optional<double> stored;     // the real time the next save stores
        bool away_deals = false;          // the dealers traded meanwhile: the login shows their deals
    };
    const double year = 365 * 24 * 3600.0;
    // `away` is what the server's clock may move by. An hour backwards gives 0 and not -3600; a
    // year of 31,536,000 s is cut to 2,592,000 s, which is 30 days; a clock that gives NaN or a
    // hugely negative figure counts as no reading, so 0 is added and no real time is stored.
    const clock_case cases[] = {
        {"saved an hour after now", saved_real_time, saved_real_time - 3600, 0, engine::log_level::error,
         "was saved 3600 s after the real time of now", saved_real_time - 3600},
        {"a year away", saved_real_time, saved_real_time + year, velmora2::native::real_time_away_max,
         engine::log_level::error, "passed since the world was saved; its clock goes on by 2592000 s, the most it takes",
         saved_real_time + year, true},
        {"a real clock from before 1970", saved_real_time, -1e300, 0, engine::log_level::error, "the real clock reads no time",
         std::nullopt},
        {"saved without a real clock", std::nullopt, saved_real_time, 0, engine::log_level::info,
         "holds no real time of its last save", saved_real_time},
        {"a real clock that reads no time", saved_real_time, nan, 0, engine::log_level::error, "the real clock reads no time",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the world left by the previous case, so that the first run saves a new one at
        // this case's own time.
        engine::files().remove(velmora2::native::world_state_path);
        const auto first = c.first_run;
        // A case without a first time gets no clock at all, not a clock that reads nothing; the
        // two lead to different log texts.
        start_app(first ? velmora2::native::real_clock([first] { return *first; }) : nullptr);
        login();
        const double saved_clock = saved_world().get("clock").as_number();
        const double second = c.second_run;
        start_app([second] { return second; });
        // Compared before the login, so that the difference is the jump made at the start and
        // nothing the requests add.
        EXPECT_DOUBLE_EQ(sim->now(), saved_clock + c.away);
        EXPECT_TRUE(logged(c.level, c.log));
        login();
        ASSERT_TRUE(velmora2::Player_IsCreated());
        const auto stored = saved_world().get("saved_at");
        // A reading that could not be used must not be saved, or the next start would measure from
        // it; the field is then nil.
        if (c.stored) EXPECT_DOUBLE_EQ(stored.number_or(0), *c.stored);
        else EXPECT_TRUE(stored.is_nil());
        auto calls = callbacks->calls;
        // After a long absence the login rightly shows the deals made meanwhile. That one call is
        // checked and taken off the list, and anything left over counts as a failure, reported
        // with its text.
        if (c.away_deals) {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front().rfind("show_activity_log(", 0), 0u) << calls.front();
            calls.erase(calls.begin());
        }
        for (const auto& call : calls) ADD_FAILURE() << call;
    }
}

TEST_F(simulated_server_test, a_garbled_world_file_is_moved_aside_and_the_world_starts_afresh) {
    // The text breaks off in the middle of a table, so it cannot be loaded. It is written before
    // start_app, because the server reads the file as it is made.
    engine::files().write(velmora2::native::world_state_path, "return { accounts = ");
    start_app();
    EXPECT_TRUE(engine::files().exists(velmora2::native::world_state_bad_path));
    login();
    EXPECT_EQ(velmora2::Player_GetInstance()->getNickname(), "Hustler1");
}

}  // namespace

// --- the player's account and the developer hook ----------------------------------------------

namespace account_cases {

using velmora2::native::raised_condition;

// Adds nothing to the fixture; it gives the account and developer cases a suite name of their own.
class simulated_account_test : public simulated_server_test {};

// The id and the chosen name belong to the person and stay, while the progress starts over. `done`
// is counted up by both requests, so 2 at the end means each was answered once.
TEST_F(simulated_account_test, a_new_game_starts_the_progress_over_under_the_same_id) {
    start_app();
    login();
    ASSERT_TRUE(velmora2::Player_IsCreated());
    const std::string id = velmora2::Player_GetInstance()->id();
    EXPECT_TRUE(change_name("Ghost").code == 0);
    int done = 0;
    velmora2::native::network::new_game([&] { ++done; });
    run_network();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(velmora2::Player_GetInstance()->id(), id);
    EXPECT_EQ(velmora2::Player_GetInstance()->getNickname(), "Ghost") << "the name stays";
    velmora2::native::network::collect_passive_deals([&] { ++done; });
    run_network();
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(callbacks->calls.empty());
}

// Raises each condition by its name, as the developer hook does, and sends one ordinary request to
// set it off.
TEST_F(simulated_account_test, each_raised_condition_reaches_its_callback) {
    struct raise_case {
        const char* name;
        int status;
        std::string call;
    };
    const std::vector<raise_case> cases = {
        {"session_expired", 0, "session_expired(true)"},
        {"connection_failure", 0, "network_state_error()"},
        {"http_error", 504, "http_connection_error(504)"},
        {"not_recognized", 0, "server_not_recognized()"},
        {"update", 0, "notifications_received(1)"},
        {"forced_update", 0, "notifications_received(1)"},
        {"fame_drop", 0, "notifications_received(1)"},
        {"news", 0, "show_latest_news(1)"},
    };
    start_app();
    login();
    // Fame to lose, so that the raised fame drop has a loss to tell.
    auto saved = engine::load_table_dump_file(velmora2::native::world_state_path);
    // The account must already be saved before its fame can be edited, which is why the app is
    // started twice: the first run makes the file, and the second reads it with the fame put in.
    ASSERT_TRUE(saved.ok()) << saved.error;
    for (auto& [key, account] : saved.value["accounts"].as_table()) account["fame"] = 100;
    ASSERT_TRUE(engine::save_table_dump_file(velmora2::native::world_state_path, saved.value));
    start_app();
    login();
    for (const auto& c : cases) {
        auto condition = velmora2::native::raised_condition_named(c.name);
        ASSERT_TRUE(condition) << c.name;
        // Only the HTTP case gives a status of its own; the others pass 502, which does not appear
        // in the calls they expect.
        sim->raise(*condition, c.status ? c.status : 502);
        // Cleared after the login and just before the request, so that the first call recorded is
        // the one the raised condition causes.
        callbacks->calls.clear();
        change_name("Rook");
        ASSERT_FALSE(callbacks->calls.empty()) << c.name;
        EXPECT_EQ(callbacks->calls.front(), c.call) << c.name;
        // One request uses the condition up; if it stayed raised, it would also hit the login that
        // prepares the next case.
        EXPECT_EQ(sim->raised_count(), 0u) << c.name;
        // Leave the queue clean for the next case: the failed request is dropped, a new login
        // takes the place of an expired session.
        velmora2::native::network::reset_queue();
        login();
    }
    // An unknown name gives an empty result rather than some default condition.
    EXPECT_FALSE(velmora2::native::raised_condition_named("nonsense"));
}

TEST_F(simulated_account_test, raised_notifications_carry_their_types) {
    start_app();
    login();
    sim->raise(raised_condition::forced_update);
    change_name("Rook");
    ASSERT_EQ(callbacks->last_notifications.size(), 1u);
    EXPECT_EQ(callbacks->last_notifications[0].type, "FORCE_APP_UPDATE_AVAILABLE");
    // A new player has no fame to lose: the raised drop tells nothing (its figures with fame:
    // simulated_rank_test).
    callbacks->last_notifications.clear();
    sim->raise(raised_condition::fame_drop);
    change_name("Rook");
    // The condition counts as used even though it had nothing to tell; it does not wait for a
    // later request.
    EXPECT_EQ(sim->raised_count(), 0u);
    EXPECT_TRUE(callbacks->last_notifications.empty());
}

}  // namespace account_cases

namespace {

TEST_F(simulated_server_test, a_share_earns_its_reward_once_and_unknown_shares_are_refused) {
    start_app();
    velmora2::native::load_databases();
    login();
    auto gold = [] { return velmora2::Player_GetInstance()->getGold(); };
    // A new player is at level 1, so this is the reward the levelUp share should pay.
    auto level_reward = velmora2::LevelsDatabase().get(1).get()->getSharingReward();
    auto crew_reward = static_cast<std::int64_t>(velmora2::BalanceValuesDatabase().get("crewShareReward", 5));
    std::vector<bool> answers;
    // Sends one share and runs the network before returning, so that the gold can be compared
    // straight after each call.
    auto share = [&](velmora2::native::network::share_reward_params p) {
        net::share_reward(p, [&](bool granted) { answers.push_back(granted); });
        run_network();
    };

    auto start = gold();
    share({"levelUp", std::nullopt, std::nullopt});
    EXPECT_EQ(gold(), start + level_reward);
    share({"levelUp", std::nullopt, std::nullopt});
    EXPECT_EQ(gold(), start + level_reward) << "the same level pays once";
    share({"crew", "37", 1});
    EXPECT_EQ(gold(), start + level_reward + crew_reward);
    share({"crew", "37", 2});
    EXPECT_EQ(gold(), start + level_reward + 2 * crew_reward) << "another crew level pays again";
    // A crew share without its id and a share of an unknown kind are both refused, and the gold
    // stays as it was.
    share({"crew", std::nullopt, 1});
    share({"bragging", std::nullopt, std::nullopt});
    EXPECT_EQ(gold(), start + level_reward + 2 * crew_reward);
    // The second levelUp share is answered with true although it paid nothing: a repeat is
    // accepted without a reward, while the last two are real refusals.
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_TRUE(callbacks->calls.empty()) << "a refused share never reaches the core's error callbacks";
}

TEST_F(simulated_server_test, a_new_player_gets_its_crew_with_the_runners_and_the_vault_it_gives) {
    start_app();
    velmora2::native::load_databases();
    login();
    auto p = velmora2::Player_GetInstance();
    ASSERT_TRUE(p);
    auto group = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP");
    ASSERT_TRUE(group);
    auto wallet = group->getSkill("WALLET");
    EXPECT_EQ(p->getSkillLevel(wallet->getId()), 1);
    EXPECT_EQ(p->getSkillLevel(group->getSkill("COURIERS")->getId()), 1);
    // The cash limit is not a figure of the account but the value of the WALLET skill at level 1,
    // and the two runners likewise come with the crew the player starts with.
    EXPECT_EQ(p->getMaxMoney(), static_cast<std::int64_t>(wallet->getLevel(1)->getValue()));
    EXPECT_EQ(p->getCouriersCount(), 2);
    EXPECT_EQ(p->getBusyCouriersCount(), 0);
    EXPECT_DOUBLE_EQ(p->getPoliceExposure()->getHeatValue(sim->now()), 0);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(simulated_server_test, a_new_game_starts_the_progress_afresh_and_keeps_who_the_player_is) {
    start_app();
    velmora2::native::load_databases();
    login();
    auto p = velmora2::Player_GetInstance();
    ASSERT_TRUE(p);
    const auto id = p->id();
    const auto fresh_gold = p->getGold();
    net::share_reward({"levelUp", std::nullopt, std::nullopt}, [](bool) {});
    run_network();
    // The share has to raise the gold first; otherwise the return to the starting amount after the
    // new game would prove nothing.
    ASSERT_GT(velmora2::Player_GetInstance()->getGold(), fresh_gold);
    int answers = 0;
    net::new_game([&] { ++answers; });
    run_network();
    EXPECT_EQ(answers, 1);
    // Fetched again, because the pointer taken before the new game need not show the state that
    // its answer brought.
    p = velmora2::Player_GetInstance();
    EXPECT_EQ(p->id(), id);
    EXPECT_EQ(p->getGold(), fresh_gold);
    EXPECT_EQ(p->getLevel(), 1);
    // The share already rewarded is not paid again after the new game.
    net::share_reward({"levelUp", std::nullopt, std::nullopt}, [](bool) {});
    run_network();
    EXPECT_EQ(velmora2::Player_GetInstance()->getGold(), fresh_gold);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(simulated_server_test, a_new_player_has_runners_and_a_heat_drop_is_charged_at_the_server_price) {
    start_app();
    velmora2::native::load_databases();
    login();
    auto p = velmora2::Player_GetInstance();
    ASSERT_EQ(p->getCouriersCount(), 2);
    // The list counts from 0 while the runners' tags count from 1; requests name a runner by the
    // latter kind of number.
    EXPECT_EQ(p->getCourierAt(0)->getTag(), 1);
    EXPECT_EQ(p->getCourierAt(1)->getTag(), 2);
    EXPECT_EQ(p->getFirstFreeCourier()->getId(), 1);
    EXPECT_EQ(p->getPoliceExposure()->getResetPrice(velmora2::server_time()), 0);

    struct row {
        std::int64_t agreed;
        bool dropped;
    };
    std::vector<bool> answers;
    // A new player has no heat, so the server's price is 0. Agreeing to 3 is refused even though
    // it is more than the price, since the figure must match; agreeing to 0 is accepted and takes
    // no gold.
    for (row r : {row{3, false}, row{0, true}}) {
        SCOPED_TRACE(r.agreed);
        net::reset_heat(r.agreed, [&answers](bool dropped) { answers.push_back(dropped); });
        run_network();
    }
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(velmora2::Player_GetInstance()->getGold(), 10);
    EXPECT_TRUE(callbacks->calls.empty()) << "a refused drop never reaches the core's error callbacks";
}

}  // namespace
