/*
 * Enters the game's widget classes in the engine's directory of kinds, each through its own
 * registered_kind().
 */
#include "native/widgets/widgets.hpp"

#include "engine/widgets/properties.hpp"

namespace velmora2::native {

void register_widget_kinds() {
    auto& kinds = engine::widget_kinds();
    // A new widget class needs its own line in this list to be found by name. price_button and
    // picture_selector hand over a function's static object, built at the first call and alive
    // until the program ends, so a later registration passes the same object again.
    kinds.add(price_button::registered_kind());
    kinds.add(cash_bar::registered_kind());
    kinds.add(police_exposure_bar::registered_kind());
    kinds.add(map_widget::registered_kind());
    kinds.add(user_location_pin::registered_kind());
    kinds.add(dealers_overlay::registered_kind());
    kinds.add(commodities_widget::registered_kind());
    kinds.add(commodities_card::registered_kind());
    kinds.add(card_row::registered_kind());
    kinds.add(lock_button::registered_kind());
    kinds.add(avatar_widget::registered_kind());
    kinds.add(item_icon::registered_kind());
    kinds.add(item_widget::registered_kind());
    kinds.add(item_slot_widget::registered_kind());
    kinds.add(item_slots_tab::registered_kind());
    kinds.add(upgrade_widget::registered_kind());
    kinds.add(crew_navigation_bar::registered_kind());
    kinds.add(picture_selector::registered_kind());
    kinds.add(side_menu_icon::registered_kind());
    kinds.add(chase_widget::registered_kind());
}

}  // namespace velmora2::native
