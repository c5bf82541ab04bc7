#pragma once
// Set-up shared by the benchmarks of bench/ that run game views headless.

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/widgets.hpp"

namespace bench_setup {

// A fresh, silent platform with the game's bundle, catalogues, widget kinds, text styles and
// databases loaded from the source tree, as the views being measured need them. A bundle that
// does not load stops the run: no figure would mean anything.
inline void load_game_catalogues() {
    engine::reset_services();
    velmora2::reset_process_records();
    engine::logs().install([](engine::log_level, std::string_view) {});
    const auto game_dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "game";
    if (!load_bundle(game_dir / bundle_file)) std::abort();
    l10n::register_catalogues(game_dir, bundle().theme);
    velmora2::native::register_widget_kinds();
    ui::load_text_styles();
    velmora2::native::load_databases();
}

// An empty modal view: while it is open, the game events wait behind it.
class blocker : public ui::core::view {
public:
    static constexpr ui::core::view_type kind_name = "bench.blocker";
    engine::widget_ptr build_ui() {
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        return root;
    }
};

}  // namespace bench_setup
