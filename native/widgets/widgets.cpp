#include "native/widgets/widgets.hpp"

#include "engine/widgets/properties.hpp"

namespace velmora2::native {

void register_widget_kinds() {
    auto& kinds = engine::widget_kinds();
    kinds.add(price_button::registered_kind());
    kinds.add(cash_bar::registered_kind());
    kinds.add(police_exposure_bar::registered_kind());
}

}  // namespace velmora2::native
