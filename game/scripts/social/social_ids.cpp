/*
 * Turns Facebook login reports into one stored identity, a matching list entry and answers to
 * waiting login handlers. A login queues its handler and starts the service; the report arrives in
 * session_update, which either finishes at once or first asks the graph for the user's id and
 * picture. Both routes end in complete, which updates settings and list before it calls the
 * handlers. The working state sits in a shared object that callbacks hold weakly, so a late answer
 * does not extend its life.
 */
#include "game/scripts/social/social_ids.hpp"

#include "engine/analytics/analytics.hpp"
#include "engine/core/log.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/network/network.hpp"

namespace velmora2 {

namespace {

constexpr std::string_view stored_key = "social.FACEBOOK";
constexpr std::string_view graph_fields = "id,picture.type(square).height(160)";

std::optional<social_id_entry> stored_identity() {
    // Anything but a table counts as no identity, which is how the empty value written on failure
    // or logout reads back. Missing fields become empty texts, and the token comes from
    // identity_token() instead of the record.
    auto record = settings().get(stored_key);
    if (!record.is_table()) return std::nullopt;
    social_id_entry e;
    e.id = record.get("id").text_or("");
    e.avatar_url = record.get("avatar_url").text_or("");
    e.network = record.get("network").text_or(std::string(facebook_network));
    e.token = settings().identity_token().value_or("");
    return e;
}

}  // namespace

struct social_ids_module::state : std::enable_shared_from_this<social_ids_module::state> {
    bool facebook_supported = false;
    std::vector<social_id_entry> list;
    std::vector<login_handler> callbacks;  // pending, for "FACEBOOK"

    bool known(std::string_view network) const { return network == facebook_network; }
    bool supported(std::string_view network) const { return known(network) && facebook_supported; }

    // The single end of a login attempt. Settings and list are brought up to date first, so a
    // handler that asks for the identity sees the new result. A failure clears both, whatever
    // identity was there before.
    void complete(bool ok, const std::string& error, const std::string& id, const std::string& avatar_url,
                  const std::string& token) {
        std::string network(facebook_network);
        if (ok) {
            settings().set(stored_key, util::table{{"id", id}, {"avatar_url", avatar_url}, {"token", token},
                                                   {"network", network}});
        } else {
            settings().set(stored_key, util::value{});
        }
        settings().flush();

        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.network == network; });
        if (ok) {
            social_id_entry entry{id, avatar_url, token, network};
            // Replaced in place, so the network keeps a single entry and its position.
            if (it != list.end()) *it = entry;
            else list.push_back(entry);
        } else if (it != list.end()) {
            list.erase(it);
        }

        // Moved out before the calls, so a handler that starts another login adds to a fresh queue
        // and does not disturb this loop. The explicit clear is needed because a moved-from vector
        // has no guaranteed content.
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto& cb : pending)
            if (cb) cb(ok, ok ? std::string() : error);
        if (ok) engine::analytics().set_facebook_user_id(id);
    }

    void session_update(int logged_in, const std::string& token, const std::optional<std::string>& err) {
        engine::logs().debug("social_ids: FACEBOOK login state " + std::to_string(logged_in) + ", error " +
                             (err ? "\"" + *err + "\"" : std::string("none")));
        // No error counts as success even with an empty token; an empty error text counts only
        // together with a token. So "" with token "t" passes, "" with "" fails. A logged_in of 0
        // ends as a failure either way.
        bool successful = !err || (err->empty() && !token.empty());
        if (!successful || logged_in == 0) return complete(false, err.value_or(""), "", "", "");
        auto it = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.network == facebook_network; });
        // The user is already known, so only the token is renewed and no graph request is made.
        if (it != list.end()) return complete(true, "", it->id, it->avatar_url, token);

        // The token is copied into the callback because the reply carries only the profile data,
        // and the reference may be gone by then.
        engine::facebook().request_graph("me", util::table{{"fields", std::string(graph_fields)}},
                                         util::bind_weak(weak_from_this(), [token](state& s, const engine::graph_reply& reply) {
                                             s.graph_answered(reply, token);
                                         }));
    }

    void graph_answered(const engine::graph_reply& reply, const std::string& token) {
        if (!reply.ok) return complete(false, reply.error_message, "", "", "");
        const auto& id_value = reply.data.get("id");
        // The graph gives the id as a text; a number is taken in its decimal form.
        std::string id = id_value.is_text() ? id_value.as_text() : id_value.is_integer() ? util::to_text(id_value) : "";
        if (id.empty()) return complete(false, "the graph answer holds no user id", "", "", "");
        std::string url = reply.data.get("picture").get("data").get("url").text_or("");
        // On a first login nothing is stored and any id is accepted; otherwise the ids must be
        // equal, or the attempt ends as a failure.
        auto stored = stored_identity();
        if (stored && stored->id != id)
            return complete(false, engine::messages().lookup("KEY_ERROR_SOCIAL_USER_HAS_CHANGED"), "", "", "");
        complete(true, "", id, url, token);
    }
};

