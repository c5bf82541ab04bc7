/*
 * Holds the table of named text styles and turns it into the catalogue the game looks styles up
 * in. Control runs from text_styles() through the module system to load_step, which has
 * make_catalogue convert each style_row into a builder, stores the result in the shared state and
 * then hooks the catalogue up to the engine. The catalogue's constructor indexes the names and
 * rejects duplicates. After that, game code asks through get, while the engine's provider goes
 * through find and builds a style for each name it finds.
 */
#include "game/scripts/ui/text_styles.hpp"

#include "engine/core/assertion.hpp"
#include "engine/widgets/text_style.hpp"
#include "game/scripts/lib/records.hpp"

namespace ui {

namespace {

// Turns channels of 0 to 255 into the fractions the engine's colour holds: rgba(255, 208, 19, 255)
// gives about {1.0, 0.816, 0.075, 1.0}. The divisor is 255.0 because an integer division would
// turn every channel below 255 into 0.
constexpr engine::color rgba(int r, int g, int b, int a) { return {r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }
// A colour made without an alpha: the renderer draws it opaque.
constexpr engine::color rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// The renderer's stock colours.
constexpr engine::color stock_green = rgba(0, 255, 0, 255);
// Some rows spell out a red or green of their own, such as price_warning_xlarge with 208, 0, 0 or
// green_normal with 22, 232, 76, so a change to the stock colours does not reach them.
constexpr engine::color stock_red = rgba(255, 0, 0, 255);

// The named colours of the catalogue.
constexpr engine::color white = rgba(255, 255, 255, 255);
constexpr engine::color cream = rgba(238, 227, 207, 255);  // the plain text colour of the size scale
// The row item_slot_delivery writes the same three channels through rgb, without an alpha, so it
// has to be changed separately if the two are to keep matching.
constexpr engine::color gold = rgba(255, 208, 19, 255);
constexpr engine::color offer_yellow = rgba(255, 199, 0, 255);  // the player's sell offers
constexpr engine::color order_green = rgba(23, 224, 83, 255);   // the player's buy orders
constexpr engine::color taupe = rgba(124, 116, 111, 255);
constexpr engine::color grey = rgba(150, 149, 149, 255);
constexpr engine::color hint_grey = rgba(163, 163, 163, 255);
constexpr engine::color dark_brown = rgba(47, 42, 39, 255);
constexpr engine::color pale_blue = rgba(217, 240, 247, 255);
constexpr engine::color sky_blue = rgba(111, 222, 252, 255);

// Outline and shadow colours.
constexpr engine::color opaque_black = rgba(0, 0, 0, 255);
// Black at 160 / 255, about 0.63 of full opacity. It differs from opaque_black in alpha alone,
// which is enough for make_catalogue to treat it as a secondary colour that must be set.
constexpr engine::color black_160 = rgba(0, 0, 0, 160);

// The values are used as indices into font_files, so both lists must keep the same order: dimbo is
// 0 and picks the first file, helvetica_neue_bold is 3 and picks the last. A new font goes at the
// same position in both.
enum font_code { dimbo, curse_casual, helvetica_neue, helvetica_neue_bold };
// The unit does not change the number passed as the size; points makes the builder DPI dependent,
// and units leaves that setting alone. Four inbox chat styles use points, while
// inbox_chat_message_hint is in units.
enum unit_code { units, points };

// A tag type whose one job is to choose the second style_row constructor, so that a table row can
// say no_shadow in the place where others give an offset.
struct no_shadow_t {};
constexpr no_shadow_t no_shadow;

// One line of the table before it becomes a builder. The name points at a string literal, so the
// row owns no text, and make_catalogue copies it into the entry.
struct style_row {
    const char* name;
    font_code font;
    int size;
    unit_code unit;
    engine::color primary;
    bool outline;  // every outlined style has radius 1
    // Empty means that no shadow is set up at all, which is not the same as a shadow with the
    // offset {0, 0}.
    std::optional<engine::vec2> shadow;
    engine::color secondary;

    // The two constructors take the same columns and differ in the type of the shadow argument: a
    // vec2 fills the optional, the no_shadow tag leaves it empty. Every row therefore has eight
    // columns, and one that drops a column does not compile.
    style_row(const char* n, font_code f, int s, unit_code u, engine::color p, bool o, engine::vec2 sh, engine::color sec)
        : name(n), font(f), size(s), unit(u), primary(p), outline(o), shadow(sh), secondary(sec) {}
    style_row(const char* n, font_code f, int s, unit_code u, engine::color p, bool o, no_shadow_t, engine::color sec)
        : name(n), font(f), size(s), unit(u), primary(p), outline(o), secondary(sec) {}
};

// Sizes of the plain names: xlarge 20, large 16, normal 12, small 10, xsmall 8, usmall 6; a name
// ending in _hl is the white (highlighted) variant of the name without it.
std::vector<style_row> catalogue_rows() {
    // Columns are name, font, size, unit, primary colour, outline, shadow offset and secondary
    // colour. The last three are independent: hint_grey_small has a shadow but no outline, and
    // map_deal_amount has black_160 without a shadow. The order of the rows is the order entries()
    // reports, and a name may appear once, or loading the module fails.
    return {
        {"commodity_header_order", dimbo, 22, units, order_green, true, engine::vec2{3, 4}, opaque_black},
        {"commodity_header_offer", dimbo, 22, units, offer_yellow, true, engine::vec2{3, 4}, opaque_black},
        {"commodity_header_amount", dimbo, 22, units, taupe, true, engine::vec2{2, 2}, opaque_black},
        {"commodity_header_stock", dimbo, 9, units, cream, true, no_shadow, opaque_black},
        {"commodity_offer_sep", helvetica_neue_bold, 5, units, offer_yellow, true, no_shadow, opaque_black},
        {"commodity_order_sep", helvetica_neue_bold, 5, units, order_green, true, no_shadow, opaque_black},
        {"commodity_deals_sep", helvetica_neue_bold, 5, units, taupe, true, no_shadow, opaque_black},
        {"dealer_nickname_hl", dimbo, 12, units, white, true, engine::vec2{2, 3}, black_160},
        {"dealer_info_hl", dimbo, 12, units, white, true, no_shadow, opaque_black},
        {"dealer_price_hl", dimbo, 22, units, white, true, engine::vec2{2, 3}, black_160},
        {"dealer_nickname", dimbo, 12, units, cream, true, engine::vec2{2, 3}, black_160},
        {"dealer_info", dimbo, 12, units, cream, true, no_shadow, opaque_black},
        {"dealer_price", dimbo, 22, units, cream, true, engine::vec2{2, 3}, black_160},
        {"button_regular", dimbo, 14, units, white, true, engine::vec2{3, 3}, black_160},
        {"inapp_name", dimbo, 14, units, white, true, engine::vec2{3, 3}, black_160},
        {"inapp_gratis", dimbo, 14, units, stock_green, true, no_shadow, opaque_black},
        {"inapp_value", dimbo, 20, units, white, true, engine::vec2{3, 3}, black_160},
        {"inapp_limited_gratis", dimbo, 10, units, white, true, no_shadow, opaque_black},
        {"inapp_limited_time", dimbo, 7, units, white, true, no_shadow, opaque_black},
        {"inapp_tag", dimbo, 11, units, white, true, engine::vec2{3, 3}, black_160},
        {"inapp_offer_description", dimbo, 12, units, stock_green, true, no_shadow, opaque_black},
        {"geoname", helvetica_neue, 7, units, white, true, no_shadow, opaque_black},
        {"status_panel_amount", dimbo, 7, units, white, true, no_shadow, opaque_black},
        {"status_panel_default", dimbo, 9, units, white, true, no_shadow, opaque_black},
        {"status_panel_window_title", dimbo, 16, units, white, true, no_shadow, opaque_black},
        {"status_panel_level", dimbo, 12, units, white, true, no_shadow, opaque_black},
        {"nickname_large", dimbo, 20, units, white, true, engine::vec2{1, 5}, opaque_black},
        {"commodity_title_small", dimbo, 9, units, grey, true, engine::vec2{1, 2}, opaque_black},
        {"hint_grey_small", dimbo, 9, units, hint_grey, false, engine::vec2{1, 2}, opaque_black},
        {"winner_place_label", dimbo, 8, units, white, false, engine::vec2{1, 2}, opaque_black},
        {"hint_grey_normal", dimbo, 11, units, hint_grey, false, engine::vec2{1, 2}, opaque_black},
        {"store_item_title", dimbo, 20, units, white, true, engine::vec2{2, 3}, opaque_black},
        {"store_item_value", dimbo, 20, units, white, true, engine::vec2{2, 2}, opaque_black},
        {"store_item_value_bonus", dimbo, 16, units, stock_green, true, engine::vec2{2, 2}, opaque_black},
        {"login_notice", dimbo, 13, units, gold, true, no_shadow, opaque_black},
        {"login_btn", dimbo, 20, units, white, false, no_shadow, opaque_black},
        {"deal_price", dimbo, 14, units, cream, true, engine::vec2{2, 3}, opaque_black},
        {"deal_hint", dimbo, 8, units, grey, true, engine::vec2{1, 2}, opaque_black},
        {"deal_time_hint", dimbo, 5, units, grey, true, engine::vec2{1, 2}, opaque_black},
        {"badge", helvetica_neue_bold, 6, units, white, true, no_shadow, opaque_black},
        {"badge_gold", helvetica_neue_bold, 6, units, gold, true, no_shadow, opaque_black},
        {"badge_large", dimbo, 10, units, white, true, no_shadow, opaque_black},
        {"modal_window_title", dimbo, 26, units, white, true, engine::vec2{3, 4}, opaque_black},
        {"modal_window_title_big", dimbo, 20, units, white, true, engine::vec2{3, 4}, opaque_black},
        {"modal_window_title_med", dimbo, 17, units, white, true, engine::vec2{3, 4}, opaque_black},
        {"modal_window_title_small", dimbo, 9, units, white, true, engine::vec2{3, 4}, opaque_black},
        {"upgrade_title", dimbo, 16, units, white, true, engine::vec2{3, 3}, black_160},
        {"upgrade_notice_available", dimbo, 16, units, stock_green, true, engine::vec2{3, 3}, opaque_black},
        {"upgrade_notice_not_available", dimbo, 16, units, stock_red, true, engine::vec2{3, 3}, opaque_black},
        {"upgrade_price_available", dimbo, 10, units, white, true, no_shadow, opaque_black},
        {"upgrade_price_not_available", dimbo, 10, units, stock_red, true, no_shadow, opaque_black},
        {"upgrade_state_owned", dimbo, 14, units, stock_green, true, no_shadow, opaque_black},
        {"upgrade_state_available", dimbo, 14, units, white, true, no_shadow, opaque_black},
        {"upgrade_state_not_available", dimbo, 14, units, stock_red, true, no_shadow, opaque_black},
        {"message_short", helvetica_neue, 8, units, white, false, no_shadow, opaque_black},
        {"inbox_chat_sender_nickname", helvetica_neue, 6, points, rgba(255, 223, 0, 255), false, no_shadow, opaque_black},
        {"inbox_chat_player_message", helvetica_neue, 7, points, white, false, no_shadow, opaque_black},
        {"inbox_chat_message", helvetica_neue, 7, points, white, false, no_shadow, opaque_black},
        {"inbox_chat_timestamp", helvetica_neue, 7, points, grey, false, no_shadow, opaque_black},
        {"inbox_chat_message_hint", dimbo, 14, units, white, false, no_shadow, opaque_black},
        {"inbox_news_item_title", dimbo, 12, units, white, true, engine::vec2{2, 2}, opaque_black},
        {"inbox_news_item_timestamp", dimbo, 9, units, white, true, engine::vec2{2, 2}, opaque_black},
        {"inbox_news_item_text", dimbo, 9, units, grey, true, engine::vec2{2, 2}, opaque_black},
        {"update_body", dimbo, 12, units, grey, true, engine::vec2{2, 3}, opaque_black},
        {"leaderboard_title", helvetica_neue_bold, 10, units, white, true, engine::vec2{3, 3}, black_160},
        {"error_text", dimbo, 12, units, stock_red, false, no_shadow, opaque_black},
        {"map_deal_amount", dimbo, 10, units, white, true, no_shadow, black_160},
        {"map_stack_size", dimbo, 8, units, white, false, no_shadow, opaque_black},
        {"map_deal_timer", helvetica_neue_bold, 6, units, white, true, no_shadow, opaque_black},
        {"map_loot_text", dimbo, 12, units, white, true, no_shadow, black_160},
        {"map_loot_amount_text", dimbo, 16, units, white, true, no_shadow, black_160},
        {"grey_small", curse_casual, 10, units, dark_brown, false, no_shadow, opaque_black},
        {"cash_hint", dimbo, 7, units, white, true, no_shadow, opaque_black},
        {"tutorial_text", dimbo, 10, units, white, true, engine::vec2{3, 3}, opaque_black},
        {"modal_character_name", dimbo, 10, units, gold, true, engine::vec2{3, 3}, opaque_black},
        {"modal_param", dimbo, 11, units, gold, true, engine::vec2{3, 3}, opaque_black},
        {"modal_param_value", dimbo, 11, units, white, true, engine::vec2{3, 3}, opaque_black},
        {"main_btn_notif", dimbo, 8, units, white, false, no_shadow, opaque_black},
        {"main_btn_lock", dimbo, 8, units, rgba(217, 229, 241, 255), true, no_shadow, opaque_black},
        {"side_menu_normal", dimbo, 16, units, white, true, engine::vec2{3, 3}, opaque_black},
        {"side_menu_locked", dimbo, 16, units, rgba(117, 118, 118, 255), true, engine::vec2{3, 3}, opaque_black},
        {"tutorial_narators_name", dimbo, 8, units, sky_blue, true, engine::vec2{1, 2}, opaque_black},
        {"tutorial_action", dimbo, 12, units, white, true, engine::vec2{1, 2}, black_160},
        {"tutorial_hint", dimbo, 10, units, sky_blue, true, engine::vec2{1, 2}, opaque_black},
        {"blue_small", curse_casual, 8, units, pale_blue, false, no_shadow, opaque_black},
        {"blue_xsmall", curse_casual, 8, units, pale_blue, false, no_shadow, opaque_black},
        {"offer_xlarge_hl", dimbo, 20, units, white, true, no_shadow, opaque_black},
        {"order_xlarge_hl", dimbo, 20, units, white, true, no_shadow, opaque_black},
        {"order_xlarge", dimbo, 20, units, order_green, true, no_shadow, opaque_black},
        {"order_small", dimbo, 10, units, order_green, true, no_shadow, opaque_black},
        {"order_usmall", dimbo, 6, units, order_green, false, no_shadow, opaque_black},
        {"offer_xlarge", dimbo, 20, units, offer_yellow, true, no_shadow, opaque_black},
        {"offer_small", dimbo, 10, units, offer_yellow, true, no_shadow, opaque_black},
        {"offer_usmall", dimbo, 6, units, offer_yellow, false, no_shadow, opaque_black},
        {"price_warning_xlarge", dimbo, 20, units, rgba(208, 0, 0, 255), true, no_shadow, opaque_black},
        {"large_hl", dimbo, 16, units, white, true, no_shadow, opaque_black},
        {"normal_hl", dimbo, 12, units, white, true, no_shadow, opaque_black},
        {"normal_hl_green", dimbo, 12, units, stock_green, true, no_shadow, opaque_black},
        {"small_hl", dimbo, 10, units, white, true, no_shadow, opaque_black},
        {"small_hl_red", dimbo, 10, units, rgba(255, 27, 27, 255), true, no_shadow, opaque_black},
        {"xsmall_hl", dimbo, 8, units, white, true, no_shadow, opaque_black},
        {"leaderboard_fame", dimbo, 14, units, white, true, no_shadow, opaque_black},
        {"xlarge", dimbo, 20, units, cream, true, no_shadow, opaque_black},
        {"large", dimbo, 16, units, cream, true, no_shadow, opaque_black},
        {"normal", dimbo, 12, units, cream, true, no_shadow, opaque_black},
        {"small", dimbo, 10, units, cream, true, no_shadow, opaque_black},
        {"xsmall", dimbo, 8, units, cream, true, no_shadow, opaque_black},
        {"small_gold", dimbo, 10, units, gold, true, no_shadow, opaque_black},
        {"usmall", dimbo, 6, units, cream, false, no_shadow, opaque_black},
        {"reel", curse_casual, 18, units, white, false, no_shadow, opaque_black},
        {"green_normal", dimbo, 12, units, rgba(22, 232, 76, 255), false, no_shadow, opaque_black},
        {"light_grey_xlarge", curse_casual, 20, units, taupe, false, no_shadow, opaque_black},
        {"grey_large", curse_casual, 18, units, dark_brown, false, no_shadow, opaque_black},
        {"grey_normal", curse_casual, 12, units, dark_brown, false, no_shadow, opaque_black},
        {"grey_usmall", curse_casual, 6, units, dark_brown, false, no_shadow, opaque_black},
        {"brown_usmall", dimbo, 6, units, rgba(195, 187, 168, 255), false, no_shadow, opaque_black},
        {"positive_value", dimbo, 10, units, stock_green, true, no_shadow, opaque_black},
        {"negative_value", dimbo, 10, units, stock_red, true, no_shadow, opaque_black},
        {"locked", dimbo, 12, units, white, true, no_shadow, opaque_black},
        {"button_store_buy", helvetica_neue, 11, units, white, true, engine::vec2{2, 2}, black_160},
        {"courier_tag", dimbo, 6, units, white, true, engine::vec2{3, 3}, black_160},
        {"context_payoff_character_name", dimbo, 6, units, gold, true, no_shadow, opaque_black},
        {"context_payoff_text", dimbo, 7, units, white, true, no_shadow, opaque_black},
        {"button_small", dimbo, 10, units, white, true, engine::vec2{3, 3}, black_160},
        {"item_slot_delivery", dimbo, 10, units, rgb(255, 208, 19), true, no_shadow, opaque_black},
    };
}

// Converts the rows one by one, calling a builder's setter only where the row departs from the
// plain case, so whatever a row does not ask for stays at the builder's own default. For "badge"
// this gives size 6, white, HelveticaNeueBold.ttf and an outline, with no call for shadow,
// secondary colour or DPI.
text_style_catalogue make_catalogue() {
    std::vector<text_style_catalogue::entry> entries;
    auto rows = catalogue_rows();
    entries.reserve(rows.size());
    for (const auto& r : rows) {
        // The font's enum value picks the file name here; the view is copied into a string for the
        // builder.
        core::text_style_builder d(r.size, r.primary, std::string(font_files[r.font]));
        if (r.outline) d.setup_outline(true, 1);
        if (r.shadow) d.setup_shadow(true, *r.shadow);
        // opaque_black works as the mark for "leave the secondary colour alone", so a row cannot
        // force opaque black over a different builder default. In the present table the rows with
        // black_160 are the ones that get here.
        if (r.secondary != opaque_black) d.set_secondary_color(r.secondary);
        if (r.unit == points) d.set_dpi_dependent(true);
        // The builder is moved into the entry, so this has to stay the last step of the loop body;
        // a setter called on d afterwards would not reach the catalogue.
        entries.emplace_back(r.name, std::move(d));
    }
    return text_style_catalogue(std::move(entries));
}

// The module's data in one record, default constructed with an empty catalogue until load_step
// fills it.
struct text_styles_state {
    text_style_catalogue catalogue;
};

// Both the loading step and text_styles() reach the record through this function, so they work on
// the same catalogue.
text_styles_state& state() { return velmora2::process_record<text_styles_state>(); }

// The module's one step. The catalogue is built completely before it is assigned, and assigned
// before the provider is registered, so a duplicate name stops the load with no provider in place,
// and the engine cannot ask for a style while the catalogue is still empty.
void load_step() {
    state().catalogue = make_catalogue();
    // Unknown names give nothing and log nothing: what the asking widget shows then is the
    // engine's affair (its registry keeps the misses).
    engine::text_styles().set_provider([](std::string_view name) -> engine::text_style_ptr {
        // Uses find and not get, because names coming from layouts or message mark-up may be
        // unknown, and that must not count as a programmer error. The catalogue is fetched on each
        // request, so the provider holds no pointer into it.
        const auto* d = text_styles().find(name);
        // Built anew for each request, so the builder in the catalogue stays a template and is not
        // handed out itself.
        return d ? d->build() : nullptr;
    });
}

}  // namespace

// Takes over the entries and maps each name to its position. Positions stay right when the
// catalogue is copied or moved, as load_step does when it assigns the finished one; pointers to
// the entries would go on pointing into the source of a copy.
text_style_catalogue::text_style_catalogue(std::vector<entry> entries) : entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // emplace leaves an existing key as it is and reports false, so a second row with the same
        // name is caught here instead of silently hiding one of the two.
        bool added = index_.emplace(entries_[i].first, i).second;
        util::ensure(added, "text style '" + entries_[i].first + "' is defined twice");
    }
}

