#include "game/scripts/ui/wore_off_notices.hpp"

#include "engine/l10n/messages.hpp"

namespace ui {

namespace {

template <class Notice>
std::shared_ptr<Notice> show_notice(std::string_view hint_key, core::result_handler<Notice> handler) {
    auto v = core::show_dialog(core::view::builder<Notice>().build(std::string(hint_key)), std::move(handler));
    record_opened(std::string(Notice::kind_name));
    return v;
}

}  // namespace

engine::widget_ptr wore_off_notice::build_ui(std::string hint_key) {
    return titled_view::build_ui(engine::messages().lookup("KEY_EFFECT_WORE_OFF"), {engine::messages().lookup(hint_key)});
}

std::shared_ptr<wore_off_cash_boost> wore_off_cash_boost::show(core::result_handler<wore_off_cash_boost> handler) {
    return show_notice<wore_off_cash_boost>("KEY_EFFECT_WORE_OFF_CASH_BOOST_HINT", std::move(handler));
}

std::shared_ptr<wore_off_rp_boost> wore_off_rp_boost::show(core::result_handler<wore_off_rp_boost> handler) {
    return show_notice<wore_off_rp_boost>("KEY_EFFECT_WORE_OFF_RP_BOOST_HINT", std::move(handler));
}

std::shared_ptr<wore_off_bust_protection> wore_off_bust_protection::show(core::result_handler<wore_off_bust_protection> handler) {
    return show_notice<wore_off_bust_protection>("KEY_EFFECT_WORE_OFF_BUST_PROTECTION_HINT", std::move(handler));
}

}  // namespace ui
