#pragma once
// `ui.respect_modal`: the rank screen that the status panel's respect bar opens. The advisor
// ("KEY_ADVISOR") explains respect ("KEY_RESPECT_INFO_HINT"); below, the player's rank L on a
// badge with its name, the points still needed ("KEY_RESPECT_MODAL_RP_TO_NEXT_LEVEL", only
// when a next rank exists) and a bar of the progress within the rank
// (`velmora2::respect_bar_fill`: a full bar at the top rank, an empty one when two ranks share a
// threshold); over the advisor's lower half, the box of the respect boosts running when it
// opened (ui/boost_box.hpp), counting down every frame.
//
// Figures are read once while building: without a player the rank row shows nothing and the
// bar is empty. A rank beyond the levels table shows the last rank's name. The close button
// and Back end it with RESULT_CANCEL; nothing is sent or stored.

#include <memory>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/boost_box.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/velmora2/rank_progress.hpp"

namespace ui {

enum class respect_modal_result { RESULT_CANCEL = 1 };

class respect_modal : public core::dialog<respect_modal_result> {
public:
    static constexpr core::view_type kind_name = "ui.respect_modal";

    using result_code = respect_modal_result;
    using enum result_code;

    static constexpr std::string_view icon_texture = "ui/ico_dropheat:filtered";
    static constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
    static constexpr std::string_view badge_texture = "ui/ico_level:filtered";
    static constexpr std::string_view bar_texture = "ui/main/bar_topbar_green:filtered";
    static constexpr std::string_view bar_icon = "ui/main/ico_topbar_rp:filtered";
    static constexpr std::string_view respect_boost_bonus = "RespectBoostBonus";
    static constexpr std::string_view boost_row_layout = "ui/rp_bonus.ui";

    // Builds it and shows it as a dialog; each opening is recorded (`record_opened`).
    static std::shared_ptr<respect_modal> show(core::result_handler<respect_modal> on_result = {});
    // Builds it without showing it.
    static std::shared_ptr<respect_modal> create();

    engine::widget_ptr build_ui();
    void update(double dt) override;
    void back() override { done(RESULT_CANCEL); }

    velmora2::rank_progress progress;
    running_boosts boosts;  // by multiplier text, taken at build time

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::rich_text_label> hint;
        std::shared_ptr<engine::count_badge> badge;
        std::shared_ptr<engine::text_label> rank_name;
        std::shared_ptr<engine::text_label> to_next;  // null at the top rank
        std::shared_ptr<engine::progress_bar> bar;
        boost_box boosts;  // its frame null without running boosts
    } ui;
};

}  // namespace ui
