#pragma once
// `ui.wore_off_cash_boost`, `ui.wore_off_rp_boost`, `ui.wore_off_bust_protection`: the notices
// that a cash boost, a respect boost or the bust protection has worn off. `show(handler)` of
// each builds the notice and shows it as a dialog: once it is closed, `handler` hears its result
// (not after the full reset).
//
// This form shows the title "KEY_EFFECT_WORE_OFF" and the boost's hint; the advisor's picture
// and the renewal offer come with the store's screens.

#include <functional>
#include <memory>
#include <string>

#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class wore_off_notice : public titled_view {
public:
    engine::widget_ptr build_ui(std::string hint_key);
};

class wore_off_cash_boost : public wore_off_notice {
public:
    static constexpr core::view_type kind_name = "ui.wore_off_cash_boost";
    static std::shared_ptr<wore_off_cash_boost> show(core::result_handler<wore_off_cash_boost> handler);
};

class wore_off_rp_boost : public wore_off_notice {
public:
    static constexpr core::view_type kind_name = "ui.wore_off_rp_boost";
    static std::shared_ptr<wore_off_rp_boost> show(core::result_handler<wore_off_rp_boost> handler);
};

class wore_off_bust_protection : public wore_off_notice {
public:
    static constexpr core::view_type kind_name = "ui.wore_off_bust_protection";
    static std::shared_ptr<wore_off_bust_protection> show(core::result_handler<wore_off_bust_protection> handler);
};

}  // namespace ui
