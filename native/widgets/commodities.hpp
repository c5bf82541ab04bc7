#pragma once
// The commodity market: the card pager (`ui.CommoditiesWidget`), the commodity card
// (`ui.CommoditiesCard`) with its dealer rows, and the card's deal and price editors.
//
// The pager holds pages indexed from 0, one on screen at a time, over a strip of tab marks at
// its bottom. A page is as wide as the pager and as high as the pager less the strip; a card
// stands at the bottom of its page. Selecting a page (by code or by a horizontal swipe, which
// a page-move lock refuses) notifies TabChanged with the new index; selecting the page on
// screen again notifies nothing.
//
// A card shows one commodity: its picture, the storage use, the player's own offer and order
// prices, and in buying mode the dealers' offers (rows the player buys from), in selling mode
// their orders. The rows are the card's shop model's (native/core/shops.hpp), rebuilt whenever
// the model changes; the model is given once. A tap on a row notifies OfferSelected or
// OrderSelected with the card and the row's shop index; a tap on the own offer or order price
// notifies EditOffer or EditOrder. While a deal or a price editor is open, Back closes it
// (`processBackButton` answers true); otherwise Back is not the card's. Each editor shows its
// controls (`editor_controls`): one less, one more, OK and cancel.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/widget.hpp"
#include "native/core/shops.hpp"

namespace velmora2::native {

class commodities_card;

// The cards' display modes (`ui.CommoditiesCardMode_Buying` and `_Selling`).
enum class commodities_card_mode { CommoditiesCardMode_Buying = 0, CommoditiesCardMode_Selling = 1 };

// One dealer's row of a card.
struct card_row_data {
    std::string dealer_name;
    std::int64_t amount = 0;
    std::int64_t price = 0;
    bool own = false;  // the player's own offer or order
};

class card_row : public engine::button {
public:
    const char* kind() const override { return "card_row"; }
    static const engine::widget_kind& registered_kind();
    void set_data(card_row_data d);
    const card_row_data& data() const { return data_; }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    card_row_data data_;
};

// The controls every editor of a card shows in one row: one less, one more, OK and cancel
// (taps on OK and cancel end the editor with RESULT_OK or RESULT_CANCEL).
struct editor_controls {
    std::shared_ptr<engine::button> less, more, ok, cancel;
};

// The amount editor of a deal: an amount from 1 to its limit. A second limit, when given,
// is the first amount that no longer fits the player's storage: the editor marks amounts from
// there on (`over_room()`), but still offers them.
class deal_editor : public engine::widget {
public:
    enum result_code { RESULT_CANCEL = 0, RESULT_OK = 1 };
    // `ui.DealEditorWidget_ModeBuy`, `_ModeSell` and `_ResultOk`.
    static constexpr commodities_card_mode DealEditorWidget_ModeBuy = commodities_card_mode::CommoditiesCardMode_Buying;
    static constexpr commodities_card_mode DealEditorWidget_ModeSell = commodities_card_mode::CommoditiesCardMode_Selling;
    static constexpr int DealEditorWidget_ResultOk = RESULT_OK;

    deal_editor(ShopIndex shop_index, commodities_card_mode mode);
    const char* kind() const override { return "deal_editor"; }
    // "amount_less" and "amount_more" step the amount within its limits; "ok", "cancel".
    const editor_controls& controls() const { return controls_; }
    static const engine::widget_kind& registered_kind();

    engine::native_signal<deal_editor&, int, std::int64_t> Finished;  // editor, result, amount
    engine::native_signal<deal_editor&, std::int64_t> AmountChanged;  // editor, new amount

