/*
 * Drives the prompt service by hand: show opens a prompt with a handler, and answer or cancel
 * closes it and runs that handler with a text or with nothing. One prompt is open at a time, and
 * the history keeps each prompt with its initial text.
 */
#include "engine/device/text_prompt.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/headless.hpp"

namespace {

class text_prompt : public velmora_test::headless {};

TEST_F(text_prompt, waits_for_the_answer_and_runs_the_handler_once) {
    auto& p = engine::text_prompt();
    std::vector<std::optional<std::string>> answers;
    p.show("url:", "http://a", [&](std::optional<std::string> a) { answers.push_back(std::move(a)); });
    EXPECT_TRUE(p.is_open());
    EXPECT_TRUE(answers.empty());
    p.answer("http://b");
    EXPECT_FALSE(p.is_open());
    p.answer("again");  // nothing open: nothing
    p.cancel();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::string("http://b")}));
    using r = engine::text_prompt_service::prompt_record;
    EXPECT_EQ(p.history(), (std::vector<r>{{"url:", "http://a"}}));
}

TEST_F(text_prompt, a_second_prompt_cancels_the_first_and_a_handler_may_open_the_next) {
    auto& p = engine::text_prompt();
    std::vector<std::string> seen;
    // The handler gets no value when its prompt is cancelled, which happens here as soon as the
    // second prompt is shown, before any answer.
    p.show("first", "", [&](std::optional<std::string> a) { seen.push_back(a ? "first " + *a : "first cancelled"); });
    p.show("second", "x", [&](std::optional<std::string> a) {
        seen.push_back(a ? "second " + *a : "second cancelled");
        // Opens a prompt from inside the answer. The second prompt has to be closed before its
        // handler runs, or closing it afterwards would take the third one down too.
        engine::text_prompt().show("third", "", [&](std::optional<std::string>) { seen.push_back("third"); });
    });
    p.answer("y");
    EXPECT_TRUE(p.is_open());
    EXPECT_EQ(p.current()->prompt, "third");
    p.cancel();
    EXPECT_EQ(seen, (std::vector<std::string>{"first cancelled", "second y", "third"}));
}

}  // namespace
