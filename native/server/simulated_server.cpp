#include "native/server/simulated_server.hpp"

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/police_exposure.hpp"
#include "native/db/databases.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native {

namespace proto = protocol;

namespace {

constexpr double world_start_time = 1'700'000'000;

xml_node refusal(int code, std::string description) {
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::element(std::string(proto::error),
                                                {xml_node::leaf(std::string(proto::error_code), code),
                                                 xml_node::leaf(std::string(proto::error_description),
                                                                std::move(description))})});
}

std::int64_t whole(const util::value& v, std::int64_t fallback) { return v.integer_or(fallback); }

}  // namespace

std::string nickname_problem(std::string_view name, std::size_t max_bytes) {
    if (name.empty()) return "empty";
    if (name.size() > max_bytes) return "longer than " + std::to_string(max_bytes) + " bytes";
    for (unsigned char c : name)
        if (c < 32 || c == 127) return "holds a control character";
    if (name.front() == ' ') return "begins with a space";
    if (name.back() == ' ') return "ends with a space";
    return {};
}

simulated_server::simulated_server(const std::filesystem::path& data_dir) {
    auto rules = read_data_file(data_dir / "world.json");
    if (!rules.ok()) engine::logs().error(rules.error + "; a new player starts with nothing");
    rules_ = rules.ok() ? rules.value : util::value::make_table();

    auto& files = engine::files();
    world_ = util::value::make_table();
    if (files.exists(world_state_path)) {
        auto loaded = engine::load_table_dump_file(world_state_path);
        if (loaded.ok() && loaded.value.is_table() && loaded.value.get("accounts").is_table()) {
            world_ = std::move(loaded.value);
        } else {
            auto text = files.read(world_state_path).value_or("");
            bool moved = files.write(world_state_bad_path, text) && files.remove(world_state_path);
            engine::logs().error(std::string("simulated server: ") + std::string(world_state_path) +
                                 " cannot be read; " + (moved ? "moved aside, " : "") + "the world starts afresh");
        }
    }
    if (!world_.get("accounts").is_table()) world_["accounts"] = util::value::make_table();
    clock_base_ = world_.get("clock").number_or(world_start_time);
    frames_base_ = engine::frames().elapsed();
}

double simulated_server::now() const { return clock_base_ + (engine::frames().elapsed() - frames_base_); }

void simulated_server::save() {
    world_["clock"] = now();
    if (!engine::save_table_dump_file(world_state_path, world_))
        engine::logs().error("simulated server: the world could not be saved");
}

void simulated_server::submit(wire_request request, deliver_fn deliver) {
    deliver(wire_reply::ok(write_xml(answer(request))));
}

xml_node simulated_server::answer(const wire_request& request) {
    auto parsed = read_xml(request.body);
    if (!parsed.ok() || parsed.node->name != proto::request_root)
        return refusal(proto::error_bad_request, "the request body cannot be read");
    if (request.path == proto::login_path) return login(*parsed.node);
    if (session_.empty() || request.session != session_)
        return refusal(proto::error_session_expired, "the session has expired");
    if (request.path == proto::change_profile_path) return change_profile(session_account_, *parsed.node);
    if (request.path == proto::reset_heat_path) return reset_heat(session_account_, *parsed.node);
    return refusal(proto::error_bad_request, "unknown request " + request.path);
}

xml_node simulated_server::login(const xml_node& body) {
    std::string account;
    if (const xml_node* ids = body.child(proto::identities)) {
        for (const auto& i : ids->children) {
            const xml_node* network = i.child(proto::network);
            const xml_node* id = i.child(proto::id);
            if (network && id && network->text_form() == "FACEBOOK" && !id->text_form().empty()) {
                account = "facebook:" + id->text_form();
                break;
            }
        }
    }
    if (account.empty()) {
        const xml_node* device = body.child(proto::device);
        if (!device || device->text_form().empty()) return refusal(proto::error_bad_request, "login without a device");
        account = "device:" + device->text_form();
    }

    auto& accounts = world_["accounts"].as_table();
    if (!accounts.contains(account)) {
        std::int64_t n = world_.get("players_made").integer_or(0) + 1;
        world_["players_made"] = n;
        const auto& fresh = rules_.get("new_player");
        accounts.set(account, util::table{{"id", "p" + std::to_string(n)},
                                          {"nickname", fresh.get("nickname_prefix").text_or("Player") + std::to_string(n)},
                                          {"avatar_url", ""},
                                          {"level", whole(fresh.get("level"), 1)},
                                          {"respect_points", whole(fresh.get("respect_points"), 0)},
                                          {"money", whole(fresh.get("money"), 0)},
                                          {"max_money", whole(fresh.get("max_money"), 0)},
                                          {"gold", whole(fresh.get("gold"), 0)}});
    }
    fill_missing_parts(accounts[account]);
    std::int64_t sessions = world_.get("sessions_made").integer_or(0) + 1;
    world_["sessions_made"] = sessions;
    session_ = "session-" + std::to_string(sessions);
    session_account_ = account;
    save();
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::leaf(std::string(proto::session), session_),
                              xml_node::leaf(std::string(proto::server_time), now()),
                              player_node(accounts.get(account))});
}

