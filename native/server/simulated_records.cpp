/*
 * Converts the simulated server's world between its stored tables and the records the server works
 * with. Reading wraps each table in a `fields` view that checks the kind and range of the values
 * it is asked for; all views made from one another write to a single problem text, which keeps the
 * first fault found. `read_world` hands out a world only if that text is still empty at the end,
 * so a half-read world never leaves it. The `stored_...` functions write the same keys back and
 * leave out some absent or default parts, which reading then fills with defaults. The levels table
 * should be loaded before reading, since it bounds the levels accepted.
 */
#include "native/server/simulated_records.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "native/db/databases.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::server_world {

namespace {

// These two stand for "no bound" in `whole`, and `range_text` compares against them to leave the
// missing bound out of its message.
constexpr std::int64_t any_low = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t any_high = std::numeric_limits<std::int64_t>::max();
// The figures' bound as a real, because `cash` compares reals.
constexpr double figure_high = static_cast<double>(protocol::max_figure);

// The highest level a player may have: the levels table's last (any from 1 without a table).
std::int64_t highest_level() {
    // Asked anew on each call, so the bound follows the table as it is at that moment. With 30
    // entries a stored level of 31 is a problem; it is not lowered to 30.
    auto n = static_cast<std::int64_t>(LevelsDatabase().size());
    return n > 0 ? n : std::numeric_limits<int>::max();
}

// The fields of one stored table, read with their kinds checked. The first field that cannot
// be taken in is named in `problem` (as "accounts/device:x/money"); reading goes on with the
// defaults, and the caller drops the whole result when a problem was found.
class fields {
public:
    fields(const util::value& table, std::string path, std::string& problem)
        : table_(table), path_(std::move(path)), problem_(problem) {}

    // An absent key comes back as nil, which `has` and the readers below take as "use the default"
    // and not as a fault.
    const util::value& get(std::string_view key) const { return table_.get(std::string(key)); }
    bool has(std::string_view key) const { return !get(key).is_nil(); }
    std::string path(std::string_view key) const { return path_ + "/" + std::string(key); }
    void fail(std::string_view key, std::string_view what) const {
        // Only the first fault is kept, as later ones may merely follow from it. Callers can
        // therefore go on reading after a failure without losing the message that matters.
        if (problem_.empty()) problem_ = path(key) + " " + std::string(what);
    }

    // A whole number from `low` to `high` (a real is taken as its whole part, as it always
    // was); `fallback` when absent.
    std::int64_t whole(std::string_view key, std::int64_t fallback, std::int64_t low = any_low,
                       std::int64_t high = any_high) const {
        const auto& v = get(key);
        if (v.is_nil()) return fallback;
        // The range is tested after the fraction is cut off: 3.9 is taken as 3, and -0.5 becomes 0
        // and so passes a lower bound of 0.
        auto n = whole_of(v);
        if (!n || *n < low || *n > high) {
            // A bad value is reported and replaced by the fallback, never clamped to the nearest
            // bound. The fallback itself is not checked against the range.
            fail(key, range_text(low, high));
            return fallback;
        }
        return *n;
    }
    // Cash, gold, points or a count: from 0 to `protocol::max_figure`.
    std::int64_t figure(std::string_view key, std::int64_t fallback = 0) const {
        return whole(key, fallback, 0, protocol::max_figure);
    }
    // A finite number from `low` to `high`; `fallback` when absent.
    double number(std::string_view key, double fallback, double low = -HUGE_VAL, double high = HUGE_VAL) const {
        const auto& v = get(key);
        if (v.is_nil()) return fallback;
        // Infinities and NaN are refused here even when no range is given, so time and price
        // arithmetic further on starts from finite values.
        if (!v.is_number() || !std::isfinite(v.as_number()) || v.as_number() < low || v.as_number() > high) {
            fail(key, "is not a finite number" + std::string(low > -HUGE_VAL ? " in its range" : ""));
            return fallback;
        }
        return v.as_number();
    }
    // Cash held as a real (a runner's load): from 0 to the figures' bound.
    double cash(std::string_view key) const { return number(key, 0, 0, figure_high); }
    // Empty only when the key is absent. A value of the wrong kind gives 0 and a problem, so a
    // caller must look at the problem text and not only at the optional.
    std::optional<double> optional_number(std::string_view key) const {
        if (!has(key)) return std::nullopt;
        return number(key, 0);
    }
    std::string text(std::string_view key, std::string fallback = {}) const {
        const auto& v = get(key);
        if (v.is_nil()) return fallback;
        if (!v.is_text()) {
            fail(key, "is not a text");
            return fallback;
        }
        return v.as_text();
    }
    bool flag(std::string_view key, bool fallback) const {
        const auto& v = get(key);
        if (v.is_nil()) return fallback;
        if (!v.is_bool()) {
            fail(key, "is not true or false");
            return fallback;
        }
        return v.as_bool();
    }
    // A nested table, or null when absent (or not a table: then a problem).
    const util::value* table(std::string_view key) const {
        // Null covers both an absent key and a value of the wrong kind. Callers skip the part in
        // either case, and the problem text alone tells the two apart.
        const auto& v = get(key);
        if (v.is_nil()) return nullptr;
        if (!v.is_table()) {
            fail(key, "is not a table");
            return nullptr;
        }
        return &v;
    }
    // The new view shares this view's problem text and extends its path, so a fault deep inside is
    // still reported to the outermost caller with its full path.
    fields nested(const util::value& t, std::string_view key) const { return fields(t, path(key), problem_); }
    // Handed to `entry_fields` and other helpers so that they report into the same text as this
    // view.
    std::string& problem() const { return problem_; }

