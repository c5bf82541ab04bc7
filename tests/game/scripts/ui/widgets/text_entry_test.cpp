/*
 * Drives a line edit whose typing goes through the engine's text prompt. A tap on the field opens
 * the prompt with the field's hint and text; the answer becomes the new text and ends the edit.
 * The fixture shares one field, its connection to the prompt and a list of finished texts, so that
 * a test can tell an edit that ended with an answer from one that ended silently.
 */
#include "game/scripts/ui/widgets/text_entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/text_prompt.hpp"
#include "tests/support/headless.hpp"

namespace {

class text_entry_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        field = std::make_shared<engine::line_edit>();
        field->set_hint("Tap to enter message");
        field->set_text("draft");
        field->editing_finished.connect([this](const std::string& t) { finished.push_back(t); });
        prompt = ui::widgets::type_through_prompt(field);
    }
    std::shared_ptr<engine::line_edit> field;
    engine::scoped_connection prompt;
    std::vector<std::string> finished;
};

TEST_F(text_entry_test, a_tap_opens_the_prompt_and_its_answer_ends_the_edit) {
    field->touch_ended({0, 0}, true);
    ASSERT_TRUE(engine::text_prompt().is_open());
    EXPECT_EQ(*engine::text_prompt().current(),
              (engine::text_prompt_service::prompt_record{"Tap to enter message", "draft"}));
    engine::text_prompt().answer("hello");
    EXPECT_EQ(field->text(), "hello");
    EXPECT_FALSE(field->editing());
    EXPECT_EQ(finished, (std::vector<std::string>{"hello"}));
}

TEST_F(text_entry_test, a_cancel_or_a_field_disabled_meanwhile_ends_the_edit_without_a_word) {
    struct row {
        std::string name;
        void (*act)(engine::line_edit&);
    };
    for (row r : {row{"cancel", [](engine::line_edit&) { engine::text_prompt().cancel(); }},
                  row{"disabled", [](engine::line_edit& f) {
                      // Disabling comes while the prompt is still open, so the answer arrives too
                      // late and must change neither the text nor the finished list.
                      f.disable();
                      engine::text_prompt().answer("late");
                  }}}) {
        // The disabled row leaves the field disabled, so enabling it here keeps the rows
        // independent of their order.
        field->enable();
        field->touch_ended({0, 0}, true);
        ASSERT_TRUE(engine::text_prompt().is_open()) << r.name;
        r.act(*field);
        EXPECT_FALSE(field->editing()) << r.name;
        EXPECT_EQ(field->text(), "draft") << r.name;
        EXPECT_TRUE(finished.empty()) << r.name;
    }
}

TEST_F(text_entry_test, an_answer_after_the_field_went_does_nothing) {
    field->touch_ended({0, 0}, true);
    // The connection and the fixture's pointer to the field both go while the prompt is open; the
    // answer must still close it.
    prompt.disconnect();
    field.reset();
    engine::text_prompt().answer("nobody listens");
    EXPECT_TRUE(finished.empty());
    EXPECT_FALSE(engine::text_prompt().is_open());
}

}  // namespace
