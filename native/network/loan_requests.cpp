/*
 * Builds and queues the two loan requests. Both go through one function that turns the outcome
 * into a single number, 0 for an answer and a non-zero code for a refusal; the payment passes that
 * number to its caller, while taking a loan drops it and reports just the end of the request.
 */
#include "native/network/loan_requests.hpp"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "native/network/network.hpp"

namespace velmora2::native::network {

namespace {

namespace proto = native::protocol;

// A request whose `done(code)` runs once: 0 with the answer, the code with a refusal.
online_request loan_request(std::string_view path, std::string name, std::int64_t amount,
                            std::function<void(std::int64_t)> done) {
    online_request r;
    r.url = std::string(path);
    r.body = xml_node::element(std::string(proto::request_root), {xml_node::leaf(std::string(proto::loan_amount), amount)});
    auto shared = std::make_shared<std::function<void(std::int64_t)>>(std::move(done));
    r.on_completed = [shared](const xml_node&) {
        // The holder is emptied before the call, so a later outcome finds nothing to run and what
        // the callback captured is released when it returns.
        if (auto cb = std::exchange(*shared, nullptr)) cb(0);
    };
    r.on_server_error = [shared, name = std::move(name)](const request_error& e) {
        engine::logs().error(name + " refused by the server (code " + std::to_string(e.code) +
                             "): " + engine::log_safe(e.description));
        // 0 stands for a payment taken: a refusal that names no code is told as an incomplete one.
        if (auto cb = std::exchange(*shared, nullptr)) cb(e.code != 0 ? e.code : proto::error_incomplete_reply);
        // Refusals end here as handled, even when the caller gave no callback.
        return true;
    };
    return r;
}

}  // namespace

online_request take_loan_request(std::int64_t amount, std::function<void()> callback) {
    // The code is ignored, so the caller cannot tell a refusal from a payout.
    return loan_request(take_loan_path, "loan", amount, [callback = std::move(callback)](std::int64_t) {
        if (callback) callback();
    });
}

online_request pay_loan_request(std::int64_t amount, std::function<void(std::int64_t code)> callback) {
    return loan_request(pay_loan_path, "loan payment", amount, [callback = std::move(callback)](std::int64_t code) {
        if (callback) callback(code);
    });
}

void take_loan(std::int64_t amount, std::function<void()> callback) {
    push_back(take_loan_request(amount, std::move(callback)));
}

void pay_loan(std::int64_t amount, std::function<void(std::int64_t code)> callback) {
    push_back(pay_loan_request(amount, std::move(callback)));
}

}  // namespace velmora2::native::network
