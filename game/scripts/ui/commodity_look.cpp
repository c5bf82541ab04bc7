/*
 * Turns a commodity id into the texts and texture ids that screens show for it. Icons come from
 * the configuration's lists, names from the native goods table, and the supplier's title from the
 * "ITEM" crew skill.
 */
#include "game/scripts/ui/commodity_look.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "native/db/databases.hpp"
#include "native/db/trade.hpp"

namespace ui {

namespace {
constexpr std::string_view first_supplier = "ui/characters/ch_supplier_modal_1_2:filtered";
constexpr std::string_view supplier_head = "ui/characters/ch_supplier_modal_";
constexpr std::string_view picture_suffix = ":filtered";

std::string icon_of(const std::vector<std::string>& icons, int commodity_id) {
    // Ids start at 1 and the list at 0: with 8 icons, id 8 reads index 7 and id 9 gives an empty
    // text. Testing for less than 1 first keeps a negative id out of the unsigned cast.
    if (commodity_id < 1 || static_cast<std::size_t>(commodity_id) > icons.size()) return {};
    return icons[static_cast<std::size_t>(commodity_id) - 1];
}
}  // namespace

std::string commodity_icon(int commodity_id) { return icon_of(config().commodity_icons, commodity_id); }

std::string commodity_small_icon(int commodity_id) { return icon_of(config().commodity_small_icons, commodity_id); }

std::string commodity_name(int commodity_id) { return velmora2::item_name(commodity_id); }

std::string supplier_picture(int commodity_id) {
    // Ids 1 and 2 share the "1_2" picture; id 3 gives
    // "ui/characters/ch_supplier_modal_3:filtered".
    if (commodity_id <= 2) return std::string(first_supplier);
    return std::string(supplier_head) + std::to_string(commodity_id) + std::string(picture_suffix);
}

std::string supplier_name(int commodity_id) {
    auto skill = crew_skill("ITEM");
    // Ids 1 and 2 both ask for level 1, id 3 for level 2.
    auto level = skill ? skill->getLevel(std::max(commodity_id - 1, 1)) : nullptr;
    return level ? velmora2::StringsDatabase().get(level->getTitleKey()) : std::string();
}

}  // namespace ui
