/*
 * Holds small helpers shared by the store rows, and the default reactions of the row base class.
 */
#include "game/scripts/ui/widgets/store_inapp_item.hpp"

#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

namespace widgets::store_inapp_item {

engine::widget_ptr load_row(std::string_view file) {
    load_text_styles();
    return engine::load_ui(file);
}

std::string filtered(std::string_view texture_uri) { return std::string(texture_uri) + ":filtered"; }

std::string number_text(std::int64_t value) { return std::to_string(value); }

}  // namespace widgets::store_inapp_item

// Empty bodies instead of pure virtuals let the store call both methods on any row, whatever its
// kind.
void store_item_controller::update(double) {}

void store_item_controller::on_certificates_updated(const std::vector<velmora2::store_certificate>&) {}

}  // namespace ui
