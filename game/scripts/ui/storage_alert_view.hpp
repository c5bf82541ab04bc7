#pragma once
// `ui.storage_alert_view`: the second storage-full screen, the same choice as the rent modal in
// another design. A buying runner is back with more goods than the commodity's storage holds:
// the screen shows the goods, where the storage would stand with them ("usage + goods /
// capacity") and two ways out: Ditch the surplus (at once, no confirmation) or Rent room for it
// (the rent price in gold, whatever the player's gold: its opener checks it and sends the
// request).
//
// `create(storage, courier, rent_price)` builds it without showing it and reads the storage,
// the runner and the commodity (name from the commodities database) once; the opener shows it
// as a dialog and acts on its result. Results: RESULT_RENT (0),
// RESULT_CANCEL (1: the close button and Back), RESULT_DITCH (2). Finalized from outside (the
// full reset) it has no result. A missing storage or runner shows as empty (0), never a crash.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/core/player.hpp"
#include "native/widgets/game_widgets.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

enum class storage_alert_view_result { RESULT_RENT = 0, RESULT_CANCEL = 1, RESULT_DITCH = 2 };

class storage_alert_view : public core::dialog<storage_alert_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.storage_alert_view";

    using result_code = storage_alert_view_result;
    using enum result_code;

    static constexpr const char* frame_texture = "ui/window_modal_large:filtered";
    static constexpr const char* header_texture = "ui/header_storage";
    static constexpr const char* close_texture = "ui/btn_close:filtered";
    static constexpr const char* close_sound = "ui/UI_Back.wav";
    static constexpr const char* item_background = "ui/item_background:filtered";
    static constexpr const char* box_icon = "ui/ico_box_small:filtered";
    static constexpr const char* arrow_texture = "ui/arrow_result";
    static constexpr const char* ditch_texture = "ui/button_universal:filtered";
    static constexpr const char* rent_texture = "ui/btn_premium_side:filtered";
    static constexpr const char* gold_icon = "ui/ico_gold_small:filtered";

    static std::shared_ptr<storage_alert_view> create(velmora2::CommodityStoragePtr storage, velmora2::CourierPtr courier,
                                                      std::int64_t rent_price);

    engine::widget_ptr build_ui(velmora2::CommodityStoragePtr storage, velmora2::CourierPtr courier,
                                std::int64_t rent_price);

    void back() override;

    // The goods beyond the capacity: min(usage, capacity) + goods - capacity (never below 0).
    static std::int64_t surplus(std::int64_t usage, std::int64_t capacity, std::int64_t goods);

    velmora2::CommodityStoragePtr storage;
    velmora2::CourierPtr courier;
    std::int64_t rent_price = 0;

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::picture> header;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::image_button> close_button;
        std::shared_ptr<engine::text_label> hint0;
        std::shared_ptr<velmora2::native::item_icon> item;
        std::shared_ptr<engine::text_label> amount;
        std::shared_ptr<engine::text_label> name;
        std::shared_ptr<engine::text_label> storage_line;
        std::shared_ptr<engine::text_label> storage_space;
        std::shared_ptr<engine::text_label> hint1;
        std::shared_ptr<engine::container_button> ditch;
        std::shared_ptr<engine::text_label> ditch_amount;
        std::shared_ptr<velmora2::native::price_button> rent;
    } ui;
};

}  // namespace ui