// The pointer leads into entries_, so it holds as long as this catalogue is neither destroyed nor
// assigned over. Callers build from it and need not keep it.
const core::text_style_builder* text_style_catalogue::find(std::string_view name) const {
    // The view is looked up without making a temporary string; this depends on both text_hash and
    // std::equal_to<> being transparent.
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// For names written in code, such as "large_hl" in the store window: a misspelt one stops at the
// failed check, with the name in the message, before the null pointer could be followed.
const core::text_style_builder& text_style_catalogue::get(std::string_view name) const {
    const auto* d = find(name);
    util::ensure(d != nullptr, "text style '" + std::string(name) + "' is not in the catalogue");
    return *d;
}

// The header's extern declaration gives this constant external linkage; without it a constexpr at
// namespace scope would be private to this translation unit, and other modules could not name it
// as a requirement.
constexpr util::module_definition text_styles_module{"ui/text_styles", &load_step};

void load_text_styles() { util::require(text_styles_module); }

// Only asks about the state and does not require the module, so a caller can check without causing
// the load.
bool text_styles_loaded() { return util::module_loaded(text_styles_module.path); }

// Requires the module on each call, so no caller has to think about load order; the first use from
// anywhere fills the catalogue and registers the provider.
const text_style_catalogue& text_styles() {
    load_text_styles();
    return state().catalogue;
}

}  // namespace ui
