/*
 * Turns plain row structs into the XML nodes of a scripted ranking answer. A row node carries id,
 * rank and score; the nickname, level and avatar travel in a separate list of profiles, and the
 * player id is what links the two. Both reply builders return the ranking node first and the
 * profiles node second, built from the same rows, so the two halves agree.
 */
#pragma once
// Replies of the game server's rankings for the scripted server: players with their profiles,
// boards of rows, and the two answers ("/api/leaderboards.do", "/api/friends.do").
//
//     server->reply(std::string(proto::leaderboards_path),
//                   velmora_test::boards_reply({{"Fame", numbered_rows(12)}}));
//
// Header only.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "native/server/protocol.hpp"
#include "native/server/xml.hpp"

namespace velmora_test {

// The level does not go into the row node; it is sent with the player's profile.
struct ranked_row {
    std::string id;  // also the nickname's stem: "Nick <id>"
    std::int64_t rank = 0;
    std::int64_t score = 0;
    int level = 3;
};

struct scripted_board {
    std::string name;
    std::vector<ranked_row> rows;
};

// Rows "q1".."qn", ranks 1..n, scores falling by 100 from n x 100.
inline std::vector<ranked_row> numbered_rows(int n) {
    std::vector<ranked_row> rows;
    // The best row comes first: n = 3 gives q1 with 300, q2 with 200 and q3 with 100. With n of
    // zero or less the loop does not run and the list is empty.
    for (int i = 1; i <= n; ++i) rows.push_back({"q" + std::to_string(i), i, (n - i + 1) * 100});
    return rows;
}

// Rows go out in the order given; nothing is sorted or checked against `rank`. An empty list still
// gives the element, without children.
inline velmora2::xml_node ranking_rows(const std::vector<ranked_row>& rows) {
    namespace p = velmora2::native::protocol;
    using velmora2::xml_node;
    std::vector<xml_node> out;
    for (const auto& r : rows)
        out.push_back(xml_node::element(std::string(p::leaderboard_row),
                                        {xml_node::leaf(std::string(p::row_player_id), r.id),
                                         xml_node::leaf(std::string(p::row_rank), r.rank),
                                         xml_node::leaf(std::string(p::row_score), r.score)}));
    return xml_node::element(std::string(p::leaderboard_rows), std::move(out));
}

// The profiles of the rows' players, each once, leaving out `own` (the player).
inline velmora2::xml_node ranking_profiles(const std::vector<const std::vector<ranked_row>*>& lists,
                                           const std::string& own) {
    namespace p = velmora2::native::protocol;
    using velmora2::xml_node;
    std::vector<xml_node> out;
    // Seeding the set with `own` lets the one insert test drop both the player and repeats: rows
    // q1, p1 on one board and q1, q2 on the next give the profiles q1 and q2. The first row met
    // for an id also decides the level in its profile.
    std::set<std::string> seen{own};
    for (const auto* rows : lists)
        for (const auto& r : *rows) {
            if (!seen.insert(r.id).second) continue;
            out.push_back(xml_node::element(std::string(p::profile),
                                            {xml_node::leaf(std::string(p::id), r.id),
                                             xml_node::leaf(std::string(p::nickname), "Nick " + r.id),
                                             xml_node::leaf(std::string(p::profile_level), r.level),
                                             xml_node::leaf(std::string(p::avatar_url), "http://pic/" + r.id),
                                             xml_node::leaf(std::string(p::profile_is_player), true)}));
        }
    return xml_node::element(std::string(p::profiles), std::move(out));
}

inline std::vector<velmora2::xml_node> boards_reply(const std::vector<scripted_board>& boards, const std::string& own = "p1") {
    namespace p = velmora2::native::protocol;
    using velmora2::xml_node;
    std::vector<xml_node> list;
    std::vector<const std::vector<ranked_row>*> rows;
    for (const auto& b : boards) {
        list.push_back(xml_node::element(std::string(p::leaderboard),
                                         {xml_node::leaf(std::string(p::leaderboard_name), b.name), ranking_rows(b.rows)}));
        // These pointers lead into the caller's `boards`, which outlives the call. Looping over
        // copies of the boards would leave them dangling by the time the profiles are built.
        rows.push_back(&b.rows);
    }
    return {xml_node::element(std::string(p::leaderboards), std::move(list)), ranking_profiles(rows, own)};
}

// The player's own row stays among the rows; `own` is left out of the profiles alone.
inline std::vector<velmora2::xml_node> friends_reply(const std::vector<ranked_row>& rows, const std::string& own = "p1") {
    return {ranking_rows(rows), ranking_profiles({&rows}, own)};
}

}  // namespace velmora_test
