#pragma once
// `bundle`, the build record: one global record of constants that describe this build of the
// app (its application id, its theme, feature flags, the offer-wall currency, resource paths)
// and the build's configuration values (support mailbox, links). Its values live in the data
// file `bundle_file` at the top of the game's files; the engine loads it before the entry
// module runs, so every module may read it while it loads. Nothing changes it afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

// The build record's file, relative to the folder of the game's files.
inline constexpr std::string_view bundle_file = "bundle.dump";

struct bundle_record {
    // The application id in reverse-domain form.
    std::string id;
    // The theme code of the edition: names the themed catalogue folder ("en_" + theme) and
    // ends the share-picture folder ("fb_" + theme).
    std::string theme;

    // No game module reads these; the native client features service has its own defaults.
    struct client_features_record {
        bool map_scroll_lock = false;
        bool map_dealer_focus_on_deal = false;
        bool map_disable_hd_tiles = false;
    } client_features;

    struct tapjoy_record {
        std::string gold_currency_id;  // the gold currency of the offer-wall account
    } tapjoy;

    struct resources_record {
        // Texture ids indexed by commodity id 1 to 8 (use `commodity_picture`).
        std::vector<std::string> commodity_icons;
        std::vector<std::string> commodity_small_icons;
        std::vector<std::string> commodity_images;
        struct wallpapers_record {
            std::string login;  // the login screen's full-screen background
        } wallpapers;
        // The web folder that holds the pictures attached to Facebook posts.
        std::string social;
    } resources;

    struct offers_record {
        bool available = false;
    } offers;

    // Configuration values of the build that other parts of the game read.
    struct configuration_record {
        std::string support_mailbox;                    // support mail, release error reports
        std::vector<std::string> developer_recipients;  // error reports of debug builds
        std::string fan_page_link;                      // the game's page on Facebook
        std::string post_link;                          // the web site link of every post
        std::string web_site;                           // the maker's web site
        std::string google_play_link;                   // the game's listing in Google Play
        std::string app_store_link;                     // the game's page in the App Store
    } configuration;
};

// Reads the build record from its file. Every field is present in every build: a missing or
// mistyped field, an unreadable or malformed file, is logged and leaves that field empty (false
// for flags), and the answer is false. The record counts as loaded either way, so that the game
// can still start.
bool load_bundle(const std::filesystem::path& file);
// The same from a record already parsed; `source` names it in log entries.
bool set_bundle(const util::value& record, std::string_view source = "bundle");

bool bundle_loaded();
// The build record. Reading it before it was loaded is a programmer error.
const bundle_record& bundle();

// The entry of a commodity picture list for a commodity id counting from 1, or null when the
// list has no entry for it.
const std::string* commodity_picture(const std::vector<std::string>& list, std::int64_t commodity_id);
