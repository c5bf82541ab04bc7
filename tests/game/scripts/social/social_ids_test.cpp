/*
 * Checks how a Facebook login becomes a stored identity and how it is lost again. A login request
 * waits with an overlay until the fake Facebook service reports; a good report for an unlisted
 * user leads to a graph request for the id and picture, and only its answer stores the identity
 * and calls the waiting handlers. The id and picture go to the settings and the token to the
 * credential store, so tests search the settings file and the log for it. A simulated restart of
 * the game records shows what is really kept.
 */
#include "game/scripts/social/social_ids.hpp"

#include <gtest/gtest.h>

#include "engine/analytics/analytics.hpp"
#include "engine/core/file_store.hpp"
#include "engine/credentials/credential_store.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::event_view;
using velmora2::social_ids;

// Unlike the "OLD" of a stored identity, so a test can tell a refreshed token from the earlier
// one, and distinctive enough to search for in files and logs.
constexpr const char* token = "TOKEN-abc123";

class social_ids_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
    }

    // A handler that records its answers.
    velmora2::social_ids_module::login_handler recorder() {
        // Each call adds an entry, so the list shows how many handlers ran, in which order, and
        // whether the error was absent or an empty string.
        return [this](bool ok, const std::optional<std::string>& err) { answers.emplace_back(ok, err); };
    }
    // Stores an identity as an earlier run left it (token in the credential store).
    void store_identity(const std::string& id) {
        velmora2::settings().set("social.FACEBOOK", util::table{{"id", id}, {"avatar_url", "http://pic/" + id},
                                                                {"token", "OLD"}, {"network", "FACEBOOK"}});
        // The flush comes before the restart, so that the identity is on disk when the records are
        // built anew and read it back.
        velmora2::settings().flush();
        restart_game_records();  // a restart
    }
    // Builds the nested shape of a graph answer, where the picture address sits under picture,
    // data, url.
    static engine::graph_reply me(const std::string& id) {
        engine::graph_reply r;
        r.data = util::table{{"id", id}, {"picture", util::table{{"data", util::table{{"url", "http://pic/" + id}}}}}};
        return r;
    }
    static std::string settings_file() { return engine::files().read(velmora2::settings_path).value_or(""); }
    void expect_token_nowhere_in_plain_sight() {
        EXPECT_EQ(settings_file().find(token), std::string::npos);
        for (const auto& e : engine::logs().entries()) EXPECT_EQ(e.text.find(token), std::string::npos) << e.text;
    }

    std::vector<std::pair<bool, std::optional<std::string>>> answers;
};

TEST_F(social_ids_test, a_stored_identity_answers_at_once_without_an_overlay) {
    store_identity("42");
    ASSERT_TRUE(social_ids().supported());
    // No report has come in since the restart, so the identity in the list can only come from what
    // was stored.
    EXPECT_TRUE(social_ids().logged_in());
    ASSERT_EQ(social_ids().list().size(), 1u);
    EXPECT_EQ(social_ids().list()[0].token, "OLD");
    // The handler has run by the time login returns. Its error is nullopt here, whereas a login
    // that went through a graph request answers with an empty string.
    EXPECT_TRUE(social_ids().login("FACEBOOK", recorder()));
    EXPECT_EQ(answers, (decltype(answers){{true, std::nullopt}}));
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_EQ(engine::facebook().login_count(), 0u);
}

