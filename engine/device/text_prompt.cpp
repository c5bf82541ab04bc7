#include "engine/device/text_prompt.hpp"

#include <utility>

#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

void text_prompt_service::show(std::string prompt, std::string text, answer_handler handler) {
    if (open_) cancel();
    if (recording()) history_.push_back({prompt, text});
    open_ = prompt_record{std::move(prompt), std::move(text)};
    handler_ = std::move(handler);
}

void text_prompt_service::answer(std::string text) {
    if (open_) finish(std::move(text));
}

void text_prompt_service::cancel() {
    if (open_) finish(std::nullopt);
}

void text_prompt_service::finish(std::optional<std::string> text) {
    // The prompt is gone before the handler runs, so that the handler may open another one.
    open_.reset();
    auto handler = std::move(handler_);
    handler_ = nullptr;
    if (handler) handler(std::move(text));
}

text_prompt_service& text_prompt() { return service<text_prompt_service>(); }

}  // namespace engine
