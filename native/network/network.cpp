/*
 * Sends queued requests to the game server one at a time from a frame callback, and takes the
 * answers into the game state. `run_frame` picks a request, `send` writes it as XML, and the
 * answer waits in an inbox until `run_frame` passes it to `handle_reply`, which updates clock,
 * profiles, player and shops before the request's own callback runs. A request without a readable
 * answer is parked and holds up the queue until it is repeated or the queue is reset. The state
 * sits in one service without locks, so answers must be delivered on the thread that runs the
 * frames.
 */
#include "native/network/network.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>
#include <random>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/shops.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "native/db/trade.hpp"
#include "native/network/figures.hpp"
#include "native/network/news.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

namespace proto = native::protocol;

namespace {

// One request and what is needed to send it again. A login runs `login_callback` and leaves the
// handlers in `request` unset; other entries do the reverse.
struct entry {
    online_request request;
    bool is_login = false;
    std::function<void()> login_callback;
    // Given anew at each sending, so a late answer to an earlier sending no longer matches; 0
    // until the first.
    std::uint64_t serial = 0;
    std::string request_id;  // its own, kept when it is sent again
};

// An answer with the generation and serial noted when its request was sent; `run_frame` passes it
// over unless both still match.
struct inbox_item {
    std::uint64_t generation;
    std::uint64_t serial;
    native::wire_reply reply;
};

void poll(double dt);

// 64 random bits in hex.
std::string run_prefix() {
    std::random_device source;
    // Two 32-bit draws: the shift leaves the low half zero and the second draw fills it. The
    // format then writes 16 digits, which with the closing zero byte fill the 17 characters of
    // `text`.
    std::uint64_t bits = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// The whole state of the network queue. At most one request is out: while `running` or `failed`
// holds one, nothing is taken from `queue`.
struct network_state {
    std::shared_ptr<native::server> server;
    std::shared_ptr<client_callbacks> callbacks;
    std::function<std::vector<social_identity>()> identity_source;
    std::string device_id = "headless-device";
    std::deque<entry> queue;
    std::optional<entry> running;  // sent, waiting for its answer
    std::optional<entry> failed;   // no readable answer: waits for repeat_last_request
    bool resend_failed = false;    // silent retry: send the failed one on the next frame
    // Empty means no session, and then only a login is taken from the queue.
    std::string session;
    bool silent_retry = false;
    std::uint64_t generation = 1;
    std::uint64_t last_serial = 0;
    // Request ids: this run's own prefix, so that ids never repeat across runs, and a count.
    std::string id_prefix = run_prefix();
    std::uint64_t last_request_id = 0;
    std::deque<inbox_item> inbox;
    // Answers that come after this state is gone (an engine reset) find it expired.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    engine::connection_id frame_id = 0;
    // The state poll: its period (0: off) and the frame time the queue has been idle.
    double poll_interval = 0;
    double idle_time = 0;
    // The running request's wait for its answer: since when (server clock), and how long.
    double sent_at = 0;
    double timeout = default_request_timeout;

    network_state() {
        // The poll runs first, so a state request that falls due is sent in the same frame.
        frame_id = engine::frames().connect([](double dt) {
            poll(dt);
            run_frame();
        });
    }
    // The frame loop would otherwise go on calling the lambda after this state is destroyed.
    ~network_state() { engine::frames().disconnect(frame_id); }
};

network_state& state() { return engine::service<network_state>(); }

std::string next_request_id() {
    auto& s = state();
    return s.id_prefix + "-" + std::to_string(++s.last_request_id);
}

// Runs `f` on the installed callbacks; without any, the event is logged under `name` and is lost
// to the game.
template <class F>
void call_back(const char* name, F&& f) {
    auto cb = state().callbacks;  // kept alive through the call
    if (!cb) {
        engine::logs().error(std::string("native core: no game callbacks installed for ") + name);
        return;
    }
    f(*cb);
}

// Hands a request to the server and makes it the running one. Without a server it is parked like a
// failed connection, so `repeat_last_request` can send it once a server is set.
void send(entry e) {
    auto& s = state();
    if (!s.server) {
        engine::logs().error("native core: no server to send " + e.request.url + " to");
        s.failed = std::move(e);
        call_back("network_state_error", [](client_callbacks& c) { c.network_state_error(); });
        return;
    }
    e.serial = ++s.last_serial;
    native::wire_request wire{e.serial, e.request.url, s.session,
                              write_xml(e.request.body, {{std::string(proto::request_id), e.request_id}})};
    auto server = s.server;
    // Copied at sending time: by the time the answer comes, `reset_queue` may have raised the
    // state's own number.
    auto generation = s.generation;
    std::weak_ptr<int> alive = s.alive;
    s.sent_at = native::clock().now();
    s.running = std::move(e);
    server->submit(std::move(wire), [alive, generation, serial = wire.serial](native::wire_reply reply) {
        if (alive.expired()) return;
        // The answer is just stored here. A server that answers inside `submit` is still served in
        // the same frame, because `run_frame` counts the inbox after sending.
        state().inbox.push_back({generation, serial, std::move(reply)});
    });
}

// The ranges of the figures a reply carries: a figure outside its range is taken as one that
// is missing, so the reply is incomplete and names it.
constexpr std::int64_t int_low = std::numeric_limits<int>::min();
constexpr std::int64_t int_high = std::numeric_limits<int>::max();
// For ids kept in 64 bits, where the `int` bounds would be too narrow.
constexpr std::int64_t any_high = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t figure_high = proto::max_figure;  // cash, gold, counts, points
// Surely exact while the bound is below 2^53, about 9.007 * 10^15; a larger one could be rounded
// up and let a value past the whole-number bound.
constexpr double figure_high_real = static_cast<double>(proto::max_figure);

// The highest level a reply may give: the levels table's last (any from 1 without a table).
std::int64_t highest_level() {
    // With a table of 50 levels, 50 is accepted and 51 refuses the reply; an empty table leaves
    // the limit at the largest `int`, which the later cast to `int` still holds.
    auto n = static_cast<std::int64_t>(LevelsDatabase().size());
    return n > 0 ? n : int_high;
}

// The optional parts of <player>: each one that is there must be complete and its figures in
// their ranges; `missing` names the first field that is not (as "couriers/courier/state").
void read_player_parts(const xml_node& p, player_state& st, std::string& missing) {
    // The readers below return 0 on a fault and go on, and just the first fault is recorded. The
    // zeros do not reach the game, since `read_player` gives up the whole state once `missing` is
    // set. The default bounds are infinite, so they let through all finite numbers.
    auto number = [&](const xml_node& n, std::string_view part, std::string_view name, double low = -HUGE_VAL,
                      double high = HUGE_VAL) -> double {
        auto v = checked_number(n.child(name), low, high);
        if (!v) {
            if (missing.empty()) missing = std::string(part) + "/" + std::string(name);
            return 0;
        }
        return *v;
    };
    // The default range is that of `int`, which makes the casts of the results to `int` lossless;
    // calls that pass 64-bit bounds keep their result in 64 bits.
    auto integer = [&](const xml_node& n, std::string_view part, std::string_view name, std::int64_t low = int_low,
                       std::int64_t high = int_high) -> std::int64_t {
        auto v = checked_integer(n.child(name), low, high);
        if (!v) {
            if (missing.empty()) missing = std::string(part) + "/" + std::string(name);
            return 0;
        }
        return *v;
    };
    // A count, cash or gold: from 0 to the figures' bound.
    auto count = [&](const xml_node& n, std::string_view part, std::string_view name) {
        return integer(n, part, name, 0, figure_high);
    };
    if (const xml_node* list = p.child(proto::couriers)) {
        for (const auto& c : list->children) {
            courier_record r;
            r.id = static_cast<int>(integer(c, "couriers/courier", proto::id));
            auto tag = integer(c, "couriers/courier", proto::courier_tag);
            // A missing tag arrives as 0 and fails this check too, but its fault is already
            // recorded; the tag is put back to 1 so that the record keeps a valid one.
            if (tag < 1 || tag > 8) {
                if (missing.empty()) missing = "couriers/courier/tag";
                tag = 1;
            }
            r.tag = static_cast<int>(tag);
            auto state = integer(c, "couriers/courier", proto::courier_state);
            // Checked against the first and last state before the cast, so no number beyond those
            // two becomes a `CourierState`.
            if (state < CourierStateNotOccupied || state > CourierStateBusted) {
                if (missing.empty()) missing = "couriers/courier/state";
                state = CourierStateNotOccupied;
            }
            r.state = static_cast<CourierState>(state);
            r.end_time = number(c, "couriers/courier", proto::end_time);
            // The load of a runner on a deal; an idle runner's courier has none.
            if (c.child(proto::courier_commodity_id)) {
                r.commodity_id = static_cast<int>(integer(c, "couriers/courier", proto::courier_commodity_id));
                r.items_amount = count(c, "couriers/courier", proto::courier_items_amount);
                r.money = number(c, "couriers/courier", proto::money, 0, figure_high_real);
            }
            // What a deal earns beside its load, and its boost terms; each part is optional.
            if (c.child(proto::respect_points)) r.respect_points = count(c, "couriers/courier", proto::respect_points);
            if (c.child(proto::courier_fame)) r.fame_points = count(c, "couriers/courier", proto::courier_fame);
            if (c.child(proto::start_time)) r.start_time = number(c, "couriers/courier", proto::start_time);
            if (c.child(proto::courier_boost_price)) r.boost_price = count(c, "couriers/courier", proto::courier_boost_price);
            // Either coordinate alone makes both required: a courier with just a latitude is
            // refused for its missing longitude.
            if (c.child(proto::latitude) || c.child(proto::longitude))
                r.deal_location = geo_point{number(c, "couriers/courier", proto::latitude),
                                            number(c, "couriers/courier", proto::longitude)};
            st.couriers.push_back(r);
        }
    }
    if (const xml_node* list = p.child(proto::skills)) {
        // Keyed by skill id, so a skill listed twice keeps the later level. The right side of the
        // assignment is evaluated first, so when both fields are missing it is the level that is
        // named.
        for (const auto& c : list->children)
            st.skill_levels[static_cast<int>(integer(c, "skills/skill", proto::id))] =
                static_cast<int>(integer(c, "skills/skill", proto::skill_level, 0, int_high));
    }
    if (const xml_node* list = p.child(proto::bonuses)) {
        for (const auto& b : list->children) {
            bonus_record r;
            const xml_node* type = b.child(proto::bonus_type);
            // An empty type counts as missing. The `continue` drops this bonus alone, but the
            // recorded fault makes `read_player` refuse the whole player.
            if (!type || type->text_form().empty()) {
                if (missing.empty()) missing = "bonuses/bonus/type";
                continue;
            }
            r.type = type->text_form();
            r.start_time = number(b, "bonuses/bonus", proto::start_time);
            r.end_time = number(b, "bonuses/bonus", proto::end_time);
            if (const xml_node* mods = b.child(proto::modifiers)) {
                for (const auto& m : mods->children) {
                    modifier_record mr;
                    const xml_node* name = m.child(proto::modifier_name);
                    // A modifier's name may be absent and is then empty; its value and both times
                    // are required.
                    mr.name = name ? name->text_form() : std::string();
                    mr.value = number(m, "bonuses/bonus/modifiers/modifier", proto::modifier_value);
                    mr.start_time = number(m, "bonuses/bonus/modifiers/modifier", proto::start_time);
                    mr.end_time = number(m, "bonuses/bonus/modifiers/modifier", proto::end_time);
                    r.modifiers.push_back(std::move(mr));
                }
            }
            st.bonuses.push_back(std::move(r));
        }
    }
    if (const xml_node* list = p.child(proto::pending_skills)) {
        for (const auto& c : list->children) {
            pending_skill_record r;
            // The id may use all of the non-negative 64-bit range, whereas the skill and level
            // numbers below are held to `int`.
            r.id = integer(c, "pending_skills/pending_skill", proto::id, 0, any_high);
            r.skill_id = static_cast<int>(integer(c, "pending_skills/pending_skill", proto::pending_skill_id));
            r.level_id = static_cast<int>(integer(c, "pending_skills/pending_skill", proto::pending_level, 0, int_high));
            r.start_time = number(c, "pending_skills/pending_skill", proto::start_time);
            r.end_time = number(c, "pending_skills/pending_skill", proto::end_time);
            r.price = count(c, "pending_skills/pending_skill", proto::pending_price);
            st.pending_skills.push_back(r);
        }
    }
    if (const xml_node* t = p.child(proto::tile)) {
        tile_record r;
        r.zoom = static_cast<int>(integer(*t, "tile", proto::tile_zoom));
        r.x = static_cast<int>(integer(*t, "tile", proto::tile_x));
        r.y = static_cast<int>(integer(*t, "tile", proto::tile_y));
        const xml_node* country = t->child(proto::tile_country);
        const xml_node* place = t->child(proto::tile_place);
        // Names whichever text is absent, the country when both are. A text that is present but
        // empty is accepted.
        if ((!country || !place) && missing.empty()) missing = std::string("tile/") + std::string(country ? proto::tile_place : proto::tile_country);
        r.country_name = country ? country->text_form() : std::string();
        r.location_name = place ? place->text_form() : std::string();
        st.tile = std::move(r);
    }
    if (const xml_node* l = p.child(proto::location))
        st.location = geo_point{number(*l, "location", proto::latitude), number(*l, "location", proto::longitude)};
    if (const xml_node* list = p.child(proto::item_deliveries)) {
        for (const auto& c : list->children) {
            item_delivery_record r;
            r.item_id = static_cast<int>(integer(c, "item_deliveries/item_delivery", proto::id));
            r.delivery_time = number(c, "item_deliveries/item_delivery", proto::delivery_time);
            st.item_deliveries.push_back(r);
        }
    }
    if (const xml_node* list = p.child(proto::owned_items))
        for (const auto& c : list->children)
            st.owned_items.push_back(static_cast<int>(integer(c, "owned_items/owned_item", proto::id)));
    if (const xml_node* list = p.child(proto::equipped_items))
        for (const auto& c : list->children)
            st.equipped_items[static_cast<int>(integer(c, "equipped_items/equipped_item", proto::slot_id))] =
                static_cast<int>(integer(c, "equipped_items/equipped_item", proto::id));
    if (const xml_node* list = p.child(proto::storages)) {
        for (const auto& c : list->children) {
            storage_record r;
            r.commodity_id = static_cast<int>(integer(c, "storages/storage", proto::courier_commodity_id));
            r.usage = count(c, "storages/storage", proto::storage_usage);
            r.capacity = count(c, "storages/storage", proto::storage_capacity);
            st.storages.push_back(r);
        }
    }
    if (const xml_node* list = p.child(proto::item_prices)) {
        for (const auto& c : list->children) {
            item_price_record r;
            r.commodity_id = static_cast<int>(integer(c, "item_prices/item_price", proto::shop_item_commodity_id));
            r.sell_price = number(c, "item_prices/item_price", proto::sell_price, 0, figure_high_real);
            r.purchase_price = number(c, "item_prices/item_price", proto::purchase_price, 0, figure_high_real);
            st.item_prices.push_back(r);
        }
    }
    if (const xml_node* list = p.child(proto::quests)) {
        constexpr std::string_view part = "quests/quest";
        // Accepts just the texts "true" and "false"; "1" or an empty element is a fault here, as
        // is an absent one.
        auto flag = [&](const xml_node& n, std::string_view name) {
            const xml_node* c = n.child(name);
            if (!c || (c->text_form() != "true" && c->text_form() != "false")) {
                if (missing.empty()) missing = std::string(part) + "/" + std::string(name);
                return false;
            }
            return c->flag();
        };
        // Requires the element but not a content: an empty text passes, which is why the quest id
        // gets a check of its own further down.
        auto text = [&](const xml_node& n, std::string_view name) {
            const xml_node* c = n.child(name);
            if (!c && missing.empty()) missing = std::string(part) + "/" + std::string(name);
            return c ? c->text_form() : std::string();
        };
        for (const auto& c : list->children) {
            quest_record r;
            r.id = text(c, proto::id);
            r.class_name = text(c, proto::quest_class);
            r.available_from = number(c, part, proto::quest_available_from);
            r.expires_at = number(c, part, proto::quest_expires_at);
            r.activated = flag(c, proto::quest_activated);
            r.progress_started = flag(c, proto::quest_progress_started);
            r.character = text(c, proto::quest_character);
            r.location = geo_point{number(c, part, proto::latitude), number(c, part, proto::longitude)};
            const xml_node* reward = c.child(proto::quest_reward);
            // The reward is required, and the reads below need the node, so a quest without one is
            // skipped and the reply refused.
            if (!reward) {
                if (missing.empty()) missing = "quests/quest/reward";
                continue;
            }
            constexpr std::string_view reward_part = "quests/quest/reward";
            r.reward.commodity_id = static_cast<int>(integer(*reward, reward_part, proto::courier_commodity_id));
            r.reward.commodities_amount = count(*reward, reward_part, proto::reward_commodities_amount);
            r.reward.respect_points = count(*reward, reward_part, proto::respect_points);
            r.reward.gold = count(*reward, reward_part, proto::gold);
            r.reward.cash = count(*reward, reward_part, proto::money);
            if (c.child(proto::quest_completed)) r.completed = flag(c, proto::quest_completed);
            // The story as a whole may be absent; once there, it needs all four texts.
            if (const xml_node* story = c.child(proto::quest_story)) {
                auto story_text = [&](std::string_view name) {
                    const xml_node* t = story->child(name);
                    if (!t && missing.empty()) missing = "quests/quest/story/" + std::string(name);
                    return t ? t->text_form() : std::string();
                };
                r.story.character_name = story_text(proto::story_character_name);
                r.story.brief_text = story_text(proto::story_brief);
                r.story.completed_text = story_text(proto::story_completed_text);
                r.story.failed_text = story_text(proto::story_failed_text);
            }
            if (const xml_node* tasks = c.child(proto::quest_tasks)) {
                constexpr std::string_view task_part = "quests/quest/tasks/task";
                for (const auto& t : tasks->children) {
                    quest_task_record task;
                    task.id = static_cast<int>(integer(t, task_part, proto::id, 0, int_high));
                    const xml_node* kind = t.child(proto::quest_class);
                    if ((!kind || kind->text_form().empty()) && missing.empty()) missing = std::string(task_part) + "/class";
                    task.class_name = kind ? kind->text_form() : std::string();
                    task.commodity_id = static_cast<int>(integer(t, task_part, proto::courier_commodity_id, 0, int_high));
                    task.amount = count(t, task_part, proto::task_amount);
                    task.achieved = count(t, task_part, proto::task_achieved);
                    const xml_node* done = t.child(proto::quest_completed);
                    // Checked by hand rather than with `flag`, which would name the quest and not
                    // the task as the place of the fault.
                    if ((!done || (done->text_form() != "true" && done->text_form() != "false")) && missing.empty())
                        missing = std::string(task_part) + "/completed";
                    task.completed = done && done->flag();
                    task.skip_price = count(t, task_part, proto::task_skip_price);
                    r.tasks.push_back(std::move(task));
                }
            }
            if (r.id.empty() && missing.empty()) missing = "quests/quest/id";
            st.quests.push_back(std::move(r));
        }
    }
    if (const xml_node* l = p.child(proto::loan)) {
        constexpr std::string_view part = "loan";
        loan_record r;
        r.debt = count(*l, part, proto::loan_debt);
        r.total_loan = count(*l, part, proto::loan_total);
        r.payment = count(*l, part, proto::loan_payment);
        r.end_payments_ts = number(*l, part, proto::loan_end);
        if (const xml_node* offers = l->child(proto::available_loans)) {
            for (const auto& a : offers->children) {
                // The offers are bare amounts, not records with fields, so the element's name and
                // its value are both checked here.
                auto v = a.integer();
                if (a.name != proto::loan_amount || !v || *v < 0 || *v > figure_high) {
                    if (missing.empty()) missing = "loan/available_loans/amount";
                    continue;
                }
                r.available_loans.push_back(*v);
            }
        }
        st.loan = std::move(r);
    }
    if (const xml_node* list = p.child(proto::certificates)) {
        constexpr std::string_view part = "certificates/certificate";
        for (const auto& c : list->children) {
            store_certificate r;
            const xml_node* id = c.child(proto::id);
            const xml_node* store_id = c.child(proto::certificate_store_id);
            // Both ids must be there, and the first one missing is named; the reason below is
            // optional.
            if (!id || !store_id) {
                if (missing.empty()) missing = std::string(part) + "/" + std::string(id ? proto::certificate_store_id : proto::id);
                continue;
            }
            r.id = id->text_form();
            r.store_id = store_id->text_form();
            if (const xml_node* reason = c.child(proto::certificate_reason)) r.reason = reason->text_form();
            st.certificates.push_back(std::move(r));
        }
    }
    if (const xml_node* e = p.child(proto::police_exposure)) {
        st.police_exposure.points = number(*e, "police_exposure", proto::exposure_points, 0);
        st.police_exposure.max_points = number(*e, "police_exposure", proto::exposure_max_points, 0);
        st.police_exposure.cooldown_rate = number(*e, "police_exposure", proto::exposure_cooldown_rate, 0);
        st.police_exposure.time = number(*e, "police_exposure", proto::exposure_time);
        st.police_exposure.price_per_point = number(*e, "police_exposure", proto::exposure_price_per_point, 0, figure_high_real);
    }
}

// Reads the player element into a new state, or gives nothing and names the first fault. The
// fields of the player itself are read before the optional parts, so a fault in them is the one
// named.
std::optional<player_state> read_player(const xml_node& p, std::string& missing) {
    player_state st;
    auto text = [&](std::string_view name, std::string& out, bool required) {
        const xml_node* c = p.child(name);
        if (!c) {
            if (required && missing.empty()) missing = std::string(name);
            return;
        }
        out = c->text_form();
    };
    // The range is checked before the cast to the type of `out`, and `out` keeps its initial value
    // on a fault.
    auto whole = [&](std::string_view name, auto& out, std::int64_t low, std::int64_t high) {
        auto v = checked_integer(p.child(name), low, high);
        if (!v) {
            if (missing.empty()) missing = std::string(name);
            return;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(*v);
    };
    text(proto::id, st.id, true);
    text(proto::nickname, st.nickname, true);
    text(proto::avatar_url, st.avatar_url, false);
    text(proto::avatar_id, st.avatar_id, false);
    text(proto::active_trigger, st.active_trigger, false);
    whole(proto::level, st.level, 1, highest_level());
    whole(proto::respect_points, st.respect_points, 0, figure_high);
    whole(proto::money, st.money, 0, figure_high);
    whole(proto::max_money, st.max_money, 0, figure_high);
    whole(proto::gold, st.gold, 0, figure_high);
    read_player_parts(p, st, missing);
    // All or nothing: a single fault gives up the whole state, so the game is not left with half
    // of an update.
    if (!missing.empty()) return std::nullopt;
    return st;
}

// An absent child and an empty one both read as an empty text, so this suits fields that may be
// left out.
std::string text_of(const xml_node& n, std::string_view child) {
    const xml_node* c = n.child(child);
    return c ? c->text_form() : std::string();
}

// A count an answer may leave out: 0 when it is missing, no whole number or out of range.
std::int64_t count_of(const xml_node& n, std::string_view child) { return checked_count(n.child(child)).value_or(0); }

// Settles a refusal or an incomplete reply. Three codes concern the session or the account and go
// to the game straight away; the rest are offered to the request's own handler first and end in
// the critical-error callback if it does not take them.
void handle_error(entry e, request_error err) {
    auto& s = state();
    if (err.code == proto::error_session_expired) {
        // With the session cleared, `run_frame` sends nothing but a login until a new one is set.
        s.session.clear();
        bool silent = !e.is_login;
        // The request waits for the renewed session and then goes again.
        if (!e.is_login) s.queue.push_front(std::move(e));
        call_back("session_expired", [silent](client_callbacks& c) { c.session_expired(silent); });
        return;
    }
    // The request is not kept for this code or the next; the game is told and the entry dropped
    // without a call to its own handler.
    if (err.code == proto::error_user_not_allowed) {
        call_back("user_not_allowed", [](client_callbacks& c) { c.user_not_allowed(); });
        return;
    }
    if (err.code == proto::error_facebook_token_expired) {
        call_back("facebook_token_expired", [](client_callbacks& c) { c.facebook_token_expired(); });
        return;
    }
    // An unset handler counts as unhandled. A login has none, so a refusal that gets this far
    // reaches the critical-error callback.
    bool handled = e.request.on_server_error ? e.request.on_server_error(err) : false;
    if (!handled) {
        engine::logs().error("native core: server error " + std::to_string(err.code) + " on " + e.request.url +
                             " not handled: " + err.description);
        call_back("critical_server_error", [&err](client_callbacks& c) { c.critical_server_error(err.description); });
    }
}

// The shops and profiles of a reply, each list complete or not taken at all; `missing` names the
// first field that is not there.
struct world_parts {
    // Unset means the reply had no such list, and `handle_reply` then leaves the game's own alone;
    // an empty list is set and handed over like a filled one.
    std::optional<std::vector<shop_record>> shops;
    std::optional<std::vector<shop_row>> market;
    std::vector<profile_record> profiles;
};

// Reads all three lists before `handle_reply` applies a thing, recording the first fault in
// `missing`. Reading goes on after a fault, with zeros and empty texts in the gaps.
world_parts read_world_parts(const xml_node& root, std::string& missing) {
    world_parts out;
    auto need = [&](const xml_node& n, std::string_view part, std::string_view name) -> const xml_node* {
        const xml_node* c = n.child(name);
        if (!c && missing.empty()) missing = std::string(part) + "/" + std::string(name);
        return c;
    };
    auto number = [&](const xml_node& n, std::string_view part, std::string_view name) {
        const xml_node* c = need(n, part, name);
        if (!c) return 0.0;
        auto v = checked_number(c);
        if (!v && missing.empty()) missing = std::string(part) + "/" + std::string(name);
        return v.value_or(0);
    };
    if (const xml_node* list = root.child(proto::shops)) {
        std::vector<shop_record> shops;
        for (const auto& c : list->children) {
            shop_record r;
            if (const xml_node* id = need(c, "shops/shop", proto::id)) r.id = id->text_form();
            if (const xml_node* owner = need(c, "shops/shop", proto::shop_owner)) r.owner_id = owner->text_form();
            if (const xml_node* kind = c.child(proto::shop_kind)) r.kind = kind->text_form();
            r.where = {number(c, "shops/shop", proto::latitude), number(c, "shops/shop", proto::longitude)};
            shops.push_back(std::move(r));
        }
        out.shops = std::move(shops);
    }
    if (const xml_node* list = root.child(proto::shop_items)) {
        std::vector<shop_row> rows;
        constexpr std::string_view part = "shop_items/shop_item";
        auto whole = [&](const xml_node& n, std::string_view name, std::int64_t high) {
            const xml_node* c = need(n, part, name);
            if (!c) return std::int64_t{0};
            auto v = checked_integer(c, 0, high);
            if (!v && missing.empty()) missing = std::string(part) + "/" + std::string(name);
            return v.value_or(0);
        };
        for (const auto& c : list->children) {
            shop_row r;
            r.commodity_id = static_cast<int>(whole(c, proto::shop_item_commodity_id, int_high));
            if (const xml_node* owner = need(c, part, proto::shop_owner)) r.owner_id = owner->text_form();
            if (const xml_node* real = need(c, part, proto::shop_item_is_player)) r.is_player = real->flag();
            r.location = {number(c, part, proto::latitude), number(c, part, proto::longitude)};
            r.duration = number(c, part, proto::shop_item_duration);
            r.selling_amount = whole(c, proto::selling_amount, figure_high);
            r.selling_price = number(c, part, proto::selling_price);
            r.purchase_amount = whole(c, proto::purchase_amount, figure_high);
            r.purchase_price = number(c, part, proto::purchase_price);
            // The reals were read without bounds, so their signs and sizes are checked here: a
            // selling price of -5 refuses the reply. The duration has just the lower bound.
            if ((r.duration < 0 || r.selling_price < 0 || r.purchase_price < 0) && missing.empty())
                missing = std::string(part) + " with a negative figure";
            if ((r.selling_price > figure_high_real || r.purchase_price > figure_high_real) && missing.empty())
                missing = std::string(part) + " with a price beyond bounds";
            rows.push_back(std::move(r));
        }
        out.market = std::move(rows);
    }
    if (const xml_node* list = root.child(proto::profiles)) {
        for (const auto& c : list->children) {
            profile_record r;
            if (const xml_node* id = need(c, "profiles/profile", proto::id)) r.id = id->text_form();
            if (const xml_node* nick = need(c, "profiles/profile", proto::nickname)) r.nickname = nick->text_form();
            // May be absent, but a level that is there must lie in the table's range, or the whole
            // reply is refused.
            if (const xml_node* level = c.child(proto::profile_level)) {
                if (auto v = checked_integer(level, 1, highest_level()))
                    r.level = static_cast<int>(*v);
                else if (missing.empty())
                    missing = "profiles/profile/level";
            }
            if (const xml_node* avatar = c.child(proto::avatar_url)) r.avatar_url = avatar->text_form();
            if (const xml_node* real = c.child(proto::profile_is_player)) r.is_player = real->flag();
            out.profiles.push_back(std::move(r));
        }
    }
    return out;
}

// Runs after the reply has been applied and the request's callback called. Empty lists are passed
// over, so the game hears of news or notifications just when there are some.
void take_news_and_notifications(const xml_node& reply) {
    if (const xml_node* n = reply.child(proto::news); n && !n->children.empty()) {
        // The archive holds them before the game hears of them: its item 1 is the first shown.
        std::vector<news_item> items = read_news_items(*n);
        archives::news().take_latest(items);
        // The game is handed the archive's copies, numbered, so that what it marks read later
        // is the item it showed even when newer news have come in before.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (auto taken = archives::news().get(static_cast<int>(i) + 1)) items[i] = *taken;
        if (!items.empty()) call_back("show_latest_news", [&items](client_callbacks& c) { c.show_latest_news(items); });
    }
    if (const xml_node* n = reply.child(proto::notifications); n && !n->children.empty()) {
        std::vector<server_notification> list;
        for (const auto& i : n->children)
            list.push_back({text_of(i, "type"), text_of(i, "body"), text_of(i, "external_url"), text_of(i, "image_url"),
                            count_of(i, "fame"), count_of(i, "time_passed")});
        call_back("notifications_received", [&list](client_callbacks& c) { c.notifications_received(list); });
    }
}

// The passive deals an answer carries: each dealer goes into the profile database, and the
// list reaches the game through `show_activity_log`. A deal the core cannot read is logged and
// left out; the points of a garbled answer count 0.
void take_passive_deals(const xml_node& reply) {
    const xml_node* n = reply.child(proto::passive_deals);
    if (!n) return;
    constexpr std::int64_t any_low = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t any_high = std::numeric_limits<std::int64_t>::max();
    // Lets the lookups below go through a dealer that is not there: they give null, which the
    // check of the nodes then catches.
    auto child = [](const xml_node* parent, std::string_view name) { return parent ? parent->child(name) : nullptr; };
    std::vector<passive_deal> deals;
    for (const auto& d : n->children) {
        if (d.name != proto::passive_deal) continue;
        const xml_node* who = d.child(proto::dealer);
        const xml_node *id_node = d.child(proto::id), *dealer_node = child(who, proto::id),
                       *item_node = d.child(proto::deal_item_id), *count_node = d.child(proto::deal_count),
                       *price_node = d.child(proto::deal_price), *level_node = child(who, proto::level);
        if (!id_node || !dealer_node || !item_node || !count_node || !price_node || !d.child(proto::deal_type)) {
            engine::logs().error("native core: a passive deal without its id, dealer, type, item, count or price is left out");
            continue;
        }
        // Ids may be negative and use all 64 bits; the item must fit `int` for the cast below.
        auto id = checked_integer(id_node, any_low, any_high), dealer_id = checked_integer(dealer_node, any_low, any_high),
             item = checked_integer(item_node, int_low, int_high), count = checked_count(count_node),
             price = checked_count(price_node);
        // A dealer without a level is at the first.
        auto level = level_node ? checked_integer(level_node, 1, highest_level()) : std::optional<std::int64_t>(1);
        if (!id || !dealer_id || !item || !count || !price || !level) {
            engine::logs().error(
                "native core: a passive deal with an id, dealer, item, count, price or dealer level that is not a whole "
                "number in its range is left out");
            continue;
        }
        profile_record r;
        r.id = std::to_string(*dealer_id);
        // No null check is needed: the dealer's id node was found above, so the dealer exists.
        r.nickname = text_of(*who, proto::nickname);
        r.level = static_cast<int>(*level);
        r.avatar_url = text_of(*who, proto::avatar_url);
        // A dealer is a player unless the answer says 0.
        r.is_player = checked_integer(who->child(proto::dealer_is_player), any_low, any_high).value_or(1) != 0;
        ProfileDatabase().add(r);
        deals.push_back({*id, ProfileDatabase().get(r.id),
                         {text_of(d, proto::deal_type), static_cast<int>(*item), *count, *price}});
    }
    // When no deal could be read, the points earned are not reported either.
    if (deals.empty()) return;
    std::int64_t rp = count_of(*n, proto::rp_earned), fame = count_of(*n, proto::fame_earned);
    call_back("show_activity_log", [&](client_callbacks& c) { c.show_activity_log(deals, rp, fame); });
}

// Takes in one answer in stages: connection, status, XML, error element, then contents. Player,
// shops, profiles, time and session are checked before the first of them is applied, so an
// incomplete reply changes none of them.
void handle_reply(entry e, native::wire_reply reply) {
    auto& s = state();
    auto fail_without_answer = [&](auto notify) {
        // Parked before the game is told, so that a callback can call `repeat_last_request` at
        // once.
        s.failed = std::move(e);
        notify();
    };
    if (!reply.connected) {
        // Just failed connections are retried silently; a bad status or an unreadable answer is
        // still reported. `run_frame` has passed its resend step when this runs, so the request
        // goes out in the next frame.
        if (s.silent_retry) {
            s.failed = std::move(e);
            s.resend_failed = true;
            return;
        }
        fail_without_answer(
            [] { call_back("network_state_error", [](client_callbacks& c) { c.network_state_error(); }); });
        return;
    }
    if (reply.status != 200) {
        int status = reply.status;
        fail_without_answer([status] {
            call_back("http_connection_error", [status](client_callbacks& c) { c.http_connection_error(status); });
        });
        return;
    }
    auto parsed = read_xml(reply.body);
    if (!parsed.ok() || parsed.node->name != proto::response_root) {
        engine::logs().error("native core: unrecognised answer to " + e.request.url + ": " +
                             (parsed.ok() ? "the root element is not <response>" : parsed.error));
        fail_without_answer(
            [] { call_back("server_not_recognized", [](client_callbacks& c) { c.server_not_recognized(); }); });
        return;
    }
    const xml_node& root = *parsed.node;
    if (const xml_node* err = root.child(proto::error)) {
        // A code that is absent or not a whole number becomes the incomplete-reply code, so the
        // request's handler still hears of it.
        auto code = err->child(proto::error_code) ? err->child(proto::error_code)->integer() : std::nullopt;
        request_error re = code ? request_error{*code, text_of(*err, proto::error_description)}
                                : request_error{proto::error_incomplete_reply,
                                                "error reply to " + e.request.url + " without a numeric code"};
        handle_error(std::move(e), std::move(re));
        return;
    }
    // An incomplete reply is settled like a refusal, under a code of its own, and is not parked
    // for repetition.
    auto incomplete = [&](const std::string& field) {
        request_error re{proto::error_incomplete_reply, "reply to " + e.request.url + " lacks " + field};
        handle_error(std::move(e), std::move(re));
    };

    std::optional<player_state> player;
    if (const xml_node* p = root.child(proto::player)) {
        std::string missing;
        player = read_player(*p, missing);
        if (!player) return incomplete("<player><" + missing + ">");
    }
    std::string missing_world;
    world_parts world = read_world_parts(root, missing_world);
    if (!missing_world.empty()) return incomplete("<" + missing_world + ">");
    std::optional<double> now;
    if (const xml_node* t = root.child(proto::server_time)) {
        now = t->number();
        if (!now) return incomplete("a numeric <server_time>");
    }
    // A login must bring a session and a player, whereas other replies may leave both out.
    if (e.is_login) {
        const xml_node* sess = root.child(proto::session);
        if (!sess || sess->text_form().empty()) return incomplete("<session>");
        if (!player) return incomplete("<player>");
        // Set after the last check that can refuse the reply, so an incomplete login leaves the
        // session as it was.
        s.session = sess->text_form();
    }
    // The clock goes first, so that what is applied after it, and the callbacks, see the new time.
    if (now) native::clock().set(*now);
    // The dealers' profiles first, so that the shops' and the player's signals find them.
    for (auto& r : world.profiles) ProfileDatabase().add(std::move(r));
    if (player) native::receive_player_state(std::move(*player));
    // The login and a position update load the world for the player's place; other answers'
    // shops and market leave a tutorial's own standing.
    const bool location_load = e.is_login || e.request.url == proto::update_geo_position_path;
    if (world.shops) ShopsNetwork().replace(std::move(*world.shops), location_load);
    if (world.market) Shops().replace(*world.market, location_load);

    // From here on the state is in place, so the callbacks can read the new player and shops. They
    // may queue or reset requests, as `s` is not used after them.
    if (e.is_login) {
        if (e.login_callback) e.login_callback();
    } else if (e.request.on_completed) {
        e.request.on_completed(root);
    }
    take_news_and_notifications(root);
    take_passive_deals(root);
}

}  // namespace

// The id is given at queueing and not at sending, so a request sent again carries the same one. A
// request may be queued before there is a session; it waits for the login.
void push_back(online_request request) {
    entry e;
    e.request = std::move(request);
    e.request_id = next_request_id();
    state().queue.push_back(std::move(e));
}

namespace {

// The <location> element of the login and of a position update.
xml_node location_node(const geo_location& location) {
    // Without a valid position just the flag is sent, so no leftover coordinates are taken for
    // real ones.
    std::vector<xml_node> loc{xml_node::leaf(std::string(proto::location_valid), location.valid)};
    if (location.valid) {
        loc.push_back(xml_node::leaf(std::string(proto::latitude), location.latitude));
        loc.push_back(xml_node::leaf(std::string(proto::longitude), location.longitude));
        loc.push_back(xml_node::leaf(std::string(proto::accuracy), location.horizontal_accuracy));
    }
    return xml_node::element(std::string(proto::location), std::move(loc));
}

// Queues the state poll when it is due: a session exists, the queue has been idle for the
// poll's period, and no request waits or runs.
void poll(double dt) {
    auto& s = state();
    bool idle = !s.session.empty() && s.queue.empty() && !s.running && !s.failed;
    // A missing session or a request waiting or running restarts the count, so the period is
    // measured from the last frame that was not idle.
    if (s.poll_interval <= 0 || !idle) {
        s.idle_time = 0;
        return;
    }
    s.idle_time += dt;
    if (s.idle_time < s.poll_interval) return;
    // The excess is dropped, not carried over: with a period of 10, 9.75 + 0.5 gives 10.25 and the
    // count starts again at 0.
    s.idle_time = 0;
    // A refusal is only logged: the next poll asks again.
    request_state({});
}

}  // namespace

// Asks for the player's state. The callback may be empty and also runs on a refusal that reaches
// this request's handler, so a caller that waits for it is released then too.
void request_state(std::function<void()> callback) {
    online_request r;
    r.url = std::string(proto::get_state_path);
    r.body = xml_node::element(std::string(proto::request_root));
    auto done = std::make_shared<std::function<void()>>(std::move(callback));
    // The reply's player is taken in like any other.
    r.on_completed = [done](const xml_node&) {
        if (*done) (*done)();
    };
    r.on_server_error = [done](const request_error& e) {
        engine::logs().error("native core: the state request was refused: " + engine::log_safe(e.description));
        if (*done) (*done)();
        return true;
    };
    push_back(std::move(r));
}

void ping() { request_state(); }

void update_geo_position(const geo_location& location, std::function<void()> callback) {
    online_request r;
    // `handle_reply` compares the url with this constant to treat the answer's shops as a load for
    // a new place.
    r.url = std::string(proto::update_geo_position_path);
    r.body = xml_node::element(std::string(proto::request_root), {location_node(location)});
    auto done = std::make_shared<std::function<void()>>(std::move(callback));
    r.on_completed = [done](const xml_node&) {
        if (*done) (*done)();
    };
    // A refused update changes nothing on the client; the next fix that changes the tile asks
    // again. The caller's callback runs all the same, so that its busy overlay ends.
    r.on_server_error = [done](const request_error& e) {
        engine::logs().error("native core: the position update was refused: " + engine::log_safe(e.description));
        if (*done) (*done)();
        return true;
    };
    push_back(std::move(r));
}

// Zero or less turns the poll off. The count starts again, so a new period runs in full from now.
void set_state_poll_interval(double seconds) {
    auto& s = state();
    s.poll_interval = seconds;
    s.idle_time = 0;
}

// Queues a login. The identities and the device id are read now, so a login that is repeated later
// goes out with the same ones.
void login(const geo_location& location, std::function<void()> callback) {
    auto& s = state();
    std::vector<xml_node> ids;
    if (s.identity_source) {
        for (const auto& i : s.identity_source())
            ids.push_back(xml_node::element(std::string(proto::identity),
                                            {xml_node::leaf(std::string(proto::network), i.network),
                                             xml_node::leaf(std::string(proto::id), i.id),
                                             xml_node::leaf(std::string(proto::token), i.token)}));
    }
    entry e;
    e.is_login = true;
    e.request_id = next_request_id();
    e.login_callback = std::move(callback);
    e.request.url = std::string(proto::login_path);
    e.request.body = xml_node::element(std::string(proto::request_root),
                                       {xml_node::leaf(std::string(proto::device), s.device_id),
                                        location_node(location),
                                        xml_node::element(std::string(proto::identities), std::move(ids))});
    // In front even of a request that `handle_error` put back to wait for the renewed session.
    s.queue.push_front(std::move(e));
}

// A parked request counts as running, since it holds up the queue in the same way.
bool has_running_request() {
    auto& s = state();
    return s.running.has_value() || s.failed.has_value();
}

void repeat_last_request() {
    auto& s = state();
    if (!s.failed) {
        engine::logs().debug("native core: no failed request to repeat");
        return;
    }
    // Left set, it would make `run_frame` resend a later failure that was meant to wait for the
    // game.
    s.resend_failed = false;
    // Goes to the front with its request id, ahead of what was queued meanwhile.
    s.queue.push_front(std::move(*s.failed));
    s.failed.reset();
}

// Leaves the queue as it is: its requests wait until a login brings another session.
void reset_session() { state().session.clear(); }

// Drops all requests without calling their callbacks. The session, the poll period and the serial
// count are kept; the raised generation makes `run_frame` pass over answers still on their way.
void reset_queue() {
    auto& s = state();
    s.queue.clear();
    s.running.reset();
    s.failed.reset();
    s.resend_failed = false;
    s.inbox.clear();
    ++s.generation;
}

// Read when a connection fails, so switching it on does not resend a request that is already
// parked.
void set_silent_retry(bool on) { state().silent_retry = on; }
bool silent_retry() { return state().silent_retry; }

void set_request_timeout(double seconds) {
    // NaN, infinities, zero and negative times are refused, and the previous time-out stays.
    if (!std::isfinite(seconds) || seconds <= 0) {
        engine::logs().error("native core: a request time-out of " + util::to_text(seconds) + " s is refused; it stays " +
                             util::to_text(state().timeout) + " s");
        return;
    }
    // Holds for the running request as well, because the wait is compared with it in each frame.
    state().timeout = seconds;
}

double request_timeout() { return state().timeout; }

void install_callbacks(std::shared_ptr<client_callbacks> callbacks) { state().callbacks = std::move(callbacks); }
// A request already sent stays with the previous server, and its answer is still accepted.
void set_server(std::shared_ptr<native::server> server) { state().server = std::move(server); }
std::shared_ptr<native::server> current_server() { return state().server; }
void set_identity_source(std::function<std::vector<social_identity>()> source) {
    state().identity_source = std::move(source);
}
void set_device_id(std::string id) { state().device_id = std::move(id); }

namespace {

// A running request that had no answer within the time-out ends as a failed connection; its
// answer, should it still come, finds another request running (or none) and does nothing.
void give_up_unanswered() {
    auto& s = state();
    if (!s.running) return;
    const double now = native::clock().now();
    // A clock set back (a reply's server time) starts the wait again rather than stretching it.
    if (now < s.sent_at) s.sent_at = now;
    // The limit itself counts as over: with a time-out of 10 and a sending at 100, the request
    // still waits at 109.9 and is given up at 110.
    if (now - s.sent_at < s.timeout) return;
    entry e = std::move(*s.running);
    s.running.reset();
    engine::logs().error("native core: no answer to " + e.request.url + " within " + util::to_text(s.timeout) +
                         " s; taken as a failed connection");
    // Takes the same path as a lost connection, so silent retry applies here too. `running` was
    // emptied first, so a callback finds the request parked and can repeat it.
    handle_reply(std::move(e), native::wire_reply::failed_connection());
}

}  // namespace

const std::string& session() { return state().session; }
std::size_t queued_count() { return state().queue.size(); }

// One step of the queue: resend a silent failure, or else send the next request, then take in the
// answers, then look for a time-out. Answers are counted after sending and the time-out is judged
// last, so an answer that came in this frame is not lost to it.
void run_frame() {
    auto& s = state();
    // After this resend `running` is set, or `failed` again if there was no server, so the block
    // below sends nothing more.
    if (s.resend_failed && s.failed && !s.running) {
        s.resend_failed = false;
        entry e = std::move(*s.failed);
        s.failed.reset();
        send(std::move(e));
    }
    if (!s.running && !s.failed && !s.queue.empty()) {
        // The login goes first; other requests wait for a session.
        auto it = s.queue.begin();
        while (it != s.queue.end() && !it->is_login && s.session.empty()) ++it;
        if (it != s.queue.end()) {
            entry e = std::move(*it);
            s.queue.erase(it);
            send(std::move(e));
        }
    }
    // Answers that came in up to now; an answer taken in may queue and reset anything.
    std::size_t pending = s.inbox.size();
    for (std::size_t i = 0; i < pending && !state().inbox.empty(); ++i) {
        // Fetched again in each round, as the previous answer's callbacks may have reset the
        // engine and with it this state.
        auto& st = state();
        inbox_item item = std::move(st.inbox.front());
        st.inbox.pop_front();
        // Passes over an answer whose request was reset, timed out or replaced by another sending.
        if (item.generation != st.generation || !st.running || st.running->serial != item.serial) continue;
        entry e = std::move(*st.running);
        // Emptied before the reply is taken in, so that callbacks find no request running and
        // `reset_queue` can be called from them.
        st.running.reset();
        handle_reply(std::move(e), std::move(item.reply));
    }
    give_up_unanswered();
}

}  // namespace velmora2::native::network
