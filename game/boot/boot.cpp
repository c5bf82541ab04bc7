#include "game/boot/boot.hpp"

#include "engine/core/log.hpp"
#include "engine/l10n/markup.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/textures/texture_service.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/settings/account_settings_view.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/top_hustlers.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/widgets/widgets.hpp"

namespace velmora2 {

boot_report boot(const std::filesystem::path& game_dir) {
    boot_report report;
    util::bootstrap();
    report.bundle = load_bundle(game_dir / bundle_file);

    auto& textures = engine::textures();
    report.textures = textures.load_manifest(game_dir / "textures" / "manifest.dump");
    report.resolution_groups = textures.load_resolution_groups(game_dir / "resolution_group_list.dump");

    report.catalogue_errors = l10n::register_catalogues(game_dir, bundle().theme).errors;
    // The theme comes from the build record: without it the edition's own texts are missing
    // too, which the record's errors alone do not say.
    if (!report.bundle && bundle().theme.empty())
        engine::logs().error("build record: no theme, so the themed catalogue overlay (l10n/en_<theme>) is left "
                             "out and the plain English texts show");
    engine::messages().close_registration();

    // The game's modules that do work when they load, in the order they load: all are known by
    // path first, so that a step may require another one. They come after the catalogues
    // closed, as some look their texts up once.
    const util::module_definition* const modules[] = {
        &ui::text_styles_module,       // offers the catalogue to the engine
        &ui::config_module,            // reads the screen and the build record once
        &ui::information_view_module,  // the standard button texts
        &velmora2::couriers_module,    // the runners' names and escape lines
        &ui::account_settings_module,  // the side menu's account settings window
        &ui::top_hustlers_module,      // the side menu's leaderboards
    };
    for (const auto* module : modules) util::define_module(*module);
    for (const auto* module : modules) util::require(module->path);

    // Mark-up may only name pictures the manifest has and text styles that exist.
    engine::markup_hooks().texture_known = [](std::string_view id) {
        return engine::textures().resolve(id).has_value();
    };
    // Asking the catalogue itself spares building a style only to throw it away.
    engine::markup_hooks().style_exists = [](std::string_view name) { return ui::text_styles().contains(name); };

    auto& toolkit = engine::widget_toolkit();
    toolkit.set_resource_root(game_dir.string());
    toolkit.set_message_lookup([](std::string_view key) { return engine::messages().lookup(key); });
    toolkit.set_sound_player([](std::string_view sound) { engine::sounds().play(sound); });
    // The game's layout files name the game's own native widgets ("cash_bar").
    native::register_widget_kinds();
    return report;
}

}  // namespace velmora2