    // The largest amount offered (at least 1); an amount above it comes down to it.
    void setAmountLimit(std::int64_t limit);
    // The same, with the first amount beyond the free room.
    void setAmountLimit(std::int64_t limit, std::int64_t first_over_room);
    std::int64_t amount_limit() const { return limit_; }
    std::optional<std::int64_t> first_over_room() const { return first_over_; }
    bool over_room() const { return first_over_ && amount_ >= *first_over_; }
    // Notifies AmountChanged when the amount (kept within 1 .. limit) changes.
    void set_amount(std::int64_t amount);
    std::int64_t amount() const { return amount_; }
    const ShopIndex& shop_index() const { return shop_index_; }
    commodities_card_mode mode() const { return mode_; }
    void finish(int result) { Finished.notify(*this, result, amount_); }
    void describe(std::string& line) const override;
    // The card's guided amount gesture runs on this editor.
    bool guided() const { return guided_; }
    void set_guided(bool on) { guided_ = on; }

protected:
    engine::vec2 content_size() const override { return {1, 0.25}; }

private:
    ShopIndex shop_index_;
    commodities_card_mode mode_;
    std::int64_t limit_ = 1;
    std::optional<std::int64_t> first_over_;
    std::int64_t amount_ = 1;
    editor_controls controls_;
    bool guided_ = false;
};

// The price editor of the player's own offer or order.
class price_editor : public engine::widget {
public:
    enum result_code { RESULT_CANCEL = 0, RESULT_OK = 1 };
    static constexpr int PriceEditorWidget_ResultOk = RESULT_OK;  // `ui.PriceEditorWidget_ResultOk`
    price_editor(std::int64_t price, bool is_offer);
    const char* kind() const override { return "price_editor"; }
    // "price_less" and "price_more" step the price (never below 0); "ok", "cancel".
    const editor_controls& controls() const { return controls_; }
    static const engine::widget_kind& registered_kind();

    engine::native_signal<price_editor&, int> Finished;  // editor, result

    std::int64_t getPrice() const { return price_; }
    void set_price(std::int64_t p) { price_ = std::max<std::int64_t>(0, p); }
    bool is_offer() const { return is_offer_; }
    void finish(int result) { Finished.notify(*this, result); }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override { return {1, 0.2}; }

private:
    std::int64_t price_;
    bool is_offer_;
    editor_controls controls_;
};

class commodities_card : public engine::widget {
public:
    static constexpr double card_height = 0.42;
    static constexpr double editor_offset = -0.25;  // the card area rises by this while a deal editor is open

    commodities_card();
    const char* kind() const override { return "commodities_card"; }
    static const engine::widget_kind& registered_kind();

    engine::native_signal<commodities_card&, ShopIndex> OfferSelected;  // card, shop index
    engine::native_signal<commodities_card&, ShopIndex> OrderSelected;
    engine::native_signal<commodities_card&, commodities_card_mode> ModeChanged;
    engine::native_signal<commodities_card&> EditOffer;
    engine::native_signal<commodities_card&> EditOrder;
    engine::native_signal<commodities_card&> AnimationStarted;
    engine::native_signal<commodities_card&> AnimationFinished;

    // The shop model of the commodity shown; the rows follow its changes from now on.
    void setModel(ShopModelPtr model);
    const ShopModelPtr& getModel() const { return model_; }
    // The commodity of the model (its id, counting from 1); 0 without a model.
    int commodity_id() const { return model_ ? model_->getCommodityId() : 0; }
    // The player's own offer (selling) and order (buying) prices of the commodity.
    void setOffer(double price);
    void setOrder(double price);
    double offer_price() const { return offer_price_; }
    double order_price() const { return order_price_; }
    // The own-price fields (taps notify EditOffer, EditOrder).
    const std::shared_ptr<engine::button>& own_offer_field() const { return own_offer_; }
    const std::shared_ptr<engine::button>& own_order_field() const { return own_order_; }
    void setStorage(std::int64_t usage, std::int64_t capacity);
    std::int64_t storage_usage() const { return usage_; }
    std::int64_t storage_capacity() const { return capacity_; }
    void setItemImage(std::string texture);
    const std::string& item_image() const { return image_; }
    // Sets the display mode from code (notifies nothing); the card's own switch taps change it
    // and notify ModeChanged (`switch_mode`).
    void setMode(commodities_card_mode mode);
    void switch_mode(commodities_card_mode mode);
    commodities_card_mode mode() const { return mode_; }