TEST_F(social_ids_test, pending_logins_share_one_report_and_a_new_identity_is_stored) {
    social_ids().login("FACEBOOK", recorder());
    social_ids().login("FACEBOOK", recorder());
    // Each waiting login has its own overlay and its own call to the service; only the report that
    // ends them is shared.
    EXPECT_EQ(event_view::count(), 2u);
    EXPECT_EQ(event_view::titles(), (std::vector<std::string>{"Logging in", "Logging in"}));
    EXPECT_EQ(engine::facebook().login_count(), 2u);

    engine::facebook().report_login_state(1, token, std::nullopt);
    ASSERT_EQ(engine::facebook().graph_requests().size(), 1u);
    const auto& g = engine::facebook().graph_requests()[0];
    EXPECT_EQ(g.path, "me");
    EXPECT_EQ(g.parameters.get("fields"), util::value("id,picture.type(square).height(160)"));
    // The report brings a token but no user id, so the handlers have to wait for the graph answer.
    EXPECT_TRUE(answers.empty());

    // The index picks the graph request by its order within the test. This one answer serves both
    // waiting logins, and both overlays close with it.
    engine::facebook().answer_graph(0, me("777"));
    EXPECT_EQ(answers, (decltype(answers){{true, ""}, {true, ""}}));
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_EQ(social_ids().pending_callbacks("FACEBOOK"), 0u);
    EXPECT_EQ(velmora2::settings().get("social.FACEBOOK.id"), util::value("777"));
    EXPECT_EQ(velmora2::settings().get("social.FACEBOOK.avatar_url"), util::value("http://pic/777"));
    // The token is read from the credential store and not from the settings, which is why the
    // settings file can be searched for it below.
    EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), token);
    ASSERT_EQ(social_ids().list().size(), 1u);
    EXPECT_EQ(social_ids().list()[0], (velmora2::social_id_entry{"777", "http://pic/777", token, "FACEBOOK"}));
    ASSERT_EQ(engine::analytics().events().size(), 1u);
    EXPECT_EQ(engine::analytics().events()[0].record, util::value("777"));
    expect_token_nowhere_in_plain_sight();

    // The native login sends the list, token included, to the game server only.
    server->reply(std::string(velmora2::native::protocol::login_path), login_reply());
    velmora2::native::network::login({}, [] {});
    run_network();
    const auto* id = server->requests().back().body.child("identities")->child("identity");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->child("id")->text_form(), "777");
    EXPECT_EQ(id->child("token")->text_form(), token);
}

TEST_F(social_ids_test, a_report_with_a_listed_identity_refreshes_the_token_without_a_graph_request) {
    // The listed identity is what makes the difference: the user is already known, so a report
    // only has to replace the token.
    store_identity("42");
    social_ids();
    // An empty error text next to a real token still counts as success. Together with an empty
    // token it is a failure, as one of the cases further down shows.
    engine::facebook().report_login_state(1, token, std::string());
    EXPECT_TRUE(engine::facebook().graph_requests().empty());
    EXPECT_EQ(social_ids().list()[0], (velmora2::social_id_entry{"42", "http://pic/42", token, "FACEBOOK"}));
    EXPECT_EQ(velmora2::settings().identity_token(), token);
    // The records are built again, so the token found afterwards was stored and not merely kept in
    // memory.
    restart_game_records();
    EXPECT_EQ(social_ids().list()[0].token, token) << "across a restart";
    expect_token_nowhere_in_plain_sight();
}

// Reports that end in a failure: the stored identity and its entry are gone, handlers fail.
struct failing_report {
    const char* name;
    int logged_in;
    const char* token;
    std::optional<std::string> error;
    std::string expected_error;
};
// GoogleTest finds this by its name and argument types and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const failing_report& c, std::ostream* os) { *os << c.name; }

class social_ids_failures : public social_ids_test, public ::testing::WithParamInterface<failing_report> {};

TEST_P(social_ids_failures, remove_the_stored_identity_and_fail_the_pending_logins) {
    const auto& c = GetParam();
    store_identity("42");
    ASSERT_TRUE(social_ids().logged_in());
    // No login is waiting yet, so this first report shows that a failure removes the identity even
    // when nobody asked for one.
    engine::facebook().report_login_state(c.logged_in, c.token, c.error);
    EXPECT_FALSE(social_ids().logged_in());
    EXPECT_TRUE(social_ids().list().empty());
    EXPECT_EQ(engine::credentials().read(velmora2::facebook_token_credential), std::nullopt);

    // With the identity gone this login cannot be answered at once. It waits with its overlay
    // until the same report comes a second time.
    social_ids().login("FACEBOOK", recorder());
    EXPECT_EQ(event_view::count(), 1u);
    engine::facebook().report_login_state(c.logged_in, c.token, c.error);
    EXPECT_EQ(answers, (decltype(answers){{false, c.expected_error}}));
    EXPECT_EQ(event_view::count(), 0u);
    EXPECT_TRUE(engine::facebook().graph_requests().empty());
}

