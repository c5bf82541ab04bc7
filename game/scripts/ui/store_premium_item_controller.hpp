#pragma once
// `ui.store_premium_item_controller`: a premium feature of the store's pro tools, from its
// `PremiumFeature` holder (native/db/premium_features.hpp), in "ui/store/premium.ui".
//
// - `title` and `description` the feature's; `product_icon` "ui/icons/premium_items/" with its
//   splash and ":filtered"; `buy` the price in gold. A click on `buy` or `free` calls the
//   handler with the holder and the certificate id (none without a certificate).
// - Tag "POPULAR": IAPP_STORE_POPULAR on the purple ribbon; "LIMITED": IAPP_STORE_LIMITED on
//   the red one; any other tag ("DEFAULT" too): no ribbon.
// - Level lock, decided once when the row is built: a player below the feature's required
//   level (no player counts as level 1) sees the icon and rays in the effect "grayscale",
//   "LVL <n>" in `level_required`, `buy` and `free` hidden and `buy_locked` shown; a click there
//   plays "ui/UI_Error.wav" and shakes the padlock (`play_lock_animation`), and calls no
//   handler. A player at the level or above sees the row unlocked: `lock` hidden.
// - `on_certificates_updated(list)`: a locked row ignores it; otherwise the first certificate in
//   list order whose `store_id` is the feature's id pays: `free` shows its reason (an empty
//   text without one) in place of `buy`. Without one `free` is hidden and empty and `buy` shows.
// - The shake: nothing while one runs; otherwise the padlock moves sideways by m x s(t) for t
//   from 0 to 1 over 0.2 s (linear), m = 0.05 x the padlock's width when it starts, s the cubic
//   spline through (0, 0), (0.3, 0.4), (0.6, -0.2), (0.8, 0.2), (1, 0); it ends at offset 0
//   and is forgotten. Each `update` advances it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/ui/widgets/store_inapp_item.hpp"
#include "native/db/premium_features.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

class store_premium_item_controller : public store_item_controller {
public:
    static constexpr std::string_view layout_file = "ui/store/premium.ui";
    static constexpr std::string_view icon_folder = "ui/icons/premium_items/";
    static constexpr std::string_view lock_sound = "ui/UI_Error.wav";
    static constexpr std::string_view locked_effect = "grayscale";
    static constexpr double shake_time = 0.2;
    static constexpr double shake_share = 0.05;

    using handler = std::function<void(const velmora2::PremiumFeaturePtr&, std::optional<std::string> certificate_id)>;

    static std::shared_ptr<store_premium_item_controller> create(velmora2::PremiumFeaturePtr feature, handler on_buy);

    void update(double dt) override;
    void on_certificates_updated(const std::vector<velmora2::store_certificate>& list) override;
    void play_lock_animation();

    velmora2::PremiumFeaturePtr product;
    std::string id;  // the feature's id
    bool locked = false;
    std::optional<std::string> certificate_id;
    // The shake that runs, or null.
    const anim::tween_ptr& lock_shake() const { return shake_; }

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::text_label> description;
        std::shared_ptr<engine::picture> product_icon;
        std::shared_ptr<engine::picture> rays;
        std::shared_ptr<engine::picture> ribbon;
        std::shared_ptr<engine::text_label> tag;
        std::shared_ptr<engine::text_label> level_required;
        std::shared_ptr<engine::picture> lock;
        std::shared_ptr<velmora2::native::price_button> buy;
        std::shared_ptr<engine::text_button> free;
        std::shared_ptr<engine::button> buy_locked;
    } ui;

private:
    void tapped();

    handler on_buy_;
    anim::tween_ptr shake_;
    bool shake_done_ = false;
};

}  // namespace ui
