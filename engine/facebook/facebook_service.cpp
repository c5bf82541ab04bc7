#include "engine/facebook/facebook_service.hpp"

#include "engine/core/service.hpp"

namespace engine {

void facebook_service::start(login_state_handler handler) { handler_ = std::move(handler); }

void facebook_service::login() { ++logins_; }

void facebook_service::logout() {
    ++logouts_;
    logged_in_ = false;
}

std::size_t facebook_service::request_graph(std::string path, util::value parameters,
                                            std::function<void(const graph_reply&)> on_reply, std::string method,
                                            std::vector<std::string> permissions) {
    requests_.push_back({std::move(path), std::move(parameters), std::move(method), false, std::move(on_reply),
                         std::move(permissions)});
    return requests_.size() - 1;
}

void facebook_service::report_login_state(int logged_in, const std::string& token,
                                          const std::optional<std::string>& error) {
    logged_in_ = logged_in != 0 && !error;
    if (!handler_) return;
    auto handler = handler_;  // the handler may start the service again
    handler(logged_in, token, error);
}

void facebook_service::answer_graph(std::size_t index, graph_reply reply) {
    if (index >= requests_.size() || requests_[index].answered) return;
    requests_[index].answered = true;
    auto on_reply = requests_[index].on_reply;  // the reply may make further requests
    if (on_reply) on_reply(reply);
}

std::size_t facebook_service::show_dialog(std::string name, util::value parameters,
                                          std::function<void(bool completed)> on_done) {
    dialogs_.push_back({std::move(name), std::move(parameters), false, std::move(on_done)});
    return dialogs_.size() - 1;
}

void facebook_service::answer_dialog(std::size_t index, bool completed) {
    if (index >= dialogs_.size() || dialogs_[index].answered) return;
    dialogs_[index].answered = true;
    auto on_done = dialogs_[index].on_done;  // the handler may open another dialog
    if (on_done) on_done(completed);
}

facebook_service& facebook() { return service<facebook_service>(); }

}  // namespace engine
