#pragma once
// The small pieces every request handler of the simulated server builds its answer from and
// reads its body with (simulated_server*.cpp): the refusal, the element helpers, the checked
// fields of a body, and the parts of a stored player that several handlers change alike.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"
#include "native/server/simulated_records.hpp"
#include "native/server/protocol.hpp"
#include "native/server/xml.hpp"

namespace velmora2::native::simulated_replies {

// The answer <response><error><code/><description/></error></response>.
inline xml_node refusal(int code, std::string description) {
    return xml_node::element(std::string(protocol::response_root),
                             {xml_node::element(std::string(protocol::error),
                                                {xml_node::leaf(std::string(protocol::error_code), code),
                                                 xml_node::leaf(std::string(protocol::error_description),
                                                                std::move(description))})});
}

inline xml_node leaf(std::string_view name, util::value v) { return xml_node::leaf(std::string(name), std::move(v)); }
inline xml_node el(std::string_view name, std::vector<xml_node> children) {
    return xml_node::element(std::string(name), std::move(children));
}

// A profile of <profiles>: <profile><id/><nickname/><level/><avatar_url/><is_player/></profile>.
inline xml_node profile_node(const profile_record& r) {
    return el(protocol::profile, {leaf(protocol::id, r.id), leaf(protocol::nickname, r.nickname),
                                  leaf(protocol::profile_level, r.level), leaf(protocol::avatar_url, r.avatar_url),
                                  leaf(protocol::profile_is_player, r.is_player)});
}

// A child's checked whole number or number; nothing when the child is missing or not one.
inline std::optional<std::int64_t> integer_field(const xml_node* parent, std::string_view name) {
    const xml_node* c = parent ? parent->child(name) : nullptr;
    return c ? c->integer() : std::nullopt;
}
inline std::optional<double> number_field(const xml_node* parent, std::string_view name) {
    const xml_node* c = parent ? parent->child(name) : nullptr;
    return c ? c->number() : std::nullopt;
}
inline std::optional<std::int64_t> integer_field(const xml_node& parent, std::string_view name) {
    return integer_field(&parent, name);
}
inline std::optional<double> number_field(const xml_node& parent, std::string_view name) {
    return number_field(&parent, name);
}

// The units of a commodity a storage holds (0 for one it holds none of).
inline std::int64_t units_of(const std::map<std::int64_t, std::int64_t>& storage, std::int64_t commodity_id) {
    auto it = storage.find(commodity_id);
    return it == storage.end() ? 0 : it->second;
}

// Credits respect to a stored player; the rank follows it, as the client's own crediting
// raises it (never lowers it).
inline void credit_respect(server_world::account& player, std::int64_t respect) {
    player.respect_points += respect;
    player.level = std::max<std::int64_t>(player.level, level_for_points(player.respect_points));
}

}  // namespace velmora2::native::simulated_replies
