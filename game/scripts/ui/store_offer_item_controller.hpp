#pragma once
// `ui.store_offer_item_controller`: a free-gold offer of the store's gold vault, from its record
// (ui/widgets/store_inapp_item.hpp), in "ui/store/free_offer.ui": `product_icon` the icon,
// `amount` IAPP_OFFER_FREE (an offer carries no gold figure), `description` the record's, the
// film strip `film` for a video only, and `complete` the button text of the offer's kind
// (IAPP_OFFER_GET_FREE_GOLD, IAPP_OFFER_WATCH, IAPP_OFFER_COMPLETE_OFFER, IAPP_OFFER_INVITE; an
// unknown kind reads as the default one). A click on `complete` calls the handler with the
// record. Nothing runs on its updates.

#include <functional>
#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/store_inapp_item.hpp"

namespace ui {

class store_offer_item_controller : public store_item_controller {
public:
    static constexpr std::string_view layout_file = "ui/store/free_offer.ui";
    static constexpr int PRODUCT_TYPE_DEFAULT = widgets::store_inapp_item::PRODUCT_TYPE_DEFAULT;
    static constexpr int PRODUCT_TYPE_VIDEO = widgets::store_inapp_item::PRODUCT_TYPE_VIDEO;
    static constexpr int PRODUCT_TYPE_SPECIAL = widgets::store_inapp_item::PRODUCT_TYPE_SPECIAL;
    static constexpr int PRODUCT_TYPE_INVITE = widgets::store_inapp_item::PRODUCT_TYPE_INVITE;

    using record = widgets::store_inapp_item::offer_record;
    using handler = std::function<void(const record&)>;

    static std::shared_ptr<store_offer_item_controller> create(record product, handler on_tap);

    record product;

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::picture> product_icon;
        std::shared_ptr<engine::text_label> amount;
        std::shared_ptr<engine::text_label> description;
        std::shared_ptr<engine::picture> film;
        std::shared_ptr<engine::text_button> complete;
    } ui;

private:
    handler on_tap_;
};

}  // namespace ui
