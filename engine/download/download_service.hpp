#pragma once
// The download service: fetches the bytes behind an "http:" or "https:" URL for the game's
// native widgets (remote pictures). Headless: nothing goes over the network. Every request is
// recorded with its URL and size limit and waits until a test (or the app's simulation)
// completes it with bytes or fails it, as the real service answers later on the game's thread.
//
// Contract:
// - a request answers a ticket; its handler runs at most once, never inside `request`;
// - a URL that is not a web URL (`engine::is_web_url`) is refused at once: logged, recorded as
//   refused, and its handler never runs;
// - a body longer than the request's limit is a failure ("too large"): the real service stops
//   reading there, so nothing beyond the limit is ever kept;
// - `cancel` drops the handler (the asker went); a later answer does nothing;
// - answering a ticket twice, or one that was cancelled or refused, does nothing.
//
// Requests are recorded whatever the engine's record switch says: the list is what tests and
// the app's simulation answer from, and answered requests leave it with `forget_answered`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct download_result {
    bool ok = false;
    std::string bytes;  // when ok
    std::string error;  // when not ok
};

class download_service {
public:
    using ticket = std::uint64_t;  // 0 is no ticket
    using handler = std::function<void(const download_result&)>;

    // Pictures are rarely above a few hundred kilobytes; anything far above is not one.
    static constexpr std::size_t default_limit = 4 * 1024 * 1024;

    enum class state { waiting, done, failed, cancelled, refused };
    struct request_record {
        ticket id = 0;
        std::string url;
        std::size_t limit = default_limit;
        state status = state::waiting;
        handler on_done;
    };

    // --- what the game's widgets call ---
    // Answers 0 when the URL is refused.
    ticket request(std::string_view url, handler on_done, std::size_t limit = default_limit);
    void cancel(ticket id);

    // --- what tests and the app drive ---
    // Completes a waiting request with its body (a failure when it exceeds the limit).
    void complete(ticket id, std::string bytes);
    void fail(ticket id, std::string error);
    const std::vector<request_record>& requests() const { return requests_; }
    // The URLs of every request, refused ones included, in order.
    std::vector<std::string> requested_urls() const;
    // The waiting requests' tickets, oldest first.
    std::vector<ticket> waiting() const;
    void forget_answered();

private:
    request_record* find(ticket id);
    void answer(ticket id, download_result result);

    std::vector<request_record> requests_;
    ticket last_ = 0;
};

download_service& downloads();

}  // namespace engine
