#pragma once
// `ui.widgets.store_inapp_item`: the product constants the store window and its rows share, the
// records a gold-pack row and an offer row are built from, and the face every row offers the
// store (`store_item_controller`).
//
// The rows themselves: `ui.store_gold_item_controller` (a gold pack sold for real money),
// `ui.store_offer_item_controller` (a free-gold offer) and `ui.store_premium_item_controller`
// (a premium feature sold for gold). Each builds its row from its layout file ("ui/store/gold.ui",
// "ui/store/free_offer.ui", "ui/store/premium.ui"), whose top widget is the row's root, fills it
// from its record, runs its countdown or lock shake on the store's frame updates, and hands a tap
// on its button to the handler the store gave. A layout file that cannot be read, or lacks a
// child, is logged and gives a row without that part (engine/widgets/ui_loader.hpp): the store
// still builds.
//
// How the store uses a row (whatever its kind):
//   auto row = ui::store_gold_item_controller::create(record, on_buy);
//   list->add_widget(row->root());      // every frame: row->update(dt)
//   row->on_certificates_updated(list); // premium rows; the others ignore it
// Rows live as long as the list they are in; nothing of theirs outlives them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widget.hpp"
#include "native/core/player.hpp"

namespace ui::widgets::store_inapp_item {

// Gold-pack tags: the first entry of a pack's `tags` picks its ribbon.
inline constexpr int PRODUCT_TAG_DEFAULT = 0;  // purple ribbon, no text of its own
inline constexpr int PRODUCT_TAG_POPULAR = 1;  // purple ribbon, IAPP_STORE_POPULAR
inline constexpr int PRODUCT_TAG_LIMITED = 2;  // red ribbon, IAPP_STORE_LIMITED
// Offer kinds: the offer button's text (and the film strip of a video).
inline constexpr int PRODUCT_TYPE_DEFAULT = 0;  // IAPP_OFFER_GET_FREE_GOLD
inline constexpr int PRODUCT_TYPE_VIDEO = 1;    // IAPP_OFFER_WATCH, film strip shown
inline constexpr int PRODUCT_TYPE_SPECIAL = 2;  // IAPP_OFFER_COMPLETE_OFFER
inline constexpr int PRODUCT_TYPE_INVITE = 3;   // IAPP_OFFER_INVITE
// What a tap on a row does: a platform purchase, or the offer's own action.
inline constexpr int PRODUCT_CATEGORY_PAID = 0;
inline constexpr int PRODUCT_CATEGORY_OFFER = 1;

// A gold pack as the store builds it from the in-app purchases database.
struct gold_pack_record {
    std::string store_id;     // the platform store's product id
    std::string icon_uri;     // texture id without ":filtered"
    std::string description;  // the row's title; may be empty
    std::optional<std::int64_t> value;  // gold in the pack; none reads IAPP_OFFER_FREE
    std::vector<int> tags;              // only the first counts
    std::optional<std::string> label;   // ribbon text in place of the tag's own
    std::int64_t gratis = 0;            // free gold with the pack; 0 = none
    double lifetime = 0;                // server time at which a sale ends; 0 = no sale
    std::optional<std::string> price_string;  // the platform store's price; may be empty
    int category = PRODUCT_CATEGORY_PAID;
};

// A free-gold offer of the store's table of known offers.
struct offer_record {
    std::string icon_uri;  // texture id without ":filtered"
    std::string description;
    int type = PRODUCT_TYPE_DEFAULT;
    std::function<bool()> available;  // asked at each tap
    std::function<void()> tap;        // the offer's action
    int category = PRODUCT_CATEGORY_OFFER;
};

// A row's layout file, read with the game's text styles in place (the file names them).
engine::widget_ptr load_row(std::string_view file);
// The texture id of a record's icon: the uri with ":filtered".
std::string filtered(std::string_view texture_uri);
// The whole number of a gold figure as the rows write it ("500").
std::string number_text(std::int64_t value);

}  // namespace ui::widgets::store_inapp_item

namespace ui {

// The face of every store row.
class store_item_controller {
public:
    virtual ~store_item_controller() = default;

    // The row's top widget (its layout file's root), which the store adds to its list.
    const engine::widget_ptr& root() const { return root_; }
    // The store's frame update with the elapsed seconds.
    virtual void update(double dt);
    // The player's gift certificates, when the store builds its pro tools and after each premium
    // purchase; only premium rows look at them.
    virtual void on_certificates_updated(const std::vector<velmora2::store_certificate>& list);

protected:
    engine::widget_ptr root_;
};

}  // namespace ui
