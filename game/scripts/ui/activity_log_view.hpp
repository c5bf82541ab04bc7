#pragma once
// `ui.activity_log_view`: the report of the passive deals made while the player was away: the
// time away, the respect and fame earned, the cash from goods dealers bought ("SELL" deals,
// the income group) and the goods dealers sold to the player ("BUYING" deals, one group per
// commodity). Deals of any other type are left out.
//
// Contract:
// - Built with the view builder from the deals, the respect, the fame (0: no fame line) and
//   the seconds away (0 or less: an empty subtitle). The report changes nothing: Collect and
//   Back finalize it, and its opener's `finished` does the rest (closing the modal, the collect
//   request, the respect). No result.
// - Rows of a group run from the largest figure (income of a sale, count of a purchase) to the
//   smallest; equal figures keep the order in which the deals came. The income group comes
//   first, the commodity groups follow in commodity id order.
// - A group is built closed; a tap on its header opens it (open texture at once) or, when it is
//   open, closes it (closed texture once closed); a tap while it moves is ignored. It moves at
//   6 per second on the frame tick, from its building until the report is finalized. The body
//   takes the clip area's width when a move starts; a step changes only the clip height and
//   the body's offset.
// - An entry whose dealer holder is empty still counts in its group's figures, and its row shows
//   no nickname. Nicknames are plain-text labels, never mark-up.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/frame.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/scroll_area.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "native/network/callbacks.hpp"

namespace ui {

inline constexpr const char* income_closed_texture = "ui/activity_report/income_dropdown_closed_top:filtered";
inline constexpr const char* income_open_texture = "ui/activity_report/income_dropdown_open_top:filtered";
inline constexpr const char* items_closed_texture = "ui/activity_report/items_dropdown_closed_top:filtered";
inline constexpr const char* items_open_texture = "ui/activity_report/items_dropdown_open_top:filtered";

// One group of the report: a header button over a clipped body that slides open.
class group_widget : public std::enable_shared_from_this<group_widget> {
public:
    static constexpr double speed = 6.0;  // of `value` per second

    static std::shared_ptr<group_widget> create(std::string closed_texture, std::string open_texture,
                                                std::string icon);
    void set_title(std::string title);
    void set_amount(std::int64_t amount);
    void set_body(std::shared_ptr<engine::widget> body);
    void click();
    void step(double dt);

    std::shared_ptr<engine::widget> root;  // header, clip area, bottom strip
    std::shared_ptr<engine::container_button> header;
    std::shared_ptr<engine::text_label> title_label;
    std::shared_ptr<engine::text_label> amount_label;
    std::shared_ptr<engine::picture> arrow;
    std::shared_ptr<engine::clip_area> clip_widget;
    std::shared_ptr<engine::widget> body;
    double body_max_height = 0;
    double value = 0;
    int animation_dir = 0;
    double arrow_rotation = 0;  // radians: -0.5 pi x value
    std::string closed_texture, open_texture;

private:
    void apply_geometry();
    engine::scoped_connection click_, frame_;
};

// One sorted group of entries with its figures.
struct deal_group {
    std::vector<velmora2::passive_deal> rows;
    std::int64_t income_amount = 0;  // income group
    std::int64_t total_spent = 0;    // commodity groups
    std::int64_t total_amount = 0;
};

// The groups of a list of deals: the income group and the records by commodity id.
struct sorted_deals {
    deal_group income;
    std::map<int, deal_group> commodities;
};
sorted_deals sort_deals(const std::vector<velmora2::passive_deal>& deals);

class activity_log_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.activity_log_view";

    static constexpr const char* frame_texture = "ui/modal_wide_window:filtered";

    // Built with the view builder; not yet shown.
    static std::shared_ptr<activity_log_view> create(std::vector<velmora2::passive_deal> deals, std::int64_t rp_earned,
                                                     std::int64_t fame_earned, double seconds_away);

    engine::widget_ptr build_ui(std::vector<velmora2::passive_deal> deals, std::int64_t rp_earned,
                                std::int64_t fame_earned, double seconds_away);
    void back() override;
    void on_destroy() override;
    // Sorts the entries into groups and adds them to the list; `build_ui` calls it once.
    void fill(const std::vector<velmora2::passive_deal>& deals);

    std::vector<velmora2::passive_deal> deals;
    std::int64_t rp_earned = 0;
    std::int64_t fame_earned = 0;
    double seconds_away = 0;

    std::shared_ptr<engine::text_label> subtitle;
    std::vector<std::shared_ptr<group_widget>> groups;

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::scroll_area> scroll;  // the list
        std::shared_ptr<engine::widget> respect_line;
        std::shared_ptr<engine::text_label> respect;
        std::shared_ptr<engine::widget> fame_line;  // null without fame
        std::shared_ptr<engine::text_label> fame;
        std::shared_ptr<engine::text_button> collect_button;
    } ui;
};

}  // namespace ui
