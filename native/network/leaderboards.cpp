/*
 * Asks the server for its rankings and turns the answers into records the screens can draw. A
 * request carries two handlers that share one callback: the completion handler parses the reply,
 * the refusal handler answers with an empty result. Parsing is all or nothing, so one bad row
 * empties the whole answer and the log names it. Rows point at profiles, so it relies on the queue
 * having put the reply's profiles into the database before the completion handler runs.
 */
#include "native/network/leaderboards.hpp"

#include <memory>
#include <optional>

#include "engine/core/log.hpp"
#include "native/core/world.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

namespace {

namespace proto = native::protocol;

// The rows of a <rows> element; none when a row cannot be taken in (`problem` names it).
std::optional<std::vector<leaderboard_entry>> read_rows(const xml_node& rows, const std::string& where,
                                                        std::string& problem) {
    // Tested for null at each row below, so rows can be read without a player of one's own.
    auto own = Player_GetInstance();
    std::vector<leaderboard_entry> out;
    out.reserve(rows.children.size());
    for (std::size_t i = 0; i < rows.children.size(); ++i) {
        const xml_node& row = rows.children[i];
        // Rows are counted from 1 in messages: the first friends row is "friends row 1".
        const std::string at = where + " row " + std::to_string(i + 1);
        const xml_node* id = row.child(proto::row_player_id);
        const xml_node* rank = row.child(proto::row_rank);
        const xml_node* score = row.child(proto::row_score);
        // Out of range when missing or not a whole number.
        const std::int64_t r = rank ? rank->integer().value_or(0) : 0;
        // The fallback is -1 because 0 is a valid score; for the rank above 0 serves, as ranks
        // start at 1. Both fallbacks then fail the range checks below.
        const std::int64_t s = score ? score->integer().value_or(-1) : -1;
        if (row.name != proto::leaderboard_row || !id || id->text_form().empty()) {
            problem = at + " has no player id";
            return std::nullopt;
        }
        if (r < 1 || r > proto::max_figure) {
            problem = at + " has no rank from 1 on";
            return std::nullopt;
        }
        if (s < 0 || s > proto::max_figure) {
            problem = at + " has no score from 0 to 10^15";
            return std::nullopt;
        }
        // The own row gets the player object itself and not a profile from the database; other ids
        // are looked up there, and one that is not found refuses the whole list.
        ProfilePtr player = own && own->id() == id->text_form() ? ProfilePtr(own) : ProfileDatabase().get(id->text_form());
        if (!player) {
            problem = at + " names player " + id->text_form() + ", whose profile the reply did not carry";
            return std::nullopt;
        }
        out.push_back({std::move(player), r, s});
    }
    return out;
}

// Reads the boards in the reply's order. The first fault found ends the reading and gives up the
// boards already read; an empty list is a valid answer with no boards.
std::optional<std::vector<leaderboard>> read_boards(const xml_node& reply, std::string& problem) {
    const xml_node* list = reply.child(proto::leaderboards);
    if (!list) {
        problem = "the reply has no leaderboards";
        return std::nullopt;
    }
    std::vector<leaderboard> out;
    for (std::size_t i = 0; i < list->children.size(); ++i) {
        const xml_node& b = list->children[i];
        const std::string at = "board " + std::to_string(i + 1);
        const xml_node* name = b.child(proto::leaderboard_name);
        if (b.name != proto::leaderboard || !name) {
            problem = at + " has no name";
            return std::nullopt;
        }
        leaderboard board{name->text_form(), {}};
        // A board without rows counts as empty.
        if (const xml_node* rows = b.child(proto::leaderboard_rows)) {
            auto read = read_rows(*rows, at, problem);
            // `problem` has been filled in by `read_rows` with the board's number in front, such
            // as "board 2 row 3 has no player id".
            if (!read) return std::nullopt;
            board.rows = std::move(*read);
        }
        out.push_back(std::move(board));
    }
    return out;
}

// Handles a refusal of a ranking request: logged, then `answer_empty`.
template <class Empty>
void refuse_as_empty(online_request& r, std::string name, Empty answer_empty) {
    r.on_server_error = [name = std::move(name), answer_empty](const request_error& e) {
        engine::logs().error(name + " refused by the server (code " + std::to_string(e.code) + ")");
        answer_empty();
        // True marks the refusal as handled, which keeps `handle_error` from going on to the
        // critical-error callback.
        return true;
    };
}

}  // namespace

online_request leaderboards_request(leaderboards_callback callback) {
    // Both handlers capture this one holder, so they call the same callback object instead of
    // copies of it.
    auto shared = std::make_shared<leaderboards_callback>(std::move(callback));
    auto answer = [shared](std::vector<leaderboard> boards) {
        if (*shared) (*shared)(std::move(boards));
    };
    online_request r;
    r.url = std::string(proto::leaderboards_path);
    r.body = xml_node::element(std::string(proto::request_root));
    r.on_completed = [answer](const xml_node& reply) {
        std::string problem;
        auto boards = read_boards(reply, problem);
        if (!boards) engine::logs().error("leaderboards: " + problem + "; no boards taken");
        answer(boards.value_or(std::vector<leaderboard>{}));
    };
    refuse_as_empty(r, "leaderboards", [answer] { answer({}); });
    return r;
}

online_request friends_request(std::size_t count, const std::vector<std::string>& ids, friends_callback callback) {
    auto shared = std::make_shared<friends_callback>(std::move(callback));
    auto answer = [shared](friends_ranking ranking) {
        if (*shared) (*shared)(std::move(ranking));
    };
    std::vector<xml_node> id_nodes;
    id_nodes.reserve(ids.size());
    for (const auto& id : ids) id_nodes.push_back(xml_node::leaf(std::string(proto::friends_id), id));
    online_request r;
    r.url = std::string(proto::friends_path);
    r.body = xml_node::element(std::string(proto::request_root),
                               {xml_node::leaf(std::string(proto::friends_count), static_cast<std::int64_t>(count)),
                                xml_node::element(std::string(proto::friends_ids), std::move(id_nodes))});
    r.on_completed = [answer](const xml_node& reply) {
        // Stands when the list itself is absent; `read_rows` overwrites it when a row is at fault.
        std::string problem = "the reply has no rows";
        std::optional<std::vector<leaderboard_entry>> rows;
        if (const xml_node* list = reply.child(proto::leaderboard_rows)) rows = read_rows(*list, "friends", problem);
        if (!rows) engine::logs().error("friends: " + problem + "; no ranking taken");
        answer({rows.value_or(std::vector<leaderboard_entry>{})});
    };
    refuse_as_empty(r, "friends", [answer] { answer({}); });
    return r;
}

void leaderboards(leaderboards_callback callback) { push_back(leaderboards_request(std::move(callback))); }

void friends(std::size_t count, const std::vector<std::string>& ids, friends_callback callback) {
    push_back(friends_request(count, ids, std::move(callback)));
}

}  // namespace velmora2::native::network