social_ids_module::social_ids_module() : state_(std::make_shared<state>()) {
    auto& fb = engine::facebook();
    state_->facebook_supported = fb.available();
    if (state_->facebook_supported) {
        // Filled before the service is started, so a report for a remembered user finds the entry
        // and skips the graph request.
        if (auto stored = stored_identity()) state_->list.push_back(*stored);
    }
    std::weak_ptr<state> weak = state_;
    fb.start(util::bind_weak(weak, &state::session_update));
    // The list is read at each call, so the source returns the current entries; once the state is
    // gone it returns none.
    native::network::set_identity_source([weak] {
        std::vector<social_identity> out;
        if (auto s = weak.lock())
            for (const auto& e : s->list) out.push_back({e.network, e.id, e.avatar_url, e.token});
        return out;
    });
}

bool social_ids_module::supported() const { return state_->facebook_supported; }

// Judged by the stored record, not by asking the service whether its session is live.
bool social_ids_module::logged_in() const { return state_->facebook_supported && settings().get(stored_key).is_table(); }

bool social_ids_module::login(std::string_view network, login_handler handler) {
    if (!state_->supported(network)) {
        if (handler) handler(false, engine::messages().lookup("KEY_ERROR_SOCIAL_NOT_AVAILABLE", std::string(network)));
        return false;
    }
    // Queued ahead of the stored-identity check, so handlers still waiting from earlier calls are
    // answered together with this one, in order.
    state_->callbacks.push_back(std::move(handler));
    if (stored_identity()) {
        auto pending = std::move(state_->callbacks);
        state_->callbacks.clear();
        for (auto& cb : pending)
            if (cb) cb(true, std::nullopt);
        return true;
    }
    auto busy = ui::event_view::show(engine::messages().lookup("KEY_LOGIN_PROCESSING"));
    // Queued like a handler, so the overlay closes on success and on failure alike. It has to be
    // in place before login() is called, in case the report arrives during that call.
    state_->callbacks.push_back([busy](bool, const std::optional<std::string>&) { ui::event_view::close(busy); });
    engine::facebook().login();
    return true;
}

void social_ids_module::logout(std::string_view network) {
    if (!state_->supported(network)) return;
    engine::facebook().logout();
    settings().set(stored_key, util::value{});
    settings().flush();
    auto& list = state_->list;
    // Searched only after the service logout, because a report raised by that call may already
    // have removed the entry and would leave an earlier iterator dangling.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.network == network; });
    if (it != list.end()) list.erase(it);
}

void social_ids_module::session_update(int logged_in, const std::string& token, const std::optional<std::string>& error) {
    state_->session_update(logged_in, token, error);
}

const std::vector<social_id_entry>& social_ids_module::list() const { return state_->list; }

std::size_t social_ids_module::pending_callbacks(std::string_view network) const {
    // Counts queue entries, not logins: one login waiting for its report gives 2, its handler and
    // the overlay's close.
    return network == facebook_network ? state_->callbacks.size() : 0;
}

social_ids_module& social_ids() { return process_record<social_ids_module>(); }

}  // namespace velmora2
