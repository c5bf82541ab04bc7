#pragma once
// `ui.activity_log_view`: the activity report of the passive deals made while the player was
// away. This is its first, plain form until the map and trading screens bring the full report:
// a framed modal with the title "KEY_ACTIVITY_REPORT_TITLE", the time away
// ("KEY_ACTIVITY_REPORT_SUBTITLE"), the number of deals, the respect points and the fame
// earned, and the "KEY_ACTIVITY_REPORT_COLLECT" button. Collect and Back finalize it; its
// opener shows it as a modal view and, in its delegate's `finished`, closes it and collects.
// The arguments are kept as given, for the opener and tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "native/network/callbacks.hpp"

namespace ui {

class activity_log_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.activity_log_view";

    // Built with the view builder; not yet shown.
    static std::shared_ptr<activity_log_view> create(std::vector<velmora2::passive_deal> deals, std::int64_t rp_earned,
                                                     std::int64_t fame_earned, double seconds_away);

    engine::widget_ptr build_ui(std::vector<velmora2::passive_deal> deals, std::int64_t rp_earned,
                                std::int64_t fame_earned, double seconds_away);
    void back() override;

    std::vector<velmora2::passive_deal> deals;
    std::int64_t rp_earned = 0;
    std::int64_t fame_earned = 0;
    double seconds_away = 0;

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::text_label> subtitle;
        std::shared_ptr<engine::text_label> summary;
        std::shared_ptr<engine::text_button> collect;
    } ui;
};

}  // namespace ui
