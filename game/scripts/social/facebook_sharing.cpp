/*
 * Builds Facebook posts from numbered message texts and picture URLs, sends them and reports the
 * outcome to the caller. `levelup`, `member_arrived` and `bust` each have a builder return an
 * optional post; an empty one ends in `handler(false)`, a made one goes to `post`, which runs the
 * overlays, the graph request and any reward request. The builders share one record holding the
 * random source and the level picture URLs. The end of the file builds the share button, which
 * takes its reward figure from the caller.
 */
#include "game/scripts/social/facebook_sharing.hpp"

#include <array>
#include <map>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/screen_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/random_source.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/trade.hpp"
#include "native/network/share_reward.hpp"

namespace velmora2::facebook_sharing {

namespace {

// Both `text` overloads put this in front, so the suffixes used elsewhere leave it out.
constexpr std::string_view key_prefix = "KEY_FB_SHARING_";

// Entry i belongs to text i + 1. The ranges overlap, and several span 1 to 100, so each level in
// that span has at least one text.
struct level_range {
    int low, high;
};
// The level ranges of the level-up texts 1 to 8, both ends included.
constexpr std::array<level_range, 8> levelup_ranges{{
    {1, 100}, {25, 100}, {1, 10}, {10, 25}, {1, 100}, {1, 100}, {1, 25}, {1, 100}}};

struct crew_kind {
    std::string_view type;
    std::string_view title_prefix;  // followed by 1 to 3
    std::string_view picture_path;  // followed by N and ".png"
    // The last level with a description. `crew_text_suffix` enforces it; `crew_picture` does not.
    int max_level;
};
constexpr std::array<crew_kind, 3> crew_kinds{{
    {crew_runners, "RUNNER_TITLE_", "/crew/runners/share_runner_", 7},
    {crew_suppliers, "SUPPLIER_TITLE_", "/crew/supplier/share_supplier_", 7},
    {crew_accountants, "ACCOUNTANT_TITLE_", "/crew/accountants/share_accountant_", 9},
}};

// The match is exact. The pointer refers to the constant table, so it stays valid and nobody frees
// it.
const crew_kind* find_kind(std::string_view type) {
    for (const auto& k : crew_kinds)
        if (k.type == type) return &k;
    return nullptr;
}

struct sharing_state {
    util::random_picker random;
    // `levelup_picture` hands out references into this map. Adding to a `std::map` leaves existing
    // elements in place, so earlier references hold as long as entries are not erased.
    std::map<int, std::string> level_pictures;
};

sharing_state& state() { return process_record<sharing_state>(); }

// Needs `low` <= `high`: with an empty range every number counts as outside and `low` comes back.
// `levelup_post` therefore checks for an empty list before it draws.
int draw(int low, int high) {
    // A source set from outside may give anything; a number outside the range picks the first.
    const int n = state().random.pick(low, high);
    if (n < low || n > high) {
        engine::logs().error("facebook sharing: the random source gave " + std::to_string(n) + " outside " +
                             std::to_string(low) + " to " + std::to_string(high));
        return low;
    }
    return n;
}

std::string text(std::string_view suffix) { return engine::messages().lookup(std::string(key_prefix) + std::string(suffix)); }
std::string text(std::string_view suffix, const util::table& named) {
    return engine::messages().lookup(std::string(key_prefix) + std::string(suffix), named);
}

const std::string& share_base() { return bundle().resources.social; }

// Adds the two parts that are the same for every kind of post, the caption and the link.
feed_post make_post(std::string name, std::string description, std::string picture) {
    return {std::move(name), std::move(description), std::move(picture), text("APP_NAME"),
            bundle().configuration.post_link};
}

// An empty `reward` means that the post earns none, and success is then reported as soon as
// Facebook accepts it. The handler may be null.
void post(feed_post p, std::optional<native::network::share_reward_params> reward, share_handler handler) {
    // Step 1 and 2: the overlay is up before anything is sent.
    const auto busy = ui::event_view::show(text("SHARING"));
    // The callbacks below each hold a copy of `finish`. Sharing one slot makes the copies refer to
    // the same handler, so a call through one is seen by the others.
    auto once = std::make_shared<share_handler>(std::move(handler));
    auto finish = [once](bool success) {
        // The handler is taken out and the slot cleared before the call, so a second `finish`,
        // even one made from inside the handler, finds nothing to run.
        auto h = std::move(*once);
        *once = nullptr;
        if (h) h(success);
    };
    engine::facebook().request_graph(
        std::string(feed_path), p.parameters(),
        [busy, reward, finish](const engine::graph_reply& reply) {
            // Closed before the reply is looked at, so that each way out below leaves no overlay
            // behind.
            ui::event_view::close(busy);
            if (!reply.ok) {
                engine::logs().info("facebook sharing: the post failed");
                finish(false);
                return;
            }
            if (!reward) {
                finish(true);
                return;
            }
            // A second overlay with its own handle, which the reward callback captures to close
            // the right one.
            const auto waiting = ui::event_view::show();
            native::network::share_reward(*reward, [waiting, finish](bool) {
                ui::event_view::close(waiting);
                finish(true);
            });
        },
        "POST", {std::string(feed_permission)});
}

}  // namespace

util::value feed_post::parameters() const {
    return util::value(util::table{{"name", name}, {"description", description}, {"picture", picture},
                                   {"caption", caption}, {"link", link}});
}

// Level 10 gives 1, 3, 4, 5, 6, 7 and 8, since both ends count; level 30 gives 1, 2, 5, 6 and 8.
// Levels 0 and 101 give an empty list.
std::vector<int> levelup_texts(int level) {
    std::vector<int> out;
    for (std::size_t i = 0; i < levelup_ranges.size(); ++i)
        if (level >= levelup_ranges[i].low && level <= levelup_ranges[i].high) out.push_back(int(i) + 1);
    return out;
}

// The picture number is one below the level: level 7 uses "share_rank_6.png". The share base is
// read only when a level is first asked for, so a later change of base does not reach URLs already
// kept.
const std::string& levelup_picture(int level) {
    auto& pictures = state().level_pictures;
    auto it = pictures.find(level);
    if (it == pictures.end())
        it = pictures.emplace(level, share_base() + "/level/share_rank_" + std::to_string(level - 1) + ".png").first;
    return it->second;
}

// Levels 1 and 2 share picture 1, level 3 uses picture 2. Zero and negative levels also give 1.
int crew_picture_number(int level) { return level <= 1 ? 1 : level - 1; }

// Only the kind is checked, not the level. Kind "WALLET" at level 4 ends in
// "/crew/accountants/share_accountant_3.png".
std::optional<std::string> crew_picture(std::string_view type, int level) {
    const crew_kind* kind = find_kind(type);
    if (!kind) return std::nullopt;
    return share_base() + std::string(kind->picture_path) + std::to_string(crew_picture_number(level)) + ".png";
}

// Runner texts are numbered one ahead of the level: level 1 has the special suffix "1_2", level 2
// gives 3 and level 7 gives 8. The other two kinds use the level itself. The last return is
// reached only for accountants, as `find_kind` has already turned away unknown kinds.
std::optional<std::string> crew_text_suffix(std::string_view type, int level) {
    const crew_kind* kind = find_kind(type);
    if (!kind || level < 1 || level > kind->max_level) return std::nullopt;
    if (type == crew_runners)
        return level == 1 ? std::string("RUNNER_DESCRIPTION_1_2") : "RUNNER_DESCRIPTION_" + std::to_string(level + 1);
    if (type == crew_suppliers) return "SUPPLIER_DESCRIPTION_" + std::to_string(level);
    return "ACCOUNTANT_DESCRIPTION_" + std::to_string(level);
}

std::string bust_picture(std::int64_t item_id) {
    return share_base() + "/busted/share_busted_" + std::to_string(item_id) + ".png";
}

std::optional<feed_post> levelup_post(int level, std::string_view rank_name) {
    const auto texts = levelup_texts(level);
    if (texts.empty()) {
        engine::logs().error("facebook sharing: no level-up text for level " + std::to_string(level));
        return std::nullopt;
    }
    // Draws a position in the list, not a text number. At level 30 the list is 1, 2, 5, 6, 8, so a
    // draw of 3 reads index 2 and picks text 5. Title and description then use the same number and
    // stay a pair.
    const int n = texts[std::size_t(draw(1, int(texts.size())) - 1)];
    return make_post(text("LEVELUP_TITLE_" + std::to_string(n)),
                     text("LEVELUP_DESCRIPTION_" + std::to_string(n), util::table{{"rank", std::string(rank_name)}}),
                     levelup_picture(level));
}

std::optional<feed_post> member_arrived_post(std::string_view type, int level) {
    const crew_kind* kind = find_kind(type);
    const auto suffix = crew_text_suffix(type, level);
    // Past this test both pointers can be read, and `crew_picture` below is sure to hold a value
    // because it fails only for an unknown kind.
    if (!kind || !suffix) {
        engine::logs().error("facebook sharing: no crew text for level " + std::to_string(level) + " of kind '" +
                             std::string(type).substr(0, 32) + "'");
        return std::nullopt;
    }
    // Only the title is random; the description follows from the kind and level.
    const int title = draw(1, 3);
    return make_post(text(std::string(kind->title_prefix) + std::to_string(title)), text(*suffix),
                     *crew_picture(type, level));
}

std::optional<feed_post> bust_post(std::int64_t item_id, int courier_idx, std::string_view geo_name) {
    // The tag must be checked before it is turned into an index, because that index reads the
    // runner arrays directly.
    if (!couriers_record::valid_tag(courier_idx)) {
        engine::logs().error("facebook sharing: no runner with the tag " + std::to_string(courier_idx));
        return std::nullopt;
    }
    const auto& runners = couriers();
    const std::size_t i = couriers_record::index(courier_idx);
    const std::string item = item_name(item_id);
    const int n = draw(1, 5);
    // Values for the placeholders of the text. All five texts get the same set, so each may use
    // any of the four.
    util::table named{{"name", runners.names[i]},
                      {"gender", runners.gender[i]},
                      {"location", std::string(geo_name)},
                      {"item", std::move(item)}};
    return make_post(text("BUST_POST_TITLE"), text("BUST_POST_TEXT_" + std::to_string(n), named),
                     bust_picture(item_id));
}

// The level is read once, so the record, the rank name and the post agree. Each early return calls
// the handler itself; otherwise `post` takes it over.
void levelup(const player& p, share_handler handler) {
    const int level = p.getLevel();
    const auto record = LevelsDatabase().get(level);
    if (!record) {
        engine::logs().error("facebook sharing: no level record for level " + std::to_string(level));
        if (handler) handler(false);
        return;
    }
    auto made = levelup_post(level, StringsDatabase().get(record->getNameKey()));
    if (!made) {
        if (handler) handler(false);
        return;
    }
    // The two empty fields are the ones a crew share fills with its id and level.
    post(std::move(*made), native::network::share_reward_params{std::string(native::network::share_reward_level_up), {}, {}},
         std::move(handler));
}

void member_arrived(std::string id, std::string type, int level, share_handler handler) {
    auto made = member_arrived_post(type, level);
    if (!made) {
        if (handler) handler(false);
        return;
    }
    post(std::move(*made), native::network::share_reward_params{std::string(native::network::share_reward_crew), std::move(id), level},
         std::move(handler));
}

void bust(std::int64_t item_id, std::int64_t /*count*/, int courier_idx, std::string geo_name, share_handler handler) {
    auto made = bust_post(item_id, courier_idx, geo_name);
    if (!made) {
        if (handler) handler(false);
        return;
    }
    // No reward is passed, so `post` finishes without a server request.
    post(std::move(*made), std::nullopt, std::move(handler));
}

std::int64_t levelup_bonus(const player& p) {
    const auto record = LevelsDatabase().get(p.getLevel());
    return record ? record->getSharingReward() : 0;
}

// The kind and level are ignored: all crew shares show the same figure.
std::int64_t member_arrived_bonus(std::string_view /*type*/, int /*level*/) {
    return static_cast<std::int64_t>(BalanceValuesDatabase().get("crewShareReward", 5));
}

void set_random_source(random_source source) { state().random.set(std::move(source)); }

namespace {

// Returns a new widget each time, since the row needs two or three separate spacers.
engine::widget_ptr flexible_spacer() {
    auto spacer = std::make_shared<engine::widget>();
    spacer->set_hsize_policy(engine::size_policy::maximum);
    return spacer;
}

std::shared_ptr<engine::picture> icon(std::string_view texture, std::string id) {
    return ui::screen_parts::min_width_picture(std::string(texture), std::move(id));
}

std::shared_ptr<engine::text_label> one_line(std::string content, std::string id) {
    return ui::screen_parts::one_line_label(std::move(content), ui::text_styles().get("button_regular").build(),
                                            std::move(id));
}

}  // namespace

share_button create_button(std::string label, std::optional<std::int64_t> reward,
                           std::function<void(engine::button&)> handler) {
    auto button = std::make_shared<engine::container_button>();
    button->set_id("share");
    button->set_texture(std::string(share_button_texture));
    button->set_vsize_policy(engine::size_policy::minimum);
    if (handler) button->keep(button->clicked.connect_scoped(std::move(handler)));

    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(ui::config().hspacing);
    row->add_widget(flexible_spacer());
    row->add_widget(icon(facebook_icon, "facebook_icon"));
    row->add_widget(one_line(std::move(label), "text"));
    // A missing, zero or negative reward leaves out the icon, the figure and the spacer before
    // them, so the row holds two spacers instead of three.
    if (reward && *reward > 0) {
        row->add_widget(flexible_spacer());
        row->add_widget(icon(gold_icon, "gold_icon"));
        row->add_widget(one_line(std::to_string(*reward), "reward"));
    }
    row->add_widget(flexible_spacer());
    button->set_layout(row);
    // The height is read only after the row has been set as the layout, so that the button is
    // measured with its contents.
    return {button, button->preferred_size().y};
}

}  // namespace velmora2::facebook_sharing
