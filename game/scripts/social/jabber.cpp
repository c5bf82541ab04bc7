#include "game/scripts/social/jabber.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/scripts/lib/records.hpp"

namespace social {

void jabber_layer::load_ext(std::string_view name) {
    if (has_ext(name)) return;
    extensions_.emplace_back(name);
    engine::logs().debug("chat: extension " + engine::log_safe(name) + " loaded");
}

bool jabber_layer::has_ext(std::string_view name) const {
    return std::find(extensions_.begin(), extensions_.end(), name) != extensions_.end();
}

void jabber_layer::connect(const std::string& nickname, const std::string& uid, const std::string& password) {
    if (connection_) return;
    connection c;
    c.domain = std::string(chat_server_domain);
    c.address = uid + "@" + c.domain;
    c.nickname = nickname;
    c.uid = uid;
    c.password = password;
    connection_ = std::move(c);
    ++connects_;
    // The address only: the password never reaches a log.
    engine::logs().debug("chat: connecting as " + engine::log_safe(connection_->address));
}

void jabber_layer::disconnect() {
    if (!connection_) return;
    engine::logs().debug("chat: disconnected " + engine::log_safe(connection_->address));
    connection_.reset();
}

jabber_layer& jabber() { return velmora2::process_record<jabber_layer>(); }

}  // namespace social