// The cases fail for different reasons: not logged in despite a token, logged in with an empty
// error and an empty token, and an error text despite a token. Only the last one has a text to
// pass on; the others answer with an empty string. GoogleTest allows just letters, digits and
// underscores in the generated names.
INSTANTIATE_TEST_SUITE_P(cases, social_ids_failures,
                         ::testing::Values(failing_report{"logged_out", 0, "t", std::nullopt, ""},
                                           failing_report{"empty_error_and_token", 1, "", std::string(), ""},
                                           failing_report{"error_text", 1, "t", std::string("denied"), "denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(social_ids_test, another_facebook_user_is_refused_and_the_same_one_accepted) {
    store_identity("42");
    social_ids();
    // The list entry went away (a failed report) while the stored record stayed.
    velmora2::settings().set("social.FACEBOOK", util::value{});
    social_ids().login("FACEBOOK", recorder());
    engine::facebook().report_login_state(0, "", std::nullopt);
    // Puts the stored record back while the list stays empty. The next report therefore needs a
    // graph request, and its answer is compared with the stored id 42.
    velmora2::settings().set("social.FACEBOOK", util::table{{"id", "42"}, {"network", "FACEBOOK"}});
    answers.clear();

    engine::facebook().report_login_state(1, token, std::nullopt);
    // The answer names user 99 while the record says 42, so nothing may be added to the list.
    engine::facebook().answer_graph(0, me("99"));
    EXPECT_FALSE(social_ids().logged_in()) << "a different user is refused";
    EXPECT_TRUE(social_ids().list().empty());

    velmora2::settings().set("social.FACEBOOK", util::table{{"id", "42"}, {"network", "FACEBOOK"}});
    engine::facebook().report_login_state(1, token, std::nullopt);
    // This is the second graph request of the test, hence index 1. Its id matches the record, and
    // the identity is accepted.
    engine::facebook().answer_graph(1, me("42"));
    EXPECT_TRUE(social_ids().logged_in());
    EXPECT_EQ(social_ids().list().size(), 1u);

    engine::graph_reply failed;
    failed.ok = false;
    failed.error_message = "graph down";
    // Without the logout the login below would be answered at once from the accepted identity, and
    // the failing graph request would never be made.
    social_ids().logout("FACEBOOK");
    social_ids().login("FACEBOOK", recorder());
    engine::facebook().report_login_state(1, token, std::nullopt);
    engine::facebook().answer_graph(2, failed);
    EXPECT_EQ(answers.back(), std::make_pair(false, std::optional<std::string>("graph down")));
}

TEST_F(social_ids_test, logout_keeps_pending_logins_and_unsupported_networks_fail_at_once) {
    social_ids().login("FACEBOOK", recorder());
    social_ids().logout("FACEBOOK");
    EXPECT_EQ(engine::facebook().logout_count(), 1u);
    // The overlay waits in the same list as the handler, so one login counts as two.
    EXPECT_EQ(social_ids().pending_callbacks("FACEBOOK"), 2u) << "the handler and its overlay close";
    EXPECT_TRUE(answers.empty());

    EXPECT_FALSE(social_ids().login("TWITTER", recorder()));
    // The one answer belongs to TWITTER. The FACEBOOK handler from above is still waiting and has
    // added nothing.
    EXPECT_EQ(answers, (decltype(answers){{false, "TWITTER is not available on your device."}}));
}

TEST_F(social_ids_test, without_facebook_on_the_device_nothing_is_supported) {
    store_identity("42");
    // Switched off only after the identity was stored, so the checks show that a missing service
    // hides even a stored login.
    engine::facebook().set_available(false);
    EXPECT_FALSE(social_ids().supported());
    EXPECT_FALSE(social_ids().logged_in());
    EXPECT_TRUE(social_ids().list().empty());
    EXPECT_FALSE(social_ids().login("FACEBOOK", recorder()));
    EXPECT_EQ(answers, (decltype(answers){{false, "FACEBOOK is not available on your device."}}));
    // Allowed without the service, but the call must not be passed on to it.
    social_ids().logout("FACEBOOK");
    EXPECT_EQ(engine::facebook().logout_count(), 0u);
}

}  // namespace
