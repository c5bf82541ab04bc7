/*
 * Builds the store window for one of two modes and keeps its rows moving. create settles the mode
 * and build_ui lays the mode's name over a scrolling list, filling products with one controller
 * per gold pack or premium feature. The widgets in the list are the roots of those same
 * controllers, so update only has to pass the frame time on to products. The restore callback is
 * stored by build_ui and given up once in on_destroy.
 */
#include "game/scripts/ui/store_view.hpp"

#include "game/scripts/ui/titled_view.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/store_gold_item_controller.hpp"
#include "game/scripts/ui/store_premium_item_controller.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/db/premium_features.hpp"
#include "native/core/player.hpp"

namespace ui {

std::shared_ptr<store_view> store_view::create(std::function<void()> restore_callback, std::optional<mode_type> mode) {
    auto m = mode.value_or(mode_type::gold_packs);
    // The record names the mode actually used, so a caller that left it out is logged as
    // "gold_packs".
    record_opened(std::string(kind_name) + (m == mode_type::gold_packs ? " gold_packs" : " premium_items"));
    return core::view::builder<store_view>().build(std::move(restore_callback), m);
}

engine::widget_ptr store_view::build_ui(std::function<void()> restore_callback, mode_type m) {
    restore_callback_ = std::move(restore_callback);
    mode = m;
    auto root = std::make_shared<engine::widget>();
    root->set_origin(0, 0);
    root->set_size(1, 1);
    auto label = std::make_shared<engine::text_label>();
    label->set_id("mode");
    label->set_text_style(text_styles().get("large_hl").build());
    label->set_text(engine::messages().lookup(mode == mode_type::gold_packs ? "KEY_BANK_INAPPS_TAB_TITLE"
                                                                            : "KEY_BANK_PREMIUMS_TAB_TITLE"));
    label->set_origin(0, status_panel_height());
    root->add_child(label);

    // The rows of the mode, below the status panel and the mode's name.
    auto scroll = std::make_shared<engine::scroll_area>();
    scroll->set_id("scroll");
    scroll->set_scroll_bar_texture("ui/scroll:filtered");
    // Sizes are fractions of the window, so the list takes what the panel and the label leave: a
    // panel of 0.08 and a label of 0.05 give a top of 0.13 and a height of 0.87.
    const double top = status_panel_height() + label->preferred_size().y;
    scroll->set_origin(0, top);
    scroll->set_size(1, 1 - top);
    auto list = std::make_shared<engine::vertical_layout>();
    list->set_spacing(config().hspacing);
    if (mode == mode_type::gold_packs) {
        for (const auto& p : velmora2::databases::in_app_purchases().packs_) {
            widgets::store_inapp_item::gold_pack_record r;
            r.store_id = p.id;
            r.icon_uri = "ui/store/ico_gold";
            r.value = p.gold;
            products.push_back(store_gold_item_controller::create(std::move(r), {}));
        }
    } else {
        for (const auto& f : velmora2::premium::FeaturesDatabase().getFeatures())
            products.push_back(store_premium_item_controller::create(f, {}));
        // Runs after the feature rows exist, because it walks products. Without a player the rows
        // stay as they were created.
        if (auto player = velmora2::Player_GetInstance())
            for (const auto& row : products) row->on_certificates_updated(player->getStoreCertificates());
    }
    for (const auto& row : products) list->add_widget(row->root());
    list->add_widget(std::make_shared<engine::widget>());
    scroll->set_layout(list);
    root->add_child(scroll);
    return root;
}

void store_view::update(double dt) {
    for (const auto& row : products) row->update(dt);
}

std::string store_view::title() const { return engine::messages().lookup("IAPP_STORE_TITLE"); }

void store_view::on_destroy() {
    // The member is emptied before the call, so a second on_destroy, or one reached from inside
    // the callback, finds nothing to run.
    auto callback = std::exchange(restore_callback_, nullptr);
    if (callback && velmora2::Player_IsCreated()) callback();
}

}  // namespace ui