    // The whole part of an integer or real value; nothing for any other kind or for a real that
    // does not fit. Static, so that list entries without a key of their own can use it too.
    static std::optional<std::int64_t> whole_of(const util::value& v) {
        if (v.is_integer()) return v.as_integer();
        if (!v.is_real()) return std::nullopt;
        double d = std::trunc(v.as_real());
        // The upper bound is excluded because 2^63 is one more than the largest 64-bit integer,
        // and converting it would be undefined. Writing the test as a negation also turns away
        // NaN, for which both comparisons are false.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }

private:
    static std::string range_text(std::int64_t low, std::int64_t high) {
        // Gives the ending of a message, for instance "is not a whole number from 1 to 30" for the
        // bounds 1 and 30.
        if (low == any_low && high == any_high) return "is not a whole number";
        if (high == any_high) return "is not a whole number from " + std::to_string(low);
        return "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    }

    // Held by reference, as is the problem text: both must outlive the view and every view nested
    // in it.
    const util::value& table_;
    std::string path_;
    std::string& problem_;
};

// A key written as the decimal text of a whole number ("3").
std::optional<std::int64_t> number_key(const util::key& k) {
    if (!k.is_text()) return std::nullopt;
    const std::string& s = k.text();
    std::int64_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Writing the number back and comparing it with the key leaves one spelling per number: "3"
    // passes while "03", "-0" and "3x" do not. Two different keys of a table can thus never give
    // the same number, and `storage_of` can look an entry up again by its number.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || std::to_string(out) != s) return std::nullopt;
    return out;
}

// For messages and paths only; it takes a key that is not text to be an integer.
std::string key_text(const util::key& k) { return k.is_text() ? k.text() : std::to_string(k.integer()); }

// The entries 1..n of a stored list, in order; any other key is a problem.
template <class F>
void each_in_list(const fields& owner, std::string_view key, F&& take) {
    const util::value* list = owner.table(key);
    if (!list) return;
    // Checked before the loop, which relies on the keys being exactly 1 to n: a gap would
    // otherwise hand nil entries to `take`.
    if (!list->as_table().is_sequence()) {
        owner.fail(key, "is not a list");
        return;
    }
    // Stored lists count from 1, so the path of the first entry ends in "/1".
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(list->as_table().size()); ++i)
        take(list->get(i), owner.path(key) + "/" + std::to_string(i));
}

// The entries of a stored table keyed by whole numbers written as text.
template <class F>
void each_by_number(const fields& owner, std::string_view key, F&& take) {
    const util::value* t = owner.table(key);
    if (!t) return;
    for (const auto& [k, v] : t->as_table()) {
        auto n = number_key(k);
        if (!n) {
            // Stops at the first bad key. Entries taken before it stay in the caller's record,
            // which is dropped later because a problem is now set.
            owner.fail(std::string(key) + "/" + key_text(k), "is not keyed by a whole number");
            return;
        }
        take(*n, v, owner.path(key) + "/" + k.text());
    }
}

// A nested table of a list or keyed table; a problem when the entry is no table.
std::optional<fields> entry_fields(const util::value& v, std::string path, std::string& problem) {
    if (!v.is_table()) {
        // There is no view yet to report through, so the rule that the first problem wins is
        // repeated here by hand.
        if (problem.empty()) problem = path + " is not a table";
        return std::nullopt;
    }
    return fields(v, std::move(path), problem);
}

// A missing coordinate becomes 0. The writer of a runner counts on that when it leaves out the
// place of a runner without a trip.
geo_point place_of(const fields& f) { return {f.number("latitude", 0), f.number("longitude", 0)}; }

// Reads one courier. The optional `start` decides whether there is a trip, and the optional
// `chase_at` whether that trip has a chase; `trip_of` tests the same two.
runner_deal read_runner(const fields& f) {
    runner_deal d;
    d.state = f.whole("state", CourierStateNotOccupied);
    d.end_time = f.number("end_time", 0);
    // A trip has both its start and its end stored.
    auto start = f.optional_number("start");
    // A start without an end is dropped, so the runner reads as having no trip instead of one that
    // ended at time 0. The end alone proves nothing, since `stored_runner` writes it for idle
    // runners too.
    if (start && f.has("end_time")) d.start = start;
    d.chase_at = f.optional_number("chase_at");
    // A chase stored without its end is taken to end the moment it begins; without a chase the end
    // is 0.
    d.chase_end = f.number("chase_end", d.chase_at.value_or(0));
    d.busted = f.flag("busted", false);
    d.shop = f.text("shop");
    d.where = place_of(f);
    d.tag = f.whole("tag", 0);
    d.respect = f.figure("respect");
    d.fame = f.figure("fame");
    d.boost_gold = f.figure("boost_gold");
    d.commodity_id = f.whole("commodity_id", 0);
    d.items = f.figure("items");
    d.money = f.cash("money");
    return d;
}

// The counterpart of `read_runner`. A key added to one has to be added to the other, or the value
// is lost when the world is saved and read again.
util::value stored_runner(const runner_deal& d) {
    util::value v = util::value::make_table();
    v["state"] = d.state;
    if (d.start) v["start"] = *d.start;
    v["end_time"] = d.end_time;
    // The end and the result of a chase mean nothing without its beginning, so the three are
    // written together or not at all.
    if (d.chase_at) {
        v["chase_at"] = *d.chase_at;
        v["chase_end"] = d.chase_end;
        v["busted"] = d.busted;
    }
    // Shop and place belong to a trip. Values left in a runner without a start are not written and
    // come back as an empty text and zeros.
    if (d.start) {
        v["shop"] = d.shop;
        v["latitude"] = d.where.latitude;
        v["longitude"] = d.where.longitude;
    }
    v["tag"] = d.tag;
    v["respect"] = d.respect;
    v["fame"] = d.fame;
    v["boost_gold"] = d.boost_gold;
    v["commodity_id"] = d.commodity_id;
    v["items"] = d.items;
    v["money"] = d.money;
    return v;
}

quest read_quest(const fields& f) {
    quest q;
    q.offer = f.text("offer");
    // The kind is stored under the key "class", here and in the tasks below; `stored_quest` must
    // use the same name.
    q.kind = f.text("class", "TimedQuest");
    q.character = f.text("character", "default");
    q.character_name = f.text("character_name");
    q.brief = f.text("brief");
    q.completed_text = f.text("completed_text");
    q.failed_text = f.text("failed_text");
    q.available_from = f.number("available_from", 0);
    // The only time of a quest with a lower bound: a negative duration is a problem, while
    // `available_from` and `expires_at` may be any finite number.
    q.duration = f.number("duration", 0, 0);
    // A quest stored without this flag counts as already activated.
    q.activated = f.flag("activated", true);
    q.expires_at = f.number("expires_at", 0);
    q.progress_started = f.flag("progress_started", false);
    q.where = place_of(f);
    q.commodity_id = f.whole("commodity_id", 0);
    q.commodities_amount = f.figure("commodities_amount");
    q.respect_points = f.figure("respect_points");
    q.gold = f.figure("gold");
    q.cash = f.figure("cash");
    each_in_list(f, "tasks", [&](const util::value& v, const std::string& path) {
        auto e = entry_fields(v, path, f.problem());
        // The lambda's return skips just this task. The walk over the list goes on, but the
        // problem already set makes the outer reader drop the result.
        if (!e) return;
        quest_task t;
        t.kind = e->text("class");
        // Bounded to 0 to 8, unlike the quest's own `commodity_id` above, which takes any whole
        // number.
        t.commodity_id = e->whole("commodity_id", 0, 0, 8);
        t.amount = e->figure("amount");
        t.achieved = e->figure("achieved");
        t.skipped = e->flag("skipped", false);
        t.skip_gold = e->figure("skip_gold");
        q.tasks.push_back(std::move(t));
    });
    return q;
}

// Writes every field, even those at their defaults, and the tasks as a list in their order, as
// `each_in_list` demands on reading.
util::value stored_quest(const quest& q) {
    util::value tasks = util::value::make_table();
    for (const auto& t : q.tasks)
        tasks.as_table().push_back(util::table{{"class", t.kind},         {"commodity_id", t.commodity_id}, {"amount", t.amount},
                                 {"achieved", t.achieved},  {"skipped", t.skipped},           {"skip_gold", t.skip_gold}});
    return util::table{{"offer", q.offer},
                       {"class", q.kind},
                       {"character", q.character},
                       {"character_name", q.character_name},
                       {"brief", q.brief},
                       {"completed_text", q.completed_text},
                       {"failed_text", q.failed_text},
                       {"available_from", q.available_from},
                       {"duration", q.duration},
                       {"activated", q.activated},
                       {"expires_at", q.expires_at},
                       {"progress_started", q.progress_started},
                       {"latitude", q.where.latitude},
                       {"longitude", q.where.longitude},
                       {"commodity_id", q.commodity_id},
                       {"commodities_amount", q.commodities_amount},
                       {"respect_points", q.respect_points},
                       {"gold", q.gold},
                       {"cash", q.cash},
                       {"tasks", std::move(tasks)}};
}

passive_deal read_deal(const fields& f) {
    passive_deal d;
    d.id = f.whole("id", 0);
    // Without a dealer table the dealer keeps the defaults of its type, not the fallbacks given
    // below, which apply to single keys missing from a table that is there.
    if (const util::value* who = f.table("dealer")) {
        fields w = f.nested(*who, "dealer");
        d.dealer.id = w.whole("id", 0);
        d.dealer.nickname = w.text("nickname");
        // The dealer's level is held to the same levels table as the player's own, so a shorter
        // table can turn a stored deal into a problem.
        d.dealer.level = w.whole("level", 1, 1, highest_level());
        d.dealer.avatar_url = w.text("avatar_url");
        d.dealer.is_player = w.flag("is_player", true);
    }
    d.deal_type = f.text("deal_type");
    d.item_id = f.whole("item_id", 0);
    d.count = f.figure("count");
    d.price = f.figure("price");
    d.respect = f.figure("respect");
    d.fame = f.figure("fame");
    return d;
}

// The dealer goes into a nested table of its own, where `read_deal` looks for it.
util::value stored_deal(const passive_deal& d) {
    return util::table{{"id", d.id},
                       {"dealer", util::table{{"id", d.dealer.id},
                                              {"nickname", d.dealer.nickname},
                                              {"level", d.dealer.level},
                                              {"avatar_url", d.dealer.avatar_url},
                                              {"is_player", d.dealer.is_player}}},
                       {"deal_type", d.deal_type},
                       {"item_id", d.item_id},
                       {"count", d.count},
                       {"price", d.price},
                       {"respect", d.respect},
                       {"fame", d.fame}};
}

// Takes the skills table itself and not its owner, because the caller must first tell an absent
// table from an empty one. The owner supplies only the path and the problem text.
std::map<std::string, std::int64_t> skills_of(const fields& owner, const util::value& t) {
    std::map<std::string, std::int64_t> out;
    fields f(t, owner.path("skills"), owner.problem());
    for (const auto& [k, v] : t.as_table()) {
        if (!k.is_text()) {
            owner.fail("skills/" + key_text(k), "is not keyed by a skill name");
            break;
        }
        // Levels are kept as 64-bit numbers but held to the range of an int. A level that fails is
        // entered as 0, and the problem set makes the caller drop the map.
        out[k.text()] = f.whole(k.text(), 0, 0, std::numeric_limits<int>::max());
    }
    return out;
}

std::map<std::int64_t, std::int64_t> storage_of(const fields& owner) {
    std::map<std::int64_t, std::int64_t> out;
    const util::value* t = owner.table("storage");
    if (!t) return out;
    fields f = owner.nested(*t, "storage");
    each_by_number(owner, "storage", [&](std::int64_t commodity, const util::value&, const std::string&) {
        // Fetched again by its number so that `figure` does the checking and names the path. This
        // finds the same entry because `number_key` accepts only the spelling that `to_string`
        // gives.
        out[commodity] = f.figure(std::to_string(commodity));
    });
    return out;
}

// Reads the record of an uploaded photo, not its image data. The crop rectangle has to lie inside
// the photo, which the last check makes sure of.
uploaded_avatar read_avatar(const fields& f) {
    constexpr std::int64_t side = protocol::avatar_max_side;
    uploaded_avatar a;
    a.number = f.whole("number", 1, 1, protocol::max_figure);
    const std::string format = f.text("format", "png");
    // Matched by name. A missing format counts as "png", while an unknown name is a problem and
    // leaves the record's default format in place.
    if (auto named = engine::image_format_named(format)) a.format = *named;
    else f.fail("format", "is not \"png\" or \"jpeg\"");
    a.width = f.whole("width", 1, 1, side);
    a.height = f.whole("height", 1, 1, side);
    // At most side - 1, so that a crop of at least one pixel can still fit to the right of or
    // below it.
    a.crop_x = f.whole("crop_x", 0, 0, side - 1);
    a.crop_y = f.whole("crop_y", 0, 0, side - 1);
    a.crop_width = f.whole("crop_width", 1, 1, side);
    a.crop_height = f.whole("crop_height", 1, 1, side);
    // The single ranges do not rule this out: with a width of 100, a `crop_x` of 60 and a
    // `crop_width` of 50 each pass, but the crop would end at 110. A fault in the height is
    // reported under `crop_width` as well.
    if (a.crop_x + a.crop_width > a.width || a.crop_y + a.crop_height > a.height) f.fail("crop_width", "reaches past the photo");
    return a;
}

// Stores the format by name, not as the enum's number, so reordering the enum does not change the
// meaning of stored worlds.
util::value stored_avatar(const uploaded_avatar& a) {
    return util::table{{"number", a.number},
                       {"format", std::string(engine::image_format_name(a.format))},
                       {"width", a.width},
                       {"height", a.height},
                       {"crop_x", a.crop_x},
                       {"crop_y", a.crop_y},
                       {"crop_width", a.crop_width},
                       {"crop_height", a.crop_height}};
}

// Builds the whole account even after a fault, since the readers fall back to defaults. The result
// may be used only if the view's problem text is still empty; `read_world` checks it after each
// account.
account read_account(const fields& f) {
    account a;
    a.id = f.text("id");
    a.nickname = f.text("nickname");
    a.avatar_url = f.text("avatar_url");
    a.level = f.whole("level", 1, 1, highest_level());
    a.respect_points = f.figure("respect_points");
    a.money = f.figure("money");
    a.max_money = f.figure("max_money");
    a.gold = f.figure("gold");
    a.fame = f.figure("fame");
    // Left unset when there is no table, which is not the same as a table without entries;
    // `stored_account` keeps the difference.
    if (const util::value* s = f.table("skills")) a.skills = skills_of(f, *s);
    a.storage = storage_of(f);
    a.last_seen = f.optional_number("last_seen");
    if (const util::value* l = f.table("location")) a.location = place_of(f.nested(*l, "location"));
    if (const util::value* t = f.table("tile")) {
        fields tf = f.nested(*t, "tile");
        // The bounds of an int are asked for so that the casts below cannot change the value.
        constexpr std::int64_t int_low = std::numeric_limits<int>::min(), int_high = std::numeric_limits<int>::max();
        tile_place p;
        // Zoom stays unset when absent instead of becoming 0, so a tile without a zoom is not
        // mistaken for one at zoom 0.
        if (tf.has("zoom")) p.zoom = static_cast<int>(tf.whole("zoom", 0, int_low, int_high));
        p.x = static_cast<int>(tf.whole("x", 0, int_low, int_high));
        p.y = static_cast<int>(tf.whole("y", 0, int_low, int_high));
        a.tile = p;
    }
    a.heat = f.number("heat", 0);
    a.heat_time = f.optional_number("heat_time");
    each_by_number(f, "couriers", [&](std::int64_t slot, const util::value& v, const std::string& path) {
        // An entry that is no table gets no courier, not even a default one.
        if (auto e = entry_fields(v, path, f.problem())) a.couriers[slot] = read_runner(*e);
    });
    // At most one bust is pending per account. Its presence is the state: without the table
    // `a.bust` stays empty.
    if (const util::value* b = f.table("pending_bust")) {
        fields bf = f.nested(*b, "pending_bust");
        pending_bust p;
        p.kind = bf.whole("kind", CourierStatePurchasing);
        p.slot = bf.whole("slot", 0);
        p.shop = bf.text("shop");
        p.commodity_id = bf.whole("commodity_id", 0);
        p.items = bf.figure("items");
        p.money = bf.cash("money");
        p.payoff_price = bf.cash("payoff_price");
        p.fb_share = bf.flag("fb_share", false);
        p.on_the_house = bf.flag("on_the_house", false);
        a.bust = p;
    }
    if (const util::value* boosts = f.table("boosts")) {
        fields bf = f.nested(*boosts, "boosts");
        // Reads one kind of boost into the given list; cash and respect boosts have the same
        // shape.
        auto read_boosts = [&](std::string_view kind, std::vector<cash_boost>& out) {
            const util::value* list = bf.table(kind);
            if (!list) return;
            // Walks the pairs directly instead of using `each_in_list`, so the keys are not
            // checked and a table with gaps is accepted. Writing it back gives a plain list.
            for (const auto& [k, v] : list->as_table()) {
                auto e = entry_fields(v, bf.path(kind) + "/" + key_text(k), f.problem());
                if (!e) break;
                out.push_back({e->number("value", 0), e->number("start_time", 0), e->number("end_time", 0)});
            }
        };
        read_boosts("CashBoostBonus", a.cash_boosts);
        read_boosts("RespectBoostBonus", a.respect_boosts);
        // Police protection is a single span, not a list, so a stored one has no key per entry and
        // no value.
        if (const util::value* p = bf.table("PoliceProtectionBonus")) {
            fields pf = bf.nested(*p, "PoliceProtectionBonus");
            a.protection = protection_span{pf.number("start_time", 0), pf.number("end_time", 0)};
        }
    }
    if (const util::value* l = f.table("loan")) {
        fields lf = f.nested(*l, "loan");
        a.loan = loan_state{lf.figure("debt"), lf.figure("total"), lf.figure("payment"), lf.number("end_time", 0)};
    }
    each_in_list(f, "pending_skills", [&](const util::value& v, const std::string& path) {
        if (auto e = entry_fields(v, path, f.problem()))
            a.pending_skills.push_back({e->whole("id", 0), e->whole("skill_id", 0), e->whole("level", 0),
                                        e->number("start_time", 0), e->number("end_time", 0), e->figure("price")});
    });
    each_in_list(f, "item_deliveries", [&](const util::value& v, const std::string& path) {
        if (auto e = entry_fields(v, path, f.problem())) a.item_deliveries.push_back({e->whole("id", 0), e->number("time", 0)});
    });
    each_in_list(f, "owned_items", [&](const util::value& v, const std::string& path) {
        // The entries are bare numbers with no table around them, so the view's checks do not
        // apply and the problem is set by hand. As elsewhere, 2.7 is taken as 2.
        auto id = fields::whole_of(v);
        if (!id && f.problem().empty()) f.problem() = path + " is not a whole number";
        // The 0 for a bad entry merely lets the reading go on; the account is dropped because of
        // the problem set above.
        a.owned_items.push_back(id.value_or(0));
    });
    if (const util::value* eq = f.table("equipped_items")) {
        for (const auto& [k, v] : eq->as_table()) {
            auto item = fields::whole_of(v);
            // Keyed by real integers, unlike couriers, storage and prices, whose keys are numbers
            // written as text. A slot stored as "3" is a problem here.
            if (!k.is_integer() || !item) {
                f.fail("equipped_items/" + key_text(k), "is not an item id by a slot id");
                break;
            }
            a.equipped_items[k.integer()] = *item;
        }
    }
    each_by_number(f, "item_prices", [&](std::int64_t commodity, const util::value& v, const std::string& path) {
        if (auto e = entry_fields(v, path, f.problem()))
            a.item_prices[commodity] = {e->number("sell_price", 0), e->number("purchase_price", 0)};
    });
    if (const util::value* qs = f.table("quests")) {
        for (const auto& [k, v] : qs->as_table()) {
            if (!k.is_text()) {
                f.fail("quests/" + key_text(k), "is not keyed by a quest id");
                break;
            }
            // Quests are kept as a sequence of id and quest, in the order in which the table
            // yields them.
            if (auto e = entry_fields(v, f.path("quests") + "/" + k.text(), f.problem())) a.quests.emplace_back(k.text(), read_quest(*e));
        }
    }
    a.quests_made = f.figure("quests_made");
    each_in_list(f, "passive_deals", [&](const util::value& v, const std::string& path) {
        if (auto e = entry_fields(v, path, f.problem())) a.passive_deals.push_back(read_deal(*e));
    });
    // A set stored as a table: only the keys count. The value is not looked at, so an entry
    // holding false is still a claim, and keys that are not text are passed over without a
    // problem.
    if (const util::value* claims = f.table("share_claims"))
        for (const auto& [k, v] : claims->as_table())
            if (k.is_text()) a.share_claims.insert(k.text());
    a.active_trigger = f.text("active_trigger");
    if (const util::value* steps = f.table("tutorial_steps")) {
        fields sf = f.nested(*steps, "tutorial_steps");
        for (const auto& [k, v] : steps->as_table()) {
            if (!k.is_text()) {
                f.fail("tutorial_steps/" + key_text(k), "is not keyed by a tutorial name");
                break;
            }
            // Read through the view, so a step that is not a text is reported under its tutorial's
            // name.
            a.tutorial_steps[k.text()] = sf.text(k.text());
        }
    }
    // Read like the share claims: the keys are the set, and other keys are passed over.
    if (const util::value* finished = f.table("finished_tutorials"))
        for (const auto& [k, v] : finished->as_table())
            if (k.is_text()) a.finished_tutorials.insert(k.text());
    each_in_list(f, "avatars", [&](const util::value& v, const std::string& path) {
        if (auto e = entry_fields(v, path, f.problem())) a.avatars.push_back(read_avatar(*e));
    });
    a.avatar_id = f.text("avatar_id");
    return a;
}

// The counterpart of `read_account`. Parts with an "absent" state are written only when present;
// most lists and maps are written even when empty, which reads back the same as leaving them out.
util::value stored_account(const account& a) {
    util::value v = util::table{{"id", a.id},
                                {"nickname", a.nickname},
                                {"avatar_url", a.avatar_url},
                                {"level", a.level},
                                {"respect_points", a.respect_points},
                                {"money", a.money},
                                {"max_money", a.max_money},
                                {"gold", a.gold}};
    // An empty map is still written, so that "no skills yet" and "skills unset" stay apart after a
    // reload.
    if (a.skills) {
        util::value skills = util::value::make_table();
        for (const auto& [name, level] : *a.skills) skills[name] = level;
        v["skills"] = std::move(skills);
    }
    util::value storage = util::value::make_table();
    // The commodity number is written as text because `each_by_number` accepts no integer keys.
    // Couriers and prices below follow the same rule.
    for (const auto& [commodity, units] : a.storage) storage[std::to_string(commodity)] = units;
    v["storage"] = std::move(storage);
    v["fame"] = a.fame;
    if (a.last_seen) v["last_seen"] = *a.last_seen;
    if (a.location) v["location"] = util::table{{"latitude", a.location->latitude}, {"longitude", a.location->longitude}};
    if (a.tile) {
        util::value t = util::value::make_table();
        if (a.tile->zoom) t["zoom"] = *a.tile->zoom;
        t["x"] = a.tile->x;
        t["y"] = a.tile->y;
        v["tile"] = std::move(t);
    }
    v["heat"] = a.heat;
    if (a.heat_time) v["heat_time"] = *a.heat_time;
    if (!a.couriers.empty()) {
        util::value couriers = util::value::make_table();
        for (const auto& [slot, deal] : a.couriers) couriers[std::to_string(slot)] = stored_runner(deal);
        v["couriers"] = std::move(couriers);
    }
    if (a.bust)
        v["pending_bust"] = util::table{{"kind", a.bust->kind},
                                        {"slot", a.bust->slot},
                                        {"shop", a.bust->shop},
                                        {"commodity_id", a.bust->commodity_id},
                                        {"items", a.bust->items},
                                        {"money", a.bust->money},
                                        {"payoff_price", a.bust->payoff_price},
                                        {"fb_share", a.bust->fb_share},
                                        {"on_the_house", a.bust->on_the_house}};
    // One table holds three kinds of boost. It is written when at least one exists, and inside it
    // only the kinds that do.
    if (!a.cash_boosts.empty() || !a.respect_boosts.empty() || a.protection) {
        auto list = [](const std::vector<cash_boost>& boosts) {
            util::value out = util::value::make_table();
            for (const auto& b : boosts)
                out.as_table().push_back(util::table{{"value", b.value}, {"start_time", b.start_time}, {"end_time", b.end_time}});
            return out;
        };
        util::value boosts = util::value::make_table();
        if (!a.cash_boosts.empty()) boosts["CashBoostBonus"] = list(a.cash_boosts);
        if (!a.respect_boosts.empty()) boosts["RespectBoostBonus"] = list(a.respect_boosts);
        if (a.protection)
            boosts["PoliceProtectionBonus"] =
                util::table{{"start_time", a.protection->start_time}, {"end_time", a.protection->end_time}};
        v["boosts"] = std::move(boosts);
    }
    // There is no optional here: a loan equal to a default `loan_state` counts as no loan and is
    // left out.
    if (a.loan != loan_state{})
        v["loan"] = util::table{{"debt", a.loan.debt},
                                {"total", a.loan.total},
                                {"payment", a.loan.payment},
                                {"end_time", a.loan.end_time}};
    util::value pending = util::value::make_table();
    for (const auto& p : a.pending_skills)
        pending.as_table().push_back(util::table{{"id", p.id},
                                                 {"skill_id", p.skill_id},
                                                 {"level", p.level},
                                                 {"start_time", p.start_time},
                                                 {"end_time", p.end_time},
                                                 {"price", p.price}});
    v["pending_skills"] = std::move(pending);
    util::value deliveries = util::value::make_table();
    for (const auto& d : a.item_deliveries) deliveries.as_table().push_back(util::table{{"id", d.id}, {"time", d.time}});
    v["item_deliveries"] = std::move(deliveries);
    util::value owned = util::value::make_table();
    for (auto id : a.owned_items) owned.as_table().push_back(id);
    v["owned_items"] = std::move(owned);
    util::value equipped = util::value::make_table();
    // The slot stays an integer key, which is what reading insists on; turning it into text would
    // make the saved world unreadable.
    for (const auto& [slot, item] : a.equipped_items) equipped[slot] = item;
    v["equipped_items"] = std::move(equipped);
    util::value prices = util::value::make_table();
    for (const auto& [commodity, p] : a.item_prices)
        prices[std::to_string(commodity)] = util::table{{"sell_price", p.sell_price}, {"purchase_price", p.purchase_price}};
    v["item_prices"] = std::move(prices);
    util::value quests = util::value::make_table();
    for (const auto& [id, q] : a.quests) quests[id] = stored_quest(q);
    v["quests"] = std::move(quests);
    v["quests_made"] = a.quests_made;
    util::value deals = util::value::make_table();
    for (const auto& d : a.passive_deals) deals.as_table().push_back(stored_deal(d));
    v["passive_deals"] = std::move(deals);
    util::value claims = util::value::make_table();
    // The value true is only a placeholder that keeps the key in the table.
    for (const auto& c : a.share_claims) claims[c] = true;
    v["share_claims"] = std::move(claims);
    if (!a.active_trigger.empty()) v["active_trigger"] = a.active_trigger;
    util::value steps = util::value::make_table();
    for (const auto& [name, step] : a.tutorial_steps) steps[name] = step;
    v["tutorial_steps"] = std::move(steps);
    util::value finished = util::value::make_table();
    for (const auto& name : a.finished_tutorials) finished[name] = true;
    v["finished_tutorials"] = std::move(finished);
    util::value avatars = util::value::make_table();
    for (const auto& avatar : a.avatars) avatars.as_table().push_back(stored_avatar(avatar));
    v["avatars"] = std::move(avatars);
    v["avatar_id"] = a.avatar_id;
    return v;
}

}  // namespace

// The trip a runner is on in the form the world rules use, or nothing for a runner without a
// start. Tag, rewards, items and money have no place in a run and are not carried over.
std::optional<world_rules::run> trip_of(const runner_deal& d) {
    if (!d.start) return std::nullopt;
    world_rules::run r;
    // A run is either a sale or a purchase, so every state other than selling becomes purchasing.
    r.kind = d.state == CourierStateSelling ? CourierStateSelling : CourierStatePurchasing;
    r.start = *d.start;
    r.end = d.end_time;
    // The chase's end and result are copied only with its beginning; otherwise the run keeps its
    // own defaults for them.
    if (d.chase_at) {
        r.chase_at = d.chase_at;
        r.chase_end = d.chase_end;
        r.busted = d.busted;
    }
    r.shop_id = d.shop;
    r.where = d.where;
    return r;
}

// The reverse of `trip_of` for the trip itself. Tag, respect, fame, boost gold, commodity, items
// and money are left at their defaults, so the caller has to fill in those it needs.
runner_deal trip_deal(const world_rules::run& r) {
    runner_deal d;
    d.state = r.kind;
    d.start = r.start;
    d.end_time = r.end;
    if (r.chase_at) {
        d.chase_at = r.chase_at;
        d.chase_end = r.chase_end;
        d.busted = r.busted;
    }
    d.shop = r.shop_id;
    d.where = r.where;
    return d;
}

// Searches from the front, so the first of two quests with the same id would win. The pointer
// leads into `quests` and should not be kept while quests are added or removed.
quest* account::find_quest(std::string_view quest_id) {
    for (auto& [id, q] : quests)
        if (id == quest_id) return &q;
    return nullptr;
}

// The path follows from the number and the format alone: number 7 gives "/server/avatars/7.png"
// for a PNG and "/server/avatars/7.jpg" otherwise. The ending is ".jpg" although the stored format
// name is "jpeg".
std::string avatar_file(const uploaded_avatar& avatar) {
    return "/server/avatars/" + std::to_string(avatar.number) + (avatar.format == engine::image_format::png ? ".png" : ".jpg");
}

// Searches the accounts in order by key, and null means there is none. The pointer leads into
// `accounts`, so look the account up again after adding or removing one.
account* world::find(std::string_view key) {
    for (auto& [k, a] : accounts)
        if (k == key) return &a;
    return nullptr;
}

// Reuses the search above. Dropping const does no harm, as that search changes nothing and the
// result is const again.
const account* world::find(std::string_view key) const { return const_cast<world*>(this)->find(key); }

// Gives either a complete world in `value` or a reason in `problem`, never both. A missing
// accounts table is refused at once, whereas missing counters merely read as 0.
read_result read_world(const util::value& stored) {
    read_result out;
    if (!stored.is_table() || !stored.get("accounts").is_table()) {
        out.problem = "the world holds no accounts table";
        return out;
    }
    std::string problem;
    // The empty path makes the keys at the top read as "/players_made"; the slash is taken off
    // again before the problem is returned.
    fields f(stored, "", problem);
    world w;
    for (const auto& [k, v] : stored.get("accounts").as_table()) {
        std::string path = "accounts/" + key_text(k);
        if (!k.is_text()) {
            problem = path + " is not keyed by an account name";
            break;
        }
        auto e = entry_fields(v, path, problem);
        if (!e) break;
        w.accounts.emplace_back(k.text(), read_account(*e));
        // Stops at the first faulty account. The counters below are still read, but they cannot
        // replace the problem already set.
        if (!problem.empty()) break;
    }
    // Counters absent from the stored world start at 0.
    w.players_made = f.figure("players_made");
    w.sessions_made = f.figure("sessions_made");
    w.deals_made = f.figure("deals_made");
    w.runs_made = f.figure("runs_made");
    w.passive_deals_made = f.figure("passive_deals_made");
    w.pending_made = f.figure("pending_made");
    w.avatars_made = f.figure("avatars_made");
    if (const util::value* orders = f.table("credited_orders")) {
        fields of = f.nested(*orders, "credited_orders");
        for (const auto& [k, v] : orders->as_table()) {
            if (!k.is_text()) {
                f.fail("credited_orders/" + key_text(k), "is not keyed by an order id");
                break;
            }
            // Each order id maps to a text, which `stored_world` writes from the account key kept
            // with the order.
            w.credited_orders[k.text()] = of.text(k.text());
        }
    }
    w.clock = f.optional_number("clock");
    w.saved_at = f.optional_number("saved_at");
    if (!problem.empty()) {
        // The paths begin with "/" at the top.
        out.problem = problem.front() == '/' ? problem.substr(1) : problem;
        return out;
    }
    out.value = std::move(w);
    return out;
}

// The counterpart of `read_world`. It checks nothing, so a figure that has left its allowed range
// is written as it is and is found only at the next reading.
util::value stored_world(const world& w) {
    util::value accounts = util::value::make_table();
    for (const auto& [key, a] : w.accounts) accounts[key] = stored_account(a);
    util::value v = util::table{{"accounts", std::move(accounts)},
                                {"players_made", w.players_made},
                                {"sessions_made", w.sessions_made},
                                {"deals_made", w.deals_made},
                                {"runs_made", w.runs_made},
                                {"passive_deals_made", w.passive_deals_made},
                                {"pending_made", w.pending_made},
                                {"avatars_made", w.avatars_made}};
    if (!w.credited_orders.empty()) {
        util::value orders = util::value::make_table();
        for (const auto& [order, account_key] : w.credited_orders) orders[order] = account_key;
        v["credited_orders"] = std::move(orders);
    }
    // The times are written only when set, so that a world without a clock does not come back with
    // one at 0.
    if (w.clock) v["clock"] = *w.clock;
    if (w.saved_at) v["saved_at"] = *w.saved_at;
    return v;
}

// Reads a skills table that is not part of a stored account, with the same checks. On a fault it
// returns nothing and fills `problem`; on success it leaves `problem` alone.
std::optional<std::map<std::string, std::int64_t>> read_skills(const util::value& table, std::string& problem) {
    // Anything but a table, nil included, counts as no skills and is not a problem.
    if (!table.is_table()) return std::map<std::string, std::int64_t>{};
    util::value holder = util::table{{"skills", table}};
    // A text of its own, because a message already in `problem` would keep new faults from being
    // recorded and make a good table look bad.
    std::string found;
    fields f(holder, "new_player", found);
    auto out = skills_of(f, holder.get("skills"));
    if (!found.empty()) {
        problem = found;
        return std::nullopt;
    }
    return out;
}

// The same for a storage table: commodity numbers as text keys, units from 0 to the figures'
// bound, and an empty map when there is no table.
std::optional<std::map<std::int64_t, std::int64_t>> read_storage(const util::value& table, std::string& problem) {
    if (!table.is_table()) return std::map<std::int64_t, std::int64_t>{};
    // The table is wrapped because `storage_of` looks it up under "storage" in its owner. Problems
    // then read "new_player/storage/...".
    util::value holder = util::table{{"storage", table}};
    std::string found;
    auto out = storage_of(fields(holder, "new_player", found));
    if (!found.empty()) {
        problem = found;
        return std::nullopt;
    }
    return out;
}

// Reads a single deal with the checks used for an account's deals. Unlike the two readers above,
// it treats a value that is no table as a problem, since there is no such thing as an empty deal.
std::optional<passive_deal> read_passive_deal(const util::value& deal, std::string& problem) {
    std::string found;
    auto e = entry_fields(deal, "passive_deal", found);
    if (!e) {
        problem = found;
        return std::nullopt;
    }
    auto out = read_deal(*e);
    // `read_deal` returns a record even after a fault, with fallbacks in the bad places, so the
    // text has to be checked before the deal is handed out.
    if (!found.empty()) {
        problem = found;
        return std::nullopt;
    }
    return out;
}

}  // namespace velmora2::native::server_world
