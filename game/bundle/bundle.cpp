/*
 * Turns the parsed table of the build record into one shared bundle_record and gives read access
 * to it. load_bundle reads and parses the file, then hands the value to set_bundle, which walks it
 * with a field_reader that logs each problem and remembers that there was one. Both the good and
 * the failed path store a record and mark it loaded, so bundle() can be called after a failed load
 * too. Called before either, bundle() fails its check.
 */
#include "game/bundle/bundle.hpp"

#include <optional>

#include "engine/core/assertion.hpp"
#include "engine/core/data_file.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"

namespace {

struct bundle_state {
    bundle_record record;
    bool loaded = false;
};

bundle_state& state() { return velmora2::process_record<bundle_state>(); }

// Reads fields of the record file, logging each one that is missing or of the wrong kind.
class field_reader {
public:
    explicit field_reader(std::string_view source) : source_(source) {}
    bool ok() const { return ok_; }

    // Answers a reference into the parent's table, or the shared nil value on a mismatch; nothing
    // is copied, so the parsed file must outlive the result. Callers go on reading from a nil
    // result as if it were a table: without "tapjoy", both "tapjoy" and "tapjoy.gold_currency_id"
    // are reported.
    const util::value& field(const util::value& parent, std::string_view parent_path, std::string_view name,
                             util::kind expected) {
        const auto& v = parent.get(std::string(name));
        if (v.kind() != expected) {
            // Top-level fields come with an empty parent path, which gives "id" rather than ".id";
            // deeper ones read like "resources.wallpapers.login".
            std::string path = parent_path.empty() ? std::string(name) : std::string(parent_path) + "." + std::string(name);
            fail("field '" + path + "' " +
                 (v.is_nil() ? std::string("is missing") : std::string("is ") + util::kind_name(v.kind())) +
                 ", expected " + util::kind_name(expected));
            return util::nil_value;
        }
        return v;
    }

    std::string text(const util::value& parent, std::string_view parent_path, std::string_view name) {
        // A field of another kind has already become nil here, so the second test only has to turn
        // nil into an empty text.
        const auto& v = field(parent, parent_path, name, util::kind::text);
        return v.is_text() ? v.as_text() : std::string();
    }

    bool flag(const util::value& parent, std::string_view parent_path, std::string_view name) {
        const auto& v = field(parent, parent_path, name, util::kind::boolean);
        return v.bool_or(false);
    }

    const util::value& record(const util::value& parent, std::string_view parent_path, std::string_view name) {
        return field(parent, parent_path, name, util::kind::table);
    }

    // A list of texts; `count` when the list must have exactly that many entries.
    std::vector<std::string> texts(const util::value& parent, std::string_view parent_path, std::string_view name,
                                   std::optional<std::size_t> count = std::nullopt) {
        std::vector<std::string> out;
        const auto& v = record(parent, parent_path, name);
        // record() has logged the missing list; returning now avoids a second complaint about its
        // count.
        if (!v.is_table()) return out;
        std::string path = std::string(parent_path) + "." + std::string(name);
        const auto& t = v.as_table();
        // Logged but not fatal: the loop still takes the entries that sequence_size() covers.
        if (!t.is_sequence()) fail("field '" + path + "' is not a list");
        for (std::size_t i = 1; i <= t.sequence_size(); ++i) {
            const auto& entry = t.get(static_cast<std::int64_t>(i));
            if (entry.is_text()) {
                out.push_back(entry.as_text());
            } else {
                fail("entry " + std::to_string(i) + " of '" + path + "' is not a text");
                // An empty text holds the place of the bad entry, so the later ones keep their
                // index: if entry 3 is a number, entry 4 still lands at index 3, where commodity 4
                // is looked up.
                out.emplace_back();
            }
        }
        // A wrong count is only reported and the list is kept as read. With 7 pictures instead of
        // 8, commodity_picture answers null for id 8 and still serves 1 to 7.
        if (count && out.size() != *count)
            fail("field '" + path + "' has " + std::to_string(out.size()) + " entries, expected " +
                 std::to_string(*count));
        return out;
    }

