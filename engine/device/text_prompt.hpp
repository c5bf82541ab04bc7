#pragma once
// The device's native text prompt: a system dialog with a prompt text and a prefilled one-line
// field, answered by the player with the text (OK) or not at all (Cancel). Headless: the
// prompt waits until a test (or the app's input) answers it with `answer(text)` or
// `cancel()`; the handler runs then, never inside `show`.
//
// One prompt at a time, as on the phones: showing another while one is open cancels the open
// one first (its handler hears the cancel), then opens the new one. Every prompt shown is kept
// in `history()` while the record switch is on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class text_prompt_service {
public:
    // The player's answer: the text, or none when the prompt was cancelled.
    using answer_handler = std::function<void(std::optional<std::string>)>;

    struct prompt_record {
        std::string prompt;
        std::string text;  // the prefilled text
        friend bool operator==(const prompt_record&, const prompt_record&) = default;
    };

    void show(std::string prompt, std::string text, answer_handler handler);
    bool is_open() const { return open_.has_value(); }
    // The open prompt; empty when none is open.
    const std::optional<prompt_record>& current() const { return open_; }

    // --- the player's input ---
    // Both do nothing while no prompt is open. The handler may open the next prompt.
    void answer(std::string text);
    void cancel();

    const std::vector<prompt_record>& history() const { return history_; }

private:
    void finish(std::optional<std::string> text);

    std::optional<prompt_record> open_;
    answer_handler handler_;
    std::vector<prompt_record> history_;
};

text_prompt_service& text_prompt();

}  // namespace engine
