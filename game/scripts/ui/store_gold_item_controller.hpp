#pragma once
// `ui.store_gold_item_controller`: a gold pack of the store's gold vault, from its record
// (ui/widgets/store_inapp_item.hpp), in "ui/store/gold.ui".
//
// - `title` the description, `product_icon` the icon, `amount` the gold (IAPP_OFFER_FREE
//   without one), `buy` the platform price (IAPP_STORE_DEFAULT_BUY when it is absent or empty);
//   a click on `buy` calls the handler with the record.
// - Sale: a pack whose `lifetime` lies after the server time when the row is built is on sale:
//   the sale pane `limited` shows, with IAPP_STORE_GRATIS of the free gold in `limited_gratis`
//   (a single blank without free gold) and the short duration left in `limited_timer`; the
//   plain `gratis` label is hidden. Each update counts the time down; once it is 0 or less the
//   pane goes and the countdown stops for good, and the `gratis` label does not come back. A
//   pack not on sale shows `gratis` (IAPP_STORE_GRATIS) only with free gold above 0.
// - Ribbon, from the first tag: shown with a tag; its text is the record's `label`, else the
//   tag's own (POPULAR, LIMITED), else empty; its picture purple for DEFAULT and POPULAR, red
//   for LIMITED, the layout file's for any other tag. No tags, no ribbon.

#include <functional>
#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/store_inapp_item.hpp"

namespace ui {

class store_gold_item_controller : public store_item_controller {
public:
    static constexpr std::string_view layout_file = "ui/store/gold.ui";
    static constexpr std::string_view purple_ribbon = "ui/bank/ribbon_bank_purple:filtered";
    static constexpr std::string_view red_ribbon = "ui/bank/ribbon_bank_red:filtered";
    static constexpr int PRODUCT_TAG_DEFAULT = widgets::store_inapp_item::PRODUCT_TAG_DEFAULT;
    static constexpr int PRODUCT_TAG_POPULAR = widgets::store_inapp_item::PRODUCT_TAG_POPULAR;
    static constexpr int PRODUCT_TAG_LIMITED = widgets::store_inapp_item::PRODUCT_TAG_LIMITED;
    static constexpr int PRODUCT_CATEGORY_PAID = widgets::store_inapp_item::PRODUCT_CATEGORY_PAID;
    static constexpr int PRODUCT_CATEGORY_OFFER = widgets::store_inapp_item::PRODUCT_CATEGORY_OFFER;

    using record = widgets::store_inapp_item::gold_pack_record;
    using handler = std::function<void(const record&)>;

    static std::shared_ptr<store_gold_item_controller> create(record product, handler on_buy);

    void update(double dt) override;

    record product;
    // Whether the sale countdown runs.
    bool counting_down() const { return counting_; }

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::picture> product_icon;
        std::shared_ptr<engine::text_label> amount;
        std::shared_ptr<engine::text_label> gratis;
        std::shared_ptr<engine::widget> limited;
        std::shared_ptr<engine::text_label> limited_gratis;
        std::shared_ptr<engine::text_label> limited_timer;
        std::shared_ptr<engine::picture> ribbon;
        std::shared_ptr<engine::text_label> tag;
        std::shared_ptr<engine::text_button> buy;
    } ui;

private:
    bool counting_ = false;
    handler on_buy_;
};

}  // namespace ui