    void fail(const std::string& text) {
        // Nothing sets this back to true, so one problem anywhere decides the answer of
        // set_bundle.
        ok_ = false;
        engine::logs().error("build record '" + source_ + "': " + text);
    }

private:
    std::string source_;
    bool ok_ = true;
};

// Without a readable file the game still starts, with every field empty.
bool use_empty_record() {
    // Replaces whatever record was held before, and sets the flag so that bundle() passes its
    // check. The constant false lets load_bundle return the call directly.
    auto& s = state();
    s.record = bundle_record{};
    s.loaded = true;
    return false;
}

// One picture per commodity.
constexpr std::size_t commodity_count = 8;

}  // namespace

bool set_bundle(const util::value& file, std::string_view source) {
    field_reader read(source);
    // Filled apart from the shared record, which is then replaced in one move: no value of an
    // earlier record survives, even when the file holds no table.
    bundle_record r;
    if (!file.is_table()) {
        read.fail("the file holds no record");
    } else {
        r.id = read.text(file, "", "id");
        r.theme = read.text(file, "", "theme");

        const auto& features = read.record(file, "", "client_features");
        r.client_features.map_scroll_lock = read.flag(features, "client_features", "map_scroll_lock");
        r.client_features.map_dealer_focus_on_deal = read.flag(features, "client_features", "map_dealer_focus_on_deal");
        r.client_features.map_disable_hd_tiles = read.flag(features, "client_features", "map_disable_hd_tiles");

        const auto& tapjoy = read.record(file, "", "tapjoy");
        r.tapjoy.gold_currency_id = read.text(tapjoy, "tapjoy", "gold_currency_id");

        const auto& resources = read.record(file, "", "resources");
        r.resources.commodity_icons = read.texts(resources, "resources", "commodity_icons", commodity_count);
        r.resources.commodity_small_icons = read.texts(resources, "resources", "commodity_small_icons", commodity_count);
        r.resources.commodity_images = read.texts(resources, "resources", "commodity_images", commodity_count);
        const auto& wallpapers = read.record(resources, "resources", "wallpapers");
        r.resources.wallpapers.login = read.text(wallpapers, "resources.wallpapers", "login");
        r.resources.social = read.text(resources, "resources", "social");

        const auto& offers = read.record(file, "", "offers");
        r.offers.available = read.flag(offers, "offers", "available");

        const auto& config = read.record(file, "", "configuration");
        r.configuration.support_mailbox = read.text(config, "configuration", "support_mailbox");
        r.configuration.developer_recipients = read.texts(config, "configuration", "developer_recipients");
        r.configuration.fan_page_link = read.text(config, "configuration", "fan_page_link");
        r.configuration.post_link = read.text(config, "configuration", "post_link");
        r.configuration.web_site = read.text(config, "configuration", "web_site");
        r.configuration.google_play_link = read.text(config, "configuration", "google_play_link");
        r.configuration.app_store_link = read.text(config, "configuration", "app_store_link");
    }
    // Reached with or without problems: the fields that were read well are kept, and only the
    // answer tells that others were not.
    auto& s = state();
    s.record = std::move(r);
    s.loaded = true;
    return read.ok();
}

bool load_bundle(const std::filesystem::path& file) {
    engine::data_file read = engine::read_data_file(file);
    if (!read.content) {
        engine::logs().error("build record '" + engine::log_safe(file.string()) + "' " +
                             (read.missing ? std::string("cannot be read") : read.problem));
        return use_empty_record();
    }
    auto parsed = engine::read_table_dump(*read.content);
    if (!parsed.ok()) {
        engine::logs().error("build record '" + engine::log_safe(file.string()) +
                             "' is malformed: " + engine::log_safe(parsed.error));
        return use_empty_record();
    }
    return set_bundle(parsed.value, file.string());
}

bool bundle_loaded() { return state().loaded; }

const bundle_record& bundle() {
    const auto& s = state();
    util::ensure(s.loaded, "the build record is read before it was loaded");
    return s.record;
}

const std::string* commodity_picture(const std::vector<std::string>& list, std::int64_t commodity_id) {
    // The sign is tested first, because a negative id converted to unsigned would become a huge
    // number. With 8 entries, ids 0 and 9 give null and id 8 gives index 7. The pointer refers
    // into the caller's list and holds only while that list is unchanged.
    if (commodity_id < 1 || static_cast<std::uint64_t>(commodity_id) > list.size()) return nullptr;
    return &list[static_cast<std::size_t>(commodity_id - 1)];
}
