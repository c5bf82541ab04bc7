#include "game/scripts/ui/widgets/police_pane_controller.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"

namespace ui::widgets {

namespace {
constexpr std::array<std::string_view, 4> level_words = {"KEY_STATUS_SAFE", "KEY_STATUS_SUSPICIOUS",
                                                         "KEY_STATUS_ALERT", "KEY_STATUS_DANGER"};
}

std::shared_ptr<police_pane_controller> police_pane_controller::create() {
    auto c = std::make_shared<police_pane_controller>();
    auto root = engine::load_ui(layout_file);
    auto& u = c->ui;
    u.root = root;
    u.exposure = engine::part<velmora2::native::police_exposure_bar>(*root, "exposure", layout_file);
    u.heat_drop = engine::part<engine::button>(*root, "heat_drop", layout_file);
    u.heat_level = engine::part<engine::text_label>(*root, "heat_level", layout_file);
    u.cooldown = engine::part<engine::widget>(*root, "cooldown", layout_file);
    u.cooldown_time = engine::part<engine::text_label>(*root, "cooldown_time", layout_file);
    u.shield_pane = engine::part<engine::button>(*root, "shield_pane", layout_file);
    u.cooldown->hide();
    u.shield_pane->hide();
    return c;
}

void police_pane_controller::set_heat_delta(double delta) {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    double max_points = p->getPoliceExposure()->getMaxPoints();
    delta_fraction_ = max_points > 0 && std::isfinite(delta) ? std::max(0.0, delta) / max_points : 0;
}

void police_pane_controller::update(double) {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    double now = velmora2::server_time();
    auto exposure = p->getPoliceExposure();
    double heat = exposure->getHeatValue(now);
    ui.exposure->set_heat(heat);
    int level = velmora2::PoliceExposure::getHeatLevel(heat);
    ui.heat_level->set_text(engine::messages().lookup(level_words[static_cast<std::size_t>(level - 1)]));

    double cooldown = exposure->getCooldownTime(now);
    ui.cooldown->set_hidden(!(cooldown > 0));
    if (cooldown > 0) ui.cooldown_time->set_text(format::duration_string(cooldown));

    bool shielded = false;
    auto holder = p->getBonus("PoliceProtectionBonus");
    if (auto* protection = dynamic_cast<const velmora2::PoliceProtectionBonus*>(holder.get()))
        shielded = protection->getStartTime() <= now && now <= protection->getEndTime();
    ui.shield_pane->set_hidden(!shielded);
}

}  // namespace ui::widgets
