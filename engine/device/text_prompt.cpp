#include "engine/device/text_prompt.hpp"

#include "engine/core/service.hpp"

namespace engine {

void text_prompt_service::open(std::string prompt, std::string prefilled, handler on_done) {
    if (pending_) cancel();
    prompt_ = std::move(prompt);
    prefilled_ = std::move(prefilled);
    pending_ = std::move(on_done);
    if (!pending_) pending_ = [](const std::optional<std::string>&) {};
    ++opened_;
}

void text_prompt_service::answer(const std::string& text) { finish(text); }

void text_prompt_service::cancel() { finish(std::nullopt); }

void text_prompt_service::finish(const std::optional<std::string>& text) {
    if (!pending_) return;
    // Taken first: the handler may open the next prompt.
    auto h = std::move(pending_);
    pending_ = nullptr;
    h(text);
}

text_prompt_service& text_prompt() { return service<text_prompt_service>(); }

system_service& system_info() { return service<system_service>(); }

}  // namespace engine