    // Rows by index from 0; null past the end.
    std::shared_ptr<card_row> offer_row(std::size_t index) const;
    std::shared_ptr<card_row> order_row(std::size_t index) const;
    std::size_t offer_count() const { return offers_.size(); }
    std::size_t order_count() const { return orders_.size(); }

    // Flashes the storage display (0.5 s between AnimationStarted and AnimationFinished).
    void animateEmptyStorage();
    bool animating() const { return animation_left_ > 0; }
    // True when Back was used: an open editor closes.
    bool processBackButton();

    std::shared_ptr<deal_editor> createDealEditor(ShopIndex shop_index, commodities_card_mode mode);
    void setDealEditor(std::shared_ptr<deal_editor> editor);
    const std::shared_ptr<deal_editor>& deal_editor_shown() const { return deal_editor_; }
    double getEditorOffset() const { return editor_offset; }
    void closeDealEditor();
    std::shared_ptr<price_editor> createPriceEditor(std::int64_t price, bool is_offer);
    void setPriceEditor(std::shared_ptr<price_editor> editor);
    const std::shared_ptr<price_editor>& price_editor_shown() const { return price_editor_; }
    // 0 closed .. 1 open.
    void animatePriceEditor(double t);
    double price_editor_phase() const { return price_phase_; }
    void closePriceEditor();

    // Guided own-price edits (`startEditOrderTutorial`, `startEditOfferTutorial`): the card
    // leads the player to set its own buying (order) or selling (offer) price to `to`. While
    // one runs, the card keeps the engine's touch filter on the one control the player taps
    // next (`edit_tutorial_target`): the own-price field while no editor of that price is open
    // (the cancel of another open editor), then in the editor one more or one less until its
    // price is `to`, then OK. Every editor of that price the guide meets starts at `from`. An
    // editor that ends with OK at `to` ends the guided edit: the filter goes and `done` runs,
    // once. One that ends otherwise (cancel, Back, OK at another price) leaves the guide
    // waiting for the next editor. A new start replaces a running one; `stopEditTutorial` ends
    // it without `done` and takes the filter it set away.
    void startEditOrderTutorial(std::int64_t from, std::int64_t to, std::function<void()> done);
    void startEditOfferTutorial(std::int64_t from, std::int64_t to, std::function<void()> done);
    void stopEditTutorial();
    bool edit_tutorial_running() const { return guide_.has_value(); }
    std::shared_ptr<engine::button> edit_tutorial_target() const;

    // The mode switches (taps change the mode and notify ModeChanged).
    const std::shared_ptr<engine::button>& selling_switch() const { return sell_switch_; }
    const std::shared_ptr<engine::button>& buying_switch() const { return buy_switch_; }
    // Tutorial hooks: where a finger shows the switch to selling or to buying (screen point).
    engine::vec2 selling_switch_point() const;
    engine::vec2 buying_switch_point() const;