xml_node simulated_server::change_profile(const std::string& account, const xml_node& body) {
    const xml_node* nick = body.child(proto::nickname);
    if (!nick) return refusal(proto::error_bad_request, "changeprofile without a nickname");
    auto max_bytes = static_cast<std::size_t>(rules_.get("nickname").get("max_bytes").integer_or(15));
    std::string name = nick->text_form();
    if (auto problem = nickname_problem(name, max_bytes); !problem.empty())
        return refusal(proto::error_invalid_nickname, "the nickname is refused: " + problem);
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    (*player)["nickname"] = name;
    save();
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::leaf(std::string(proto::server_time), now()), player_node(*player)});
}

void simulated_server::fill_missing_parts(util::value& player) {
    // Profiles saved before runners and heat existed get the new player's ones.
    const auto& fresh = rules_.get("new_player");
    if (!player.get("couriers").is_table()) {
        util::value list = util::value::make_table();
        const auto& tags = fresh.get("courier_tags");
        if (tags.is_table())
            for (std::size_t i = 1; i <= tags.as_table().sequence_size(); ++i)
                list.as_table().push_back(util::table{{"tag", whole(tags.get(static_cast<std::int64_t>(i)), 1)}, {"state", 0}});
        player["couriers"] = std::move(list);
    }
    if (!player.get("police").is_table()) {
        const auto& police = fresh.get("police");
        player["police"] = util::table{{"points", police.get("points").number_or(0)},
                                       {"updated_at", now()},
                                       {"max_points", police.get("max_points").number_or(100)},
                                       {"cooldown", police.get("cooldown").number_or(0)},
                                       {"price_per_point", police.get("price_per_point").number_or(0)}};
    }
}

police_state simulated_server::police_of(const util::value& player) const {
    const auto& p = player.get("police");
    police_state s;
    s.points = p.get("points").number_or(0);
    s.max_points = p.get("max_points").number_or(100);
    s.updated_at = p.get("updated_at").number_or(0);
    s.cooldown_per_second = p.get("cooldown").number_or(0);
    s.reset_price_per_point = p.get("price_per_point").number_or(0);
    return s;
}

xml_node simulated_server::reset_heat(const std::string& account, const xml_node& body) {
    const xml_node* price = body.child(proto::price);
    auto agreed = price ? price->integer() : std::nullopt;
    if (!agreed) return refusal(proto::error_bad_request, "resetHeat without a price");
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    fill_missing_parts(*player);
    double t = now();
    std::int64_t cost = police_reset_price_at(police_of(*player), t);
    if (cost != *agreed)
        return refusal(proto::error_price_mismatch, "the heat drop costs " + std::to_string(cost) + " gold");
    std::int64_t gold = player->get("gold").integer_or(0);
    if (gold < cost) return refusal(proto::error_not_enough_gold, "not enough gold to drop the heat");
    (*player)["gold"] = gold - cost;
    (*player)["police"]["points"] = 0.0;
    (*player)["police"]["updated_at"] = t;
    save();
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::leaf(std::string(proto::server_time), t), player_node(*player)});
}

xml_node simulated_server::player_node(const util::value& p) const {
    auto leaf = [](std::string_view name, util::value v) { return xml_node::leaf(std::string(name), std::move(v)); };
    return xml_node::element(std::string(proto::player),
                             {leaf(proto::id, p.get("id").text_or("")), leaf(proto::nickname, p.get("nickname").text_or("")),
                              leaf(proto::avatar_url, p.get("avatar_url").text_or("")),
                              leaf(proto::level, p.get("level").integer_or(1)),
                              leaf(proto::respect_points, p.get("respect_points").integer_or(0)),
                              leaf(proto::money, p.get("money").integer_or(0)),
                              leaf(proto::max_money, p.get("max_money").integer_or(0)),
                              leaf(proto::gold, p.get("gold").integer_or(0)),
                              leaf(proto::tile_index, p.get("tile_index").integer_or(0)),
                              couriers_node(p), police_node(p)});
}

xml_node simulated_server::couriers_node(const util::value& p) const {
    std::vector<xml_node> list;
    const auto& couriers = p.get("couriers");
    if (couriers.is_table())
        for (std::size_t i = 1; i <= couriers.as_table().sequence_size(); ++i) {
            const auto& c = couriers.get(static_cast<std::int64_t>(i));
            list.push_back(xml_node::element(std::string(proto::courier),
                                             {xml_node::leaf(std::string(proto::courier_tag), c.get("tag").integer_or(1)),
                                              xml_node::leaf(std::string(proto::courier_state), c.get("state").integer_or(0))}));
        }
    return xml_node::element(std::string(proto::couriers), std::move(list));
}

xml_node simulated_server::police_node(const util::value& p) const {
    police_state s = police_of(p);
    auto leaf = [](std::string_view name, double v) { return xml_node::leaf(std::string(name), v); };
    return xml_node::element(std::string(proto::police),
                             {leaf(proto::police_points, s.points), leaf(proto::police_max_points, s.max_points),
                              leaf(proto::police_updated_at, s.updated_at), leaf(proto::police_cooldown, s.cooldown_per_second),
                              leaf(proto::police_price_per_point, s.reset_price_per_point)});
}

}  // namespace velmora2::native
