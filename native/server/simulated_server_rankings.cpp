// The simulated server's rankings: the leaderboards and the friends ranking
// (native/server/rankings.hpp for the rule).

#include <unordered_set>

#include "engine/core/log.hpp"
#include "native/db/databases.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

constexpr std::string_view facebook_account_prefix = "facebook:";

rankings::figures figures_of(const server_world::account& a) { return {a.respect_points, a.fame, a.money}; }

}  // namespace

void simulated_server::load_rankings(const std::filesystem::path& data_dir) {
    boards_ = rankings::read_board_rules(rules_.get("leaderboards"));
    world_players_ = rankings::draw_crowd(rules_.get("players"), seed_);
    auto chat = read_data_file(data_dir / "chat.json");
    std::string problem = chat.error;
    chat_rules cast = chat.ok() ? parse_chat_rules(chat.value, problem) : chat_rules{};
    if (!problem.empty())
        engine::logs().error("simulated server: chat.json: " + problem + "; the rankings go without the chat's players");
    for (auto& p : rankings::rank_chat_players(problem.empty() ? cast.players : std::vector<chat_player>{},
                                               rules_.get("players"), seed_))
        world_players_.push_back(std::move(p));
    // The first of an id stays: a chat player who shares a crowd player's id is left out.
    std::vector<rankings::world_player> kept;
    kept.reserve(world_players_.size());
    for (auto& p : world_players_) {
        if (!world_by_id_.emplace(p.profile.id, kept.size()).second) {
            engine::logs().error("simulated server: two of the world's players have the id " + p.profile.id +
                                 "; the rankings keep the first");
            continue;
        }
        if (!p.facebook_id.empty()) world_by_facebook_id_.emplace(p.facebook_id, kept.size());
        kept.push_back(std::move(p));
    }
    world_players_ = std::move(kept);
}

std::optional<profile_record> simulated_server::ranked_profile(const std::string& id) const {
    for (const auto& [key, a] : world_.accounts)
        if (a.id == id) return profile_record{a.id, a.nickname, static_cast<int>(a.level), a.avatar_url, true};
    auto it = world_by_id_.find(id);
    if (it == world_by_id_.end()) return std::nullopt;
    return world_players_[it->second].profile;
}

xml_node simulated_server::rows_node(const std::vector<rankings::place>& places, const std::string& own,
                                     std::vector<xml_node>& profiles, std::set<std::string>& listed) const {
    std::vector<xml_node> rows;
    rows.reserve(places.size());
    for (const auto& p : places) {
        rows.push_back(el(proto::leaderboard_row,
                          {leaf(proto::row_player_id, p.id), leaf(proto::row_rank, p.rank), leaf(proto::row_score, p.score)}));
        if (p.id == own || !listed.insert(p.id).second) continue;
        if (auto profile = ranked_profile(p.id)) profiles.push_back(profile_node(*profile));
    }
    return el(proto::leaderboard_rows, std::move(rows));
}

xml_node simulated_server::leaderboards(account& player, const xml_node&) {
    // A world player whose id an account has is ranked once, as the account.
    std::vector<bool> shadowed(world_players_.size(), false);
    for (const auto& [key, a] : world_.accounts)
        if (auto it = world_by_id_.find(a.id); it != world_by_id_.end()) shadowed[it->second] = true;
    std::vector<xml_node> boards;
    std::vector<xml_node> profiles;
    std::set<std::string> listed;
    std::vector<rankings::entry> entries;
    entries.reserve(world_.accounts.size() + world_players_.size());
    for (const auto& board : boards_.boards) {
        entries.clear();
        for (const auto& [key, a] : world_.accounts) entries.push_back({a.id, figures_of(a).of(board.by)});
        for (std::size_t i = 0; i < world_players_.size(); ++i)
            if (!shadowed[i]) entries.push_back({world_players_[i].profile.id, world_players_[i].stats.of(board.by)});
        auto places = rankings::rank(entries, boards_.rows, player.id);
        boards.push_back(el(proto::leaderboard, {leaf(proto::leaderboard_name, board.name),
                                                 rows_node(places, player.id, profiles, listed)}));
    }
    return el(proto::response_root, {leaf(proto::server_time, now()), el(proto::leaderboards, std::move(boards)),
                                     el(proto::profiles, std::move(profiles))});
}

xml_node simulated_server::friends(account& player, const xml_node& body) {
    auto count = integer_field(body, proto::friends_count);
    const xml_node* ids = body.child(proto::friends_ids);
    if (!count || !ids || *count < 0 || static_cast<std::size_t>(*count) != ids->children.size())
        return refusal(proto::error_bad_request, "a friends request needs the count of its ids");
    if (ids->children.size() > proto::max_friend_ids)
        return refusal(proto::error_bad_request, "more than " + std::to_string(proto::max_friend_ids) + " friends");
    std::unordered_set<std::string> wanted;
    for (const auto& id : ids->children) {
        if (id.name != proto::friends_id || id.text_form().empty() || !id.children.empty())
            return refusal(proto::error_bad_request, "a friend's id is not a text");
        wanted.insert(id.text_form());
    }
    // The asking player, then every account and world player a Facebook id sent belongs to,
    // each once.
    std::vector<rankings::entry> entries{{player.id, figures_of(player).of(boards_.friends_by)}};
    std::unordered_set<std::string_view> taken{player.id};
    for (const auto& [key, a] : world_.accounts) {
        if (!key.starts_with(facebook_account_prefix) || !wanted.count(key.substr(facebook_account_prefix.size()))) continue;
        if (taken.insert(a.id).second) entries.push_back({a.id, figures_of(a).of(boards_.friends_by)});
    }
    for (const auto& id : wanted) {
        auto it = world_by_facebook_id_.find(id);
        if (it == world_by_facebook_id_.end()) continue;
        const auto& p = world_players_[it->second];
        if (taken.insert(p.profile.id).second) entries.push_back({p.profile.id, p.stats.of(boards_.friends_by)});
    }
    auto places = rankings::rank(entries, entries.size(), player.id);
    std::vector<xml_node> profiles;
    std::set<std::string> listed;
    auto rows = rows_node(places, player.id, profiles, listed);
    return el(proto::response_root, {leaf(proto::server_time, now()), std::move(rows), el(proto::profiles, std::move(profiles))});
}

}  // namespace velmora2::native
