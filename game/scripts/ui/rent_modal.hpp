#pragma once
// `ui.rent_modal`: the storage-full modal. A buying runner is back and its commodity's storage
// has no room at all: the commodity's supplier (the crew member of the "ITEM" level that
// unlocks it) speaks the commodity's line (game text 576 + commodity id) and the modal shows
// the goods that do not fit, with two ways out: Ditch (the goods amount, after the ditch
// confirmation) or Rent (the rent price in gold, at once, whatever the player's gold: its
// opener checks it and sends the request).
//
// `create(courier, rent_price)` builds it without showing it; the opener shows it as a dialog
// and acts on its result. Results: RESULT_RENT (0), RESULT_CANCEL
// (1: the close button and Back), RESULT_DITCH (2: once the ditch was confirmed; a confirmation
// closed otherwise leaves the modal open). Finalized from outside (the full reset) it has no
// result. The modal reads the runner's commodity (1..8) and goods; the storage is not read, so
// the opener does not pass it.

#include <cstdint>
#include <memory>
#include <optional>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/core/player.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

enum class rent_modal_result { RESULT_RENT = 0, RESULT_CANCEL = 1, RESULT_DITCH = 2 };

class rent_modal : public core::dialog<rent_modal_result> {
public:
    static constexpr core::view_type kind_name = "ui.rent_modal";

    using result_code = rent_modal_result;
    using enum result_code;

    static constexpr const char* notice_sound = "ui/SFX_Notice.wav";
    static constexpr const char* ditch_texture = "ui/btn_ditch:filtered";

    static std::shared_ptr<rent_modal> create(velmora2::CourierPtr courier, std::int64_t rent_price);

    engine::widget_ptr build_ui(velmora2::CourierPtr courier, std::int64_t rent_price);

    void back() override;

    // The supplier's line of a commodity id 1..8.
    static int supplier_text_id(int commodity_id) { return 576 + commodity_id; }

    velmora2::CourierPtr courier;
    std::int64_t rent_price = 0;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::text_label> amount;
        std::shared_ptr<velmora2::native::price_button> ditch;
        std::shared_ptr<velmora2::native::price_button> rent;
    } ui;
};

}  // namespace ui