    // The guided amount gesture of the initial tutorial (`startDealTutorial`). With a deal
    // editor open, a finger (a picture named "finger") stands on the editor's "amount_more"
    // control, the editor's dump says "guided", and touches are limited to that control (the
    // engine's touch filter). A tap on it is the gesture, whether the amount could still rise or
    // not: the finger goes, `done` runs once (the tutorial's next stage), and then touches are
    // limited to the editor (its amount, OK and cancel controls), so that it can only be
    // finished. An editor closed during the gesture ends it with the finger and the touch
    // limit, without `done`. Without an open editor nothing starts (logged) and `done` runs at
    // once, so that a tutorial never waits on a gesture that cannot be made.
    void startDealTutorial(std::function<void()> done);
    bool deal_tutorial_running() const { return static_cast<bool>(deal_guide_.finger); }

    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override { return {1, card_height}; }

private:
    void rebuild_rows();
    void frame(double dt);
    // The guided edit (see above).
    struct edit_guide {
        bool is_offer = false;
        std::int64_t from = 0, to = 0;
        std::function<void()> done;
        std::uint64_t serial = 0;                 // tells this guide's editor handlers from older ones'
        std::weak_ptr<price_editor> editor;       // the editor it leads, once met
        std::optional<engine::rect> filter;       // the filter it set last
    };
    void start_edit_tutorial(bool is_offer, std::int64_t from, std::int64_t to, std::function<void()> done);
    void guide_editor();
    void guide_touches();
    std::optional<edit_guide> guide_;
    std::uint64_t guide_serial_ = 0;

    ShopModelPtr model_;
    engine::scoped_connection model_changed_;
    double offer_price_ = 0, order_price_ = 0;
    std::shared_ptr<engine::button> own_offer_, own_order_;
    std::vector<std::shared_ptr<card_row>> offers_, orders_;
    std::int64_t usage_ = 0, capacity_ = 0;
    std::string image_;
    commodities_card_mode mode_ = commodities_card_mode::CommoditiesCardMode_Buying;
    std::shared_ptr<engine::widget> rows_;
    std::shared_ptr<engine::button> sell_switch_, buy_switch_;
    std::shared_ptr<deal_editor> deal_editor_;
    std::shared_ptr<price_editor> price_editor_;
    // The guided amount gesture while it runs.
    struct deal_guide {
        std::shared_ptr<engine::widget> finger;
        std::weak_ptr<deal_editor> editor;
        engine::scoped_connection tap;
    } deal_guide_;
    void end_deal_tutorial(bool limit_to_editor);
    double price_phase_ = 0;
    double animation_left_ = 0;
    engine::scoped_connection frame_;
};

class commodities_widget : public engine::widget {
public:
    static constexpr double strip_height = 0.04;

    const char* kind() const override { return "commodities_widget"; }
    static const engine::widget_kind& registered_kind();

    engine::native_signal<int> TabChanged;  // the new index

    // Adds a page (usually a card) at the end; answers its index.
    int addCommodityTab(engine::widget_ptr page);
    engine::widget_ptr getTabAt(int index) const;
    void removeTabAt(int index);
    void selectTabAt(int index);
    int current_index() const { return current_; }
    int tab_count() const { return static_cast<int>(pages_.size()); }
    void lockPageMove() { ++page_locks_; }
    void unlockPageMove();
    bool page_move_locked() const { return page_locks_ > 0; }

    void set_swipe_sound(std::string s) { swipe_sound_ = std::move(s); }
    const std::string& swipe_sound() const { return swipe_sound_; }
    void set_tab_texture(std::string t) { tab_texture_ = std::move(t); }
    const std::string& tab_texture() const { return tab_texture_; }
    // The page area's height (the pager's less the strip).
    double page_height() const;

    bool accepts_touches() const override { return true; }
    // Only the page on screen and the tab strip take touches: the empty room above the page
    // lets them through to what lies below (the map, the footer).
    bool hit_inside(engine::vec2 screen_point) const override;
    void touch_began(engine::vec2 point) override { touch_start_ = point; }
    void touch_ended(engine::vec2 point, bool inside) override;
    void describe(std::string& line) const override;

protected:
    void arrange_children(const engine::rect& content) override;
    // No clip: the pages beside the one shown stand off the screen, and the deal editor below a
    // raised card hangs out of the pager's own rectangle and must take taps there.
    bool clips_children() const override { return false; }

private:
    std::vector<engine::widget_ptr> pages_;
    int current_ = 0;
    int page_locks_ = 0;
    std::string swipe_sound_;
    std::string tab_texture_;
    engine::vec2 touch_start_;
};

}  // namespace velmora2::native
