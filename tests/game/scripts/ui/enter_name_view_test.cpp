/*
 * Drives the name dialog the way a player does: tap a button, answer the text prompt, then confirm
 * or cancel, reading the outcome from the view's state, labels and stored name. The byte rules are
 * checked first on their own, then the two panes, then the request with an accepting and a
 * refusing server, and last a routine that stands in for the request. A server answer is queued
 * before the confirm tap and takes effect when the network is run, so the moment between the two
 * can be checked as well.
 */
#include "game/scripts/ui/enter_name_view.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/device/text_prompt.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/server/protocol.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace p = velmora2::native::protocol;
using state = ui::enter_name_view::state;

class enter_name_view_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // This override hides the base SetUp, so dialog_fixture's is called by hand. The session,
    // styles and config follow, and are in place before a test builds its view.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        ui::load_text_styles();
        ui::load_config();
    }
    // With the default empty routine, confirming sends the view's own request; passing nullopt as
    // the name gives a view whose name is the empty string.
    std::shared_ptr<ui::enter_name_view> open(std::optional<std::string> name = "Rook",
                                              ui::enter_name_view::change_routine routine = {}) {
        auto v = ui::enter_name_view::show(std::move(name), std::move(routine));
        return v;
    }
    // Goes through the shared text prompt, so it checks that the tap opened it before answering. A
    // failed ASSERT_ returns from this helper alone; the calling test runs on.
    static void enter(const std::shared_ptr<engine::button>& b, const std::string& text) {
        ASSERT_TRUE(tap(*b));
        ASSERT_TRUE(engine::text_prompt().is_open());
        engine::text_prompt().answer(text);
    }
};

TEST_F(enter_name_view_test, the_rules_count_bytes_and_the_first_broken_rule_wins) {
    struct row {
        std::string name;
        std::optional<std::string_view> problem;
    };
    // The limit is 15 bytes, not letters: four two-byte letters make 8 bytes and pass, eight make
    // 16 and fail. Rows that break two rules fix the order. The 20-byte name with a tab reports
    // its length, not the tab, and the single space, both leading and trailing, reports the
    // leading one.
    const row rows[] = {
        {"", "KEY_ENTER_NAME_ERROR_EMPTY"},
        {std::string(15, 'a'), std::nullopt},
        {std::string(16, 'a'), "KEY_ENTER_NAME_ERROR_TOO_LONG"},
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", "KEY_ENTER_NAME_ERROR_TOO_LONG"},  // 8 letters, 16 bytes
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", std::nullopt},
        {"abcd\tefghi", "KEY_ENTER_NAME_ERROR_BR_OR_TAB"},
        {"abcdefghij\tklmnopqrs", "KEY_ENTER_NAME_ERROR_TOO_LONG"},
        {"ab\ncd", "KEY_ENTER_NAME_ERROR_BR_OR_TAB"},
        {"ab\x7f", "KEY_ENTER_NAME_ERROR_BR_OR_TAB"},
        {" ", "KEY_ENTER_NAME_ERROR_LEADING_SPACE"},
        {" Rook", "KEY_ENTER_NAME_ERROR_LEADING_SPACE"},
        {"Rook ", "KEY_ENTER_NAME_ERROR_TRAILING_SPACE"},
        {"Big Rook", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(ui::enter_name_view::name_problem(r.name), r.problem) << "'" << r.name << "'";
}

TEST_F(enter_name_view_test, new_with_a_good_name_moves_to_confirmation_and_a_refused_one_keeps_the_name) {
    auto v = open();
    enter(v->ui.new_button, " bad");
    EXPECT_EQ(v->current_state(), state::entry);
    EXPECT_EQ(v->name, "Rook");
    EXPECT_EQ(v->ui.error->text(), text("KEY_ENTER_NAME_ERROR_LEADING_SPACE"));
    // The prompt opens again with the accepted name "Rook", not with the refused " bad".
    ASSERT_TRUE(tap(*v->ui.new_button));
    EXPECT_EQ(engine::text_prompt().current()->text, "Rook");
    engine::text_prompt().cancel();
    EXPECT_EQ(v->ui.error->text(), text("KEY_ENTER_NAME_ERROR_LEADING_SPACE")) << "a cancelled prompt changes nothing";
    enter(v->ui.new_button, "Queen");
    EXPECT_EQ(v->current_state(), state::confirmation);
    EXPECT_EQ(v->ui.title->text(), "Confirm Your New Name");
    EXPECT_EQ(v->ui.text->text(), "Queen");
    EXPECT_TRUE(v->ui.error->text().empty());
    EXPECT_TRUE(v->ui.new_name_pane->hidden());
    EXPECT_FALSE(v->ui.confirm_name_pane->hidden());
    // Cancelling in the confirmation state drops the new name and goes back to the one the view
    // was opened with.
    ASSERT_TRUE(tap(*v->ui.cancel));
    EXPECT_EQ(v->name, "Rook");
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(server->requests().empty()) << "nothing is sent";
}

TEST_F(enter_name_view_test, confirm_posts_the_name_and_the_answer_shows_the_updated_state) {
    log_in();
    auto v = open();
    enter(v->ui.new_button, "Queen");
    server->reply(std::string(p::change_profile_path));
    ASSERT_TRUE(tap(*v->ui.confirm));
    // Between the tap and the answer the busy overlay has one holder; running the network must
    // release it.
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(v->current_state(), state::updated);
    EXPECT_EQ(v->ui.title->text(), "Name Has Been Updated");
    // The default name moves to the accepted one, and the cancel below leaves "Queen" in place,
    // where a cancel before confirming went back to "Rook".
    EXPECT_EQ(v->default_name, "Queen");
    const auto& sent = server->requests().back();
    EXPECT_EQ(sent.wire.path, p::change_profile_path);
    ASSERT_NE(sent.body.child(p::nickname), nullptr);
    EXPECT_EQ(sent.body.child(p::nickname)->text, util::value("Queen"));
    EXPECT_EQ(engine::sounds().heard().back(), "ui/SFX_Notice.wav");
    ASSERT_TRUE(tap(*v->ui.cancel));
    EXPECT_EQ(v->name, "Queen");
}

TEST_F(enter_name_view_test, a_refusal_by_the_server_closes_the_overlay_and_shows_its_description) {
    log_in();
    auto v = open();
    enter(v->ui.new_button, "Queen");
    // The error carries its own description, and that text is what the dialog shows. The state
    // stays at confirmation, so the name has not been taken as updated.
    server->error(std::string(p::change_profile_path), p::error_invalid_nickname, "name taken");
    ASSERT_TRUE(tap(*v->ui.confirm));
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(v->current_state(), state::confirmation);
    EXPECT_EQ(v->ui.error->text(), "name taken");
    EXPECT_TRUE(callbacks->calls.empty()) << "handled by the modal, not a critical error";
}

TEST_F(enter_name_view_test, a_caller_routine_replaces_the_request_and_back_closes) {
    int calls = 0;
    // The routine gets the view and reports the outcome itself. A failure given without a
    // description falls back to "unknown error".
    auto v = open(std::nullopt, [&](ui::enter_name_view& view) {
        ++calls;
        view.set_failed();
    });
    EXPECT_EQ(v->name, "");
    enter(v->ui.new_button, "Queen");
    ASSERT_TRUE(tap(*v->ui.confirm));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(v->ui.error->text(), "unknown error");
    engine::views().back();
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace
