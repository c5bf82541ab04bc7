// The Facebook row: the invite form while logged in to Facebook (the request dialog with the
// game's name), the connect form otherwise (a login whose success runs the owner's login
// function, whose failure changes nothing), and its frame's size.

#include "game/scripts/ui/widgets/facebook_row.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/facebook/facebook_service.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::widgets::build_facebook_row;
using ui::widgets::facebook_row;

// Joins the dialog fixture with a native session. The dialog part is set up first and the session
// started after it, so each test builds its row with both in place.
class facebook_row_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
    }
    // Facebook reports a login of user 777 and its profile.
    static void facebook_answers_login() {
        auto& fb = engine::facebook();
        // The login state has to be reported before the profile: the graph reply goes to the
        // newest recorded request, and size() - 1 would wrap round if none were recorded, so a
        // login must already be under way.
        fb.report_login_state(1, "TOKEN", std::nullopt);
        engine::graph_reply me;
        me.data = util::table{{"id", "777"}};
        fb.answer_graph(fb.graph_requests().size() - 1, me);
    }
    static std::string button_text(const facebook_row& r) {
        auto t = r.button->find<engine::text_label>("text");
        return t ? t->text() : "<none>";
    }
    int logins = 0;
    std::function<void()> login_function() {
        // The lambda captures the fixture and counts its runs in logins, so a row must not call it
        // after the test has ended.
        return [this] { ++logins; };
    }
};

TEST_F(facebook_row_test, not_logged_in_it_connects_and_runs_the_login_function_on_success) {
    auto row = build_facebook_row(0.02, login_function());
    EXPECT_FALSE(row.invites);
    EXPECT_EQ(row.hint->text(), text("TOP_HUSTLERS_CONNECT_WITH_FACEBOOK"));
    EXPECT_EQ(button_text(row), "Connect");
    EXPECT_EQ(row.button->texture(), "ui/btn_share:filtered");
    EXPECT_EQ(row.frame->texture(), ui::widgets::facebook_row_frame_texture);
    EXPECT_TRUE(row.hint->word_wrap());

    row.button->click();
    EXPECT_EQ(engine::facebook().login_count(), 1u);
    EXPECT_EQ(logins, 0) << "not before Facebook answers";
    facebook_answers_login();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(velmora2::social_ids().logged_in());
    EXPECT_TRUE(engine::facebook().dialogs().empty()) << "a connect invites nobody";
    // The login state is read while a row is built, so a second row is built here to see the
    // change of mode.
    EXPECT_TRUE(build_facebook_row(0, {}).invites) << "built again, it invites";
}

TEST_F(facebook_row_test, a_refused_connect_changes_nothing) {
    auto row = build_facebook_row(0, login_function());
    row.button->click();
    // State 0 with an error is the refusal. The login function must stay uncalled, and a row built
    // afterwards still offers the connect.
    engine::facebook().report_login_state(0, "", std::string("cancelled"));
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(velmora2::social_ids().logged_in());
    EXPECT_FALSE(build_facebook_row(0, {}).invites);
}

TEST_F(facebook_row_test, without_facebook_on_the_device_a_connect_does_nothing) {
    engine::facebook().set_available(false);
    auto row = build_facebook_row(0, login_function());
    EXPECT_FALSE(row.invites);
    row.button->click();
    EXPECT_EQ(logins, 0);
    // Zero recorded logins show that the click does not even reach Facebook's login, not merely
    // that no answer came.
    EXPECT_EQ(engine::facebook().login_count(), 0u);
}

TEST_F(facebook_row_test, logged_in_it_invites_friends_with_the_games_name_and_ignores_the_outcome) {
    // This login, made with an empty callback, accounts for the single login counted at the end;
    // the invite click must add none.
    velmora2::social_ids().login(velmora2::facebook_network, {});
    facebook_answers_login();
    auto row = build_facebook_row(0.02, login_function());
    EXPECT_TRUE(row.invites);
    EXPECT_EQ(row.hint->text(), "Invite your friends for some healthy competition!");
    EXPECT_EQ(button_text(row), "Invite Friends");
    row.button->click();
    const auto& dialogs = engine::facebook().dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].name, "apprequests");
    EXPECT_EQ(dialogs[0].parameters.get("message"), util::value(text("KEY_FB_SHARING_APP_NAME")));
    // The same dialog is answered with false and then with true; neither answer may run the login
    // function or start another login.
    engine::facebook().answer_dialog(0, false);
    engine::facebook().answer_dialog(0, true);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(engine::facebook().login_count(), 1u);
}

TEST_F(facebook_row_test, the_frame_stands_the_margin_in_and_is_as_high_as_its_content_and_a_bit) {
    auto row = build_facebook_row(0.05, {});
    EXPECT_DOUBLE_EQ(row.frame->geometry().origin.x, 0.05);
    // The margin comes off both sides: 1 - 2 * 0.05 = 0.9. The hint and the button take their
    // shares of that width, 0.72 and 0.54, not of the full width 1.
    EXPECT_DOUBLE_EQ(row.frame->size().x, 0.9);
    EXPECT_EQ(row.widget->size(), row.frame->size());
    EXPECT_NEAR(row.hint->size().x, 0.8 * 0.9, 1e-9);
    EXPECT_NEAR(row.button->size().x, 0.6 * 0.9, 1e-9);
    const double content = row.hint->size().y + row.button->size().y;
    // A lower bound with 1e-9 of slack for rounding: the frame may be higher than its two parts
    // plus extra_height, but not lower.
    EXPECT_GE(row.frame->size().y, content + facebook_row::extra_height - 1e-9);
    // A height set from outside has to reach the frame and the widget together, or the row would
    // take up a different space than its frame fills.
    row.set_height(0.7);
    EXPECT_DOUBLE_EQ(row.frame->size().y, 0.7);
    EXPECT_DOUBLE_EQ(row.widget->size().y, 0.7);
}

}  // namespace
