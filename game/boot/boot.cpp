#include "game/boot/boot.hpp"

#include "engine/l10n/markup.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/textures/texture_service.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/l10n/registration.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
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
    engine::messages().close_registration();

    ui::load_text_styles();
    ui::load_config();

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
