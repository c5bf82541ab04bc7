#pragma once
// How a commodity looks on the screens that talk about it: its large and small icons, its name,
// and the crew member who supplies it (picture and title). Unknown ids answer empty texts, so a
// screen opened for bad data shows blanks instead of failing (an unknown name is logged).

#include <string>

namespace ui {

// The commodity's icon of the game's configuration (`commodity_icons`), by id from 1.
std::string commodity_icon(int commodity_id);
// Its small icon (`commodity_small_icons`), the same way.
std::string commodity_small_icon(int commodity_id);
// The commodity's name: that of the native goods table (`velmora2::item_name`).
std::string commodity_name(int commodity_id);
// The supplier's modal picture: the first two commodities share one supplier.
std::string supplier_picture(int commodity_id);
// The supplier's title: the "ITEM" crew level that unlocks the commodity.
std::string supplier_name(int commodity_id);

}  // namespace ui
