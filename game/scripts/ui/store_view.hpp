#pragma once
// `ui.store_view`: the store, "Bank", a full-screen window on the window stack with two tabs:
// the gold vault (`MODE_INAPPS`: the gold packs sold through the platform store, then the
// free-gold offers) and the pro tools (`MODE_PREMIUMS`: the premium features sold for gold).
// Its openers (the footer's bank button, the side menu's bank entry, the status panel's gold,
// the not-enough-gold prompt's Bank) push `create()` or `create(restore_callback)`; it always
// opens on the gold vault. `show_store` does nothing: the status panel asks the top window for
// it (`store_opener`), so that a tap on the gold while the store is on top pushes no second one.
//
// The window: below the status panel a tinted background holds the tab bar (`btn_gold` "Gold
// Vault", `btn_premium` "Pro Tools") over the scroll area `scroll`.
// - `set_mode(mode)`: the tab shown already changes nothing (the list and its scroll position
//   stay); another one empties the scroll area, gives it a new list scrolled to the top, swaps
//   the tab textures and builds the tab's rows afresh from the databases. Gold vault: one gold
//   row per gold pack (in-app purchases database, in order), then one offer row per offer id of
//   the offers database that the store knows ("VUNGLE" a rewarded video, "TAP_JOY" the offer
//   wall; an id listed twice gives two rows, an unknown one none), all of the height of the
//   tallest. Pro tools: one premium row per premium feature, each told the player's gift
//   certificates before it is added, in its own height. Each row's top widget is named after
//   its product ("pack:<store id>", "offer:<offer id>", "premium:<feature id>"), so that one
//   row can be told from another on the screen.
// - `update(dt)` runs every row's update; `on_destroy` (the window popped) runs the restore
//   callback once, unless the game is being reset (no player any more).
//
// Taps:
// - A gold pack: a busy view "Please wait..." opens and the platform store is asked to purchase
//   the pack. The store module's own purchase-state listener, registered with the store when
//   the module loads and kept for the run, closes that busy view at every purchase-state update,
//   whatever its item and state; the shell's listener tells the player the outcome. The gold
//   comes with the server's answer to the receipt (game/scripts/velmora2/billing.hpp).
// - An offer: the video plays when an advert is available, else the video-unavailable notice
//   shows (no sound); the offer wall opens for the build's gold currency when it is available,
//   else the offer-wall-unavailable notice. The video service's own unavailability report shows
//   the video notice with "ui/UI_Error.wav"; a viewed video (watched or not) and the offer
//   wall's earned points ping the server (`velmora2.network.ping()`), which has the gold.
// - A premium feature (with the certificate its row found, or none): without a certificate a
//   price above the player's gold opens the not-enough-gold prompt with the gold missing (equal
//   passes); then the feature's class picks its flow, which ends silently below the feature's
//   level. A running boost of the same factor (cash, respect) or a running protection first
//   opens its duplicate notice, whose Buy goes on; the new nickname goes through the shell's
//   name dialog, whose confirmed name is bought behind the busy overlay (the dialog then shows
//   its name-updated state); the new avatar through the avatar change (ui/choose_avatar.hpp),
//   whose uploaded avatar's id is bought behind the busy overlay, then "Avatar Has Been
//   Updated!". Every purchase sends "/api/buyPremiumItem.do" (native/network/store_requests.hpp)
//   behind the busy overlay; its answer closes the overlay (the nickname and avatar flows close
//   theirs too), runs the flow's last step and re-reads the certificates into every row. A
//   refusal closes every overlay the purchase opened and answers that it did not handle the
//   error, so the native core's general handling reports it.
//
// The offer services are wired by the first window built in the run: the video listener, and
// the offer wall's earned-points callback, a typed callback (`ad_finished`) registered under its
// one fixed name "ui.store_view.ad_finished".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/widgets/store_inapp_item.hpp"
#include "native/db/premium_features.hpp"

namespace ui {

// A window that is itself the store, or leads to it without pushing another.
class store_opener {
public:
    virtual ~store_opener() = default;
    virtual void show_store() = 0;
};

class store_view : public core::window, public store_opener {
public:
    static constexpr core::view_type kind_name = "ui.store_view";

    enum class mode_type { premium_items = 0, gold_packs = 1 };
    static constexpr mode_type MODE_PREMIUMS = mode_type::premium_items;
    static constexpr mode_type MODE_INAPPS = mode_type::gold_packs;

    // The offer wall's name for its earned-points callback.
    static constexpr std::string_view ad_finished_path = "ui.store_view.ad_finished";
    static constexpr std::string_view gold_tab_texture = "ui/Buttons/btn_glossy_blue:filtered";
    static constexpr std::string_view idle_tab_texture = "ui/Buttons/btn_glossy_disabled:filtered";

    // A store window on tab `mode` (the gold vault without one) that keeps the restore callback.
    static std::shared_ptr<store_view> create(std::function<void()> restore_callback = nullptr,
                                              std::optional<mode_type> mode = std::nullopt);
    engine::widget_ptr build_ui(std::function<void()> restore_callback = nullptr,
                                std::optional<mode_type> mode = std::nullopt);

    void set_mode(mode_type mode);
    std::string title() const override;
    void show_store() override {}
    void on_destroy() override;
    void update(double dt) override;

    // The offer wall's earned-points callback: pings the server.
    static void ad_finished();

    // The tab shown; none before the first `set_mode`.
    std::optional<mode_type> mode;
    // The rows of the tab shown, in display order.
    std::vector<std::shared_ptr<store_item_controller>> products;
    // The restore callback; cleared once it has run.
    std::function<void()> restore_state;

    struct ui_record {
        std::shared_ptr<engine::picture> background;
        std::shared_ptr<engine::scroll_area> scroll;
        std::shared_ptr<engine::text_button> btn_gold;
        std::shared_ptr<engine::text_button> btn_premium;
    } ui;

    // The busy view of a gold pack's purchase while it waits for the store's answer, or null.
    static std::shared_ptr<event_view> updating_view();

private:
    void build_gold_vault(engine::vertical_layout& list);
    void build_pro_tools(engine::vertical_layout& list);
    // Re-reads the player's certificates into every row (after a premium purchase).
    void refresh_certificates();
    void premium_tapped(const velmora2::PremiumFeaturePtr& feature, std::optional<std::string> certificate_id);
};

// The store module: registers the store's purchase-state listener and looks its offer texts up.
extern const util::module_definition store_view_module;

}  // namespace ui
