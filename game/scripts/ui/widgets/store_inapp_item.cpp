#include "game/scripts/ui/widgets/store_inapp_item.hpp"

namespace ui {

namespace widgets::store_inapp_item {

std::string filtered(std::string_view texture_uri) { return std::string(texture_uri) + ":filtered"; }

std::string number_text(std::int64_t value) { return std::to_string(value); }

}  // namespace widgets::store_inapp_item

void store_item_controller::update(double) {}

void store_item_controller::on_certificates_updated(const std::vector<velmora2::store_certificate>&) {}

}  // namespace ui
