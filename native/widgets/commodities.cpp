/*
 * Runs the trading card of a commodity, with its rows, its editors and its guided tutorials, and
 * the pager that shows such pages side by side. The card rebuilds its rows whenever the shop model
 * changes and reports clicks as events; the editors are handed to it from outside. A guided
 * tutorial narrows the touch filter, which the whole of engine::views() shares, to a single
 * control. For price edits the frame callback keeps that filter on the right control, so whoever
 * starts a guide must also let it end.
 */
#include "native/widgets/commodities.hpp"

#include <algorithm>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"
#include "native/core/world.hpp"

namespace velmora2::native {

namespace dump_text = engine::dump_text;
using engine::rect;
using engine::vec2;

namespace {
constexpr double row_height = 0.05;
constexpr double header_height = 0.08;
constexpr double empty_storage_flash = 0.5;
// The finger of the guided amount gesture.
constexpr std::string_view guide_finger_texture = "ui/tutorial/tutorial_finger_ill:filtered";

void limit_touches_to(const engine::widget& w) {
    // The layout is brought up to date from the root first; a widget just added would otherwise
    // give a rectangle that does not match its place on screen.
    w.root().update_layout();
    const rect r = w.screen_rect();
    engine::views().set_touch_filter(r.origin, r.size);
}
}  // namespace

// --- rows ---

void card_row::set_data(card_row_data d) {
    data_ = std::move(d);
    invalidate();
}

vec2 card_row::content_size() const { return {0.9, row_height}; }

void card_row::describe(std::string& line) const {
    dump_text::add(line, dump_text::quoted(data_.dealer_name) + " " + std::to_string(data_.amount) + " at " +
                             std::to_string(data_.price));
    if (data_.own) dump_text::add(line, "own");
    button::describe(line);
}

const engine::widget_kind& card_row::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"card_row", &button::registered_kind(), &make_kind<card_row>, {}};
    return kind;
}

// --- editors ---

namespace {

// The row of an editor's controls, laid out in `owner`; `step` runs with -1 or +1, `finish`
// with the result.
template <class Editor>
editor_controls add_controls(Editor& owner, std::string_view what, std::function<void(int)> step) {
    // The ids are how dumps and tests can tell the buttons apart. With "amount" they are
    // "amount_less", "amount_more", "ok" and "cancel"; the last two are the same in both editors.
    auto make = [](std::string id) {
        auto b = std::make_shared<engine::button>();
        b->set_id(std::move(id));
        b->set_size(0.2, 0.08);
        return b;
    };
    editor_controls c{make(std::string(what) + "_less"), make(std::string(what) + "_more"), make("ok"), make("cancel")};
    auto row = std::make_shared<engine::horizontal_layout>();
    for (const auto& b : {c.less, c.more, c.ok, c.cancel}) row->add_widget(b);
    owner.set_layout(row);
    // The handlers refer to the editor itself, so their scoped connections are handed to that
    // editor to keep. Each handler has its own copy of the step function.
    owner.keep(c.less->clicked.connect_scoped([step](engine::button&) { step(-1); }));
    owner.keep(c.more->clicked.connect_scoped([step](engine::button&) { step(1); }));
    owner.keep(c.ok->clicked.connect_scoped([&owner](engine::button&) { owner.finish(Editor::RESULT_OK); }));
    owner.keep(c.cancel->clicked.connect_scoped([&owner](engine::button&) { owner.finish(Editor::RESULT_CANCEL); }));
    return c;
}

}  // namespace

deal_editor::deal_editor(ShopIndex shop_index, commodities_card_mode mode) : shop_index_(std::move(shop_index)), mode_(mode) {
    // The buttons go through set_amount(), so a tap at either end of the range changes nothing and
    // notifies nobody.
    controls_ = add_controls(*this, "amount", [this](int d) { set_amount(amount_ + d); });
}

price_editor::price_editor(std::int64_t price, bool is_offer) : price_(price), is_offer_(is_offer) {
    // Steps the price by one through set_price(), the same setter a guided edit uses to put its
    // starting price.
    controls_ = add_controls(*this, "price", [this](int d) { set_price(price_ + d); });
}

void deal_editor::setAmountLimit(std::int64_t limit) {
    // The limit is at least 1 because set_amount() clamps from 1 up to it, and clamping with the
    // bounds reversed is undefined.
    limit_ = std::max<std::int64_t>(1, limit);
    first_over_.reset();
    // Lowering the limit pulls the amount down with it: an amount of 8 under a new limit of 5
    // becomes 5 and is notified.
    if (amount_ > limit_) set_amount(limit_);
}

void deal_editor::setAmountLimit(std::int64_t limit, std::int64_t first_over_room) {
    // This call has to come first, since the form with one argument forgets the threshold stored
    // below.
    setAmountLimit(limit);
    first_over_ = first_over_room;
}

// With a limit of 5, a 0 becomes 1 and a 9 becomes 5. Listeners are told only when the clamped
// amount differs from the current one, so setting the same amount again is silent.
void deal_editor::set_amount(std::int64_t amount) {
    std::int64_t a = std::clamp<std::int64_t>(amount, 1, limit_);
    if (a == amount_) return;
    amount_ = a;
    AmountChanged.notify(*this, amount_);
}

void deal_editor::describe(std::string& line) const {
    // The side comes from the shop index, its row counts as the index gives it, and the amount
    // stands before the limit, as in "offer 2 amount 3/10".
    dump_text::add(line, std::string(shop_index_.side() == shop_side::offer ? "offer " : "order ") +
                             std::to_string(shop_index_.row()) + " amount " + std::to_string(amount_) + "/" +
                             std::to_string(limit_));
    if (over_room()) dump_text::add(line, "over room");
    if (guided_) dump_text::add(line, "guided");
}

const engine::widget_kind& deal_editor::registered_kind() {
    using namespace engine;
    // A null stands where other kinds give make_kind, so this kind has no maker;
    // createDealEditor() builds the editor with its arguments.
    static const widget_kind kind{"deal_editor", &widget::registered_kind(), nullptr, {}};
    return kind;
}

void price_editor::describe(std::string& line) const {
    dump_text::add(line, std::string(is_offer_ ? "offer" : "order") + " price " + std::to_string(price_));
}

const engine::widget_kind& price_editor::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"price_editor", &widget::registered_kind(), nullptr, {}};
    return kind;
}

// --- card ---

commodities_card::commodities_card() {
    auto header = std::make_shared<engine::widget>();
    header->set_id("header");
    header->set_height(header_height);
    sell_switch_ = std::make_shared<engine::button>();
    sell_switch_->set_id("switch_to_selling");
    sell_switch_->set_size(0.2, header_height * 0.6);
    buy_switch_ = std::make_shared<engine::button>();
    buy_switch_->set_id("switch_to_buying");
    buy_switch_->set_size(0.2, header_height * 0.6);
    own_offer_ = std::make_shared<engine::button>();
    own_offer_->set_id("own_offer");
    own_offer_->set_size(0.2, header_height * 0.6);
    own_order_ = std::make_shared<engine::button>();
    own_order_->set_id("own_order");
    own_order_->set_size(0.2, header_height * 0.6);
    auto hl = std::make_shared<engine::horizontal_layout>();
    hl->add_widget(own_offer_);
    hl->add_widget(own_order_);
    // The empty widget takes the spare width, which keeps the player's own price buttons on the
    // left and the mode switches on the right.
    auto gap = std::make_shared<engine::widget>();
    gap->set_hsize_policy(engine::size_policy::maximum);
    hl->add_widget(gap);
    hl->add_widget(buy_switch_);
    hl->add_widget(sell_switch_);
    header->set_layout(hl);
    // The card opens no editor by itself. It only tells its listeners, and an editor comes back
    // through setPriceEditor().
    keep(own_offer_->clicked.connect_scoped([this](engine::button&) { EditOffer.notify(*this); }));
    keep(own_order_->clicked.connect_scoped([this](engine::button&) { EditOrder.notify(*this); }));
    // The buttons use switch_mode(), not setMode(), so that a change made by the player is
    // announced.
    keep(sell_switch_->clicked.connect_scoped([this](engine::button&) { switch_mode(commodities_card_mode::CommoditiesCardMode_Selling); }));
    keep(buy_switch_->clicked.connect_scoped([this](engine::button&) { switch_mode(commodities_card_mode::CommoditiesCardMode_Buying); }));

    rows_ = std::make_shared<engine::widget>();
    rows_->set_id("rows");
    rows_->set_layout(std::make_shared<engine::vertical_layout>());
    rows_->set_vsize_policy(engine::size_policy::maximum);
    auto vl = std::make_shared<engine::vertical_layout>();
    vl->add_widget(header);
    vl->add_widget(rows_);
    set_layout(vl);
    rebuild_rows();
    // The handler captures this card, so the scoped connection is held in a member and ends with
    // it.
    frame_ = engine::frames().connect_scoped([this](double dt) { frame(dt); });
}

void commodities_card::setModel(ShopModelPtr model) {
    model_ = std::move(model);
    // The old model's connection is cut even when the new model is null; otherwise its changes
    // would go on rebuilding the rows. A null model leaves the card empty.
    model_changed_.disconnect();
    if (model_) model_changed_ = native::connect_scoped(model_->getChangedSignalProxy(), [this] { rebuild_rows(); });
    rebuild_rows();
}

void commodities_card::setOffer(double price) { offer_price_ = price; }
void commodities_card::setOrder(double price) { order_price_ = price; }

void commodities_card::rebuild_rows() {
    // The two lists are the record of which children are rows, so the rows have to leave the
    // widget before the lists are cleared.
    for (auto* list : {&offers_, &orders_})
        for (auto& r : *list) rows_->remove_child(*r);
    offers_.clear();
    orders_.clear();
    if (!model_) return;
    bool buying = mode_ == commodities_card_mode::CommoditiesCardMode_Buying;
    // Rows are made for both sides, and those of the side not shown are only hidden. That lets
    // setMode() switch between them without asking the model again.
    auto make = [this](const std::vector<shop_row>& data, std::vector<std::shared_ptr<card_row>>& out, bool offer,
                       bool shown) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            const shop_row& s = data[i];
            auto profile = ProfileDatabase().get(s.owner_id);
            card_row_data d;
            // A dealer whose profile is not in the database is shown by the owner's id.
            d.dealer_name = profile ? profile->getNickname() : s.owner_id;
            d.amount = offer ? s.selling_amount : s.purchase_amount;
            // The fraction is cut off, not rounded: 12.9 shows as 12.
            d.price = static_cast<std::int64_t>(offer ? s.selling_price : s.purchase_price);
            auto r = std::make_shared<card_row>();
            r->set_id((offer ? "offer_" : "order_") + std::to_string(i));
            r->set_data(std::move(d));
            r->set_hidden(!shown);
            int index = static_cast<int>(i);
            // The row keeps its own connection, so a rebuild that drops the row drops the handler
            // too. Only the side and the number are captured; the shop index is asked from the
            // model at the moment of the click.
            r->keep(r->clicked.connect_scoped([this, offer, index](engine::button&) {
                if (!model_) return;
                ShopIndex at = model_->index(offer ? shop_side::offer : shop_side::order, index);
                if (offer) OfferSelected.notify(*this, at);
                else OrderSelected.notify(*this, at);
            }));
            rows_->layout()->add_widget(r);
            out.push_back(r);
        }
    };
    // Buying shows what others offer, selling shows what others order.
    make(model_->offers(), offers_, true, buying);
    make(model_->orders(), orders_, false, !buying);
}

void commodities_card::setStorage(std::int64_t usage, std::int64_t capacity) {
    usage_ = usage;
    capacity_ = capacity;
}

void commodities_card::setItemImage(std::string texture) { image_ = std::move(texture); }

// Changes the mode silently, for callers that already know about it; only the visibility of
// existing rows changes.
void commodities_card::setMode(commodities_card_mode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    bool buying = mode_ == commodities_card_mode::CommoditiesCardMode_Buying;
    for (auto& r : offers_) r->set_hidden(!buying);
    for (auto& r : orders_) r->set_hidden(buying);
}

// The player's way to change the mode: the rows are switched first, so listeners of ModeChanged
// find the card already in the new mode.
void commodities_card::switch_mode(commodities_card_mode mode) {
    if (mode == mode_) return;
    setMode(mode);
    ModeChanged.notify(*this, mode_);
}

// Answers null past the end. Rows hidden by the current mode are found as well.
std::shared_ptr<card_row> commodities_card::offer_row(std::size_t index) const {
    return index < offers_.size() ? offers_[index] : nullptr;
}

std::shared_ptr<card_row> commodities_card::order_row(std::size_t index) const {
    return index < orders_.size() ? orders_[index] : nullptr;
}

// A call during a running flash only extends it: with 0.2 left it goes back to 0.5 and no second
// start is announced. Each start is thus matched by one finish.
void commodities_card::animateEmptyStorage() {
    if (animation_left_ <= 0) AnimationStarted.notify(*this);
    animation_left_ = empty_storage_flash;
}

void commodities_card::frame(double dt) {
    // The guide comes before the early return below, because its touch filter must be followed on
    // frames without a flash too.
    if (guide_) guide_touches();
    if (animation_left_ <= 0) return;
    animation_left_ -= dt;
    if (animation_left_ <= 0) {
        // Settled before the notification, so a listener may start a new flash from it and have
        // its time kept.
        animation_left_ = 0;
        AnimationFinished.notify(*this);
    }
}

// Answers true when the press was used up by an open editor. The deal editor goes first, so with
// both open it takes two presses to close them.
bool commodities_card::processBackButton() {
    if (deal_editor_) {
        // A copy keeps the editor alive, since closing resets the member. It finishes only after
        // the removal, so its listeners find the card without an open editor.
        auto e = deal_editor_;
        closeDealEditor();
        e->finish(deal_editor::RESULT_CANCEL);
        return true;
    }
    if (price_editor_) {
        auto e = price_editor_;
        closePriceEditor();
        e->finish(price_editor::RESULT_CANCEL);
        return true;
    }
    return false;
}

std::shared_ptr<deal_editor> commodities_card::createDealEditor(ShopIndex shop_index, commodities_card_mode mode) {
    return std::make_shared<deal_editor>(std::move(shop_index), mode);
}

// The previous editor leaves the card first, so at most one is its child. A null editor just
// removes it.
void commodities_card::setDealEditor(std::shared_ptr<deal_editor> editor) {
    if (deal_editor_) remove_child(*deal_editor_);
    deal_editor_ = std::move(editor);
    if (deal_editor_) {
        deal_editor_->set_parent_anchor({0, 1});
        add_child(deal_editor_);
    }
}

void commodities_card::closeDealEditor() {
    if (!deal_editor_) return;
    // The guide ends while its editor is still in place: the finger hangs on one of the editor's
    // buttons, and the touch filter must not stay on a button that is gone.
    if (deal_tutorial_running()) end_deal_tutorial(false);
    remove_child(*deal_editor_);
    deal_editor_.reset();
}

void commodities_card::startDealTutorial(std::function<void()> done) {
    // Starting again replaces the running gesture, whose callback is then never called.
    if (deal_tutorial_running()) end_deal_tutorial(false);
    // Without an editor there is nothing to tap, so the callback runs at once and the caller's
    // tutorial is not left waiting.
    if (!deal_editor_) {
        engine::logs().error("commodities card: a guided amount gesture without an open deal editor; nothing to guide");
        if (done) done();
        return;
    }
    auto& more = *deal_editor_->controls().more;
    auto finger = std::make_shared<engine::picture>();
    finger->set_id("finger");
    finger->set_texture(std::string(guide_finger_texture));
    // As a child of the button, the finger is laid out together with it.
    more.add_child(finger);
    deal_guide_.finger = finger;
    deal_guide_.editor = deal_editor_;
    deal_editor_->set_guided(true);
    // The editor's own handler on this button stays connected, so the guided tap also raises the
    // amount by one as usual. The callback may close the editor, which is why it is looked for
    // again before touches are limited to it.
    deal_guide_.tap = more.clicked.connect_scoped([this, done = std::move(done)](engine::button&) {
        end_deal_tutorial(true);
        if (done) done();
        // The tutorial moved on (which lifts its limits): now only the editor can be used.
        if (deal_editor_) limit_touches_to(*deal_editor_);
    });
    update_layout();
    limit_touches_to(more);
}

void commodities_card::end_deal_tutorial(bool limit_to_editor) {
    // The finger and the editor are taken out first, because resetting the guide clears both. The
    // editor is held weakly and may already be gone.
    auto finger = std::move(deal_guide_.finger);
    auto editor = deal_guide_.editor.lock();
    deal_guide_ = {};
    if (finger && finger->parent()) finger->parent()->remove_child(*finger);
    if (editor) editor->set_guided(false);
    // After a completed tap the filter is left for the tap handler to move on to the editor; in
    // the other cases it is lifted here.
    if (!limit_to_editor) engine::views().reset_touch_filter();
}

std::shared_ptr<price_editor> commodities_card::createPriceEditor(std::int64_t price, bool is_offer) {
    return std::make_shared<price_editor>(price, is_offer);
}

// Replaces the open editor and puts the slide back to its start. Null removes the editor without a
// successor.
void commodities_card::setPriceEditor(std::shared_ptr<price_editor> editor) {
    if (price_editor_) remove_child(*price_editor_);
    price_editor_ = std::move(editor);
    price_phase_ = 0;
    if (price_editor_) {
        price_editor_->set_self_anchor({0, 1});
        price_editor_->set_parent_anchor({0, 1});
        add_child(price_editor_);
    }
    // A guide may be waiting for this editor, so it gets its chance as soon as the editor is in
    // place.
    if (guide_) guide_editor();
}

void commodities_card::animatePriceEditor(double t) {
    price_phase_ = std::clamp(t, 0.0, 1.0);
    // The offset shrinks as t grows: for an editor 0.4 high it is 0.3 at t = 0.25 and 0 at t = 1.
    if (price_editor_) price_editor_->set_offset({0, (1 - price_phase_) * price_editor_->preferred_size().y});
}

// A running guide is kept. With no editor open, edit_tutorial_target() points at the player's own
// offer or order button again.
void commodities_card::closePriceEditor() {
    if (!price_editor_) return;
    remove_child(*price_editor_);
    price_editor_.reset();
    price_phase_ = 0;
}

// --- guided own-price edits ---

void commodities_card::startEditOrderTutorial(std::int64_t from, std::int64_t to, std::function<void()> done) {
    start_edit_tutorial(false, from, to, std::move(done));
}

void commodities_card::startEditOfferTutorial(std::int64_t from, std::int64_t to, std::function<void()> done) {
    start_edit_tutorial(true, from, to, std::move(done));
}

void commodities_card::start_edit_tutorial(bool is_offer, std::int64_t from, std::int64_t to, std::function<void()> done) {
    // A guide already running is dropped without calling its callback.
    stopEditTutorial();
    edit_guide g;
    g.is_offer = is_offer;
    g.from = std::max<std::int64_t>(0, from);
    g.to = std::max<std::int64_t>(0, to);
    g.done = std::move(done);
    // The number tells this guide from earlier ones, whose handlers may still be connected to an
    // editor.
    g.serial = ++guide_serial_;
    guide_ = std::move(g);
    // An editor that is already open is taken up at once, and the touch filter is set without
    // waiting for the next frame.
    guide_editor();
    guide_touches();
}

void commodities_card::stopEditTutorial() {
    if (!guide_) return;
    auto& views = engine::views();
    // Lifted only while it is still the one this guide set; a filter put there since by someone
    // else is left alone.
    if (guide_->filter && views.touch_filter() == guide_->filter) views.reset_touch_filter();
    guide_.reset();
}

void commodities_card::guide_editor() {
    // An editor for the other side is not taken up; the player is led to its cancel button
    // instead.
    if (!guide_ || !price_editor_ || price_editor_->is_offer() != guide_->is_offer) return;
    // Each editor is prepared once. A second pass would put its price back to the start and
    // connect another handler.
    if (guide_->editor.lock() == price_editor_) return;
    guide_->editor = price_editor_;
    price_editor_->set_price(guide_->from);
    // The editor keeps this handler and may outlive the card, so the card is held weakly.
    // shared_from_this() requires the card itself to be owned by a shared pointer.
    std::weak_ptr<commodities_card> weak = std::static_pointer_cast<commodities_card>(shared_from_this());
    price_editor_->keep(price_editor_->Finished.connect_scoped([weak, serial = guide_->serial](price_editor& e, int result) {
        auto card = weak.lock();
        // Ignores an editor that finishes after its guide was stopped or replaced by a newer one.
        if (!card || !card->guide_ || card->guide_->serial != serial) return;
        // Confirming a price other than the goal counts like cancelling: the guide goes on, and
        // the next editor starts again at the first price.
        if (result != price_editor::RESULT_OK || e.getPrice() != card->guide_->to) {
            card->guide_->editor.reset();  // waits for the next editor
            return;
        }
        // Taken out before the guide is destroyed and called last, so the callback may start
        // another guide.
        auto done = std::move(card->guide_->done);
        card->stopEditTutorial();
        if (done) done();
    }));
}

// The one control the player should tap next, worked out afresh from the present state. Guiding an
// offer from 10 to 12 leads to the own offer button, then to "more" at 10 and at 11, then to "ok"
// at 12. At 13 it would be "less". Null means that no guide is running.
std::shared_ptr<engine::button> commodities_card::edit_tutorial_target() const {
    if (!guide_) return nullptr;
    if (!price_editor_) return guide_->is_offer ? own_offer_ : own_order_;
    const auto& c = price_editor_->controls();
    if (price_editor_->is_offer() != guide_->is_offer) return c.cancel;
    if (price_editor_->getPrice() < guide_->to) return c.more;
    if (price_editor_->getPrice() > guide_->to) return c.less;
    return c.ok;
}

void commodities_card::guide_touches() {
    auto target = edit_tutorial_target();
    if (!target) return;
    const rect r = target->screen_rect();
    auto& views = engine::views();
    // This runs every frame, so the filter is set only when it differs. A target that moves, such
    // as a button in a sliding editor, is followed this way.
    if (views.touch_filter() != std::optional<rect>(r)) views.set_touch_filter(r.origin, r.size);
    // Remembered so that stopEditTutorial() can recognise the filter as its own.
    guide_->filter = r;
}

vec2 commodities_card::selling_switch_point() const { return sell_switch_->screen_rect().center(); }
vec2 commodities_card::buying_switch_point() const { return buy_switch_->screen_rect().center(); }

void commodities_card::describe(std::string& line) const {
    dump_text::add(line, "commodity " + std::to_string(commodity_id()));
    dump_text::add(line, "offer " + std::to_string(static_cast<std::int64_t>(offer_price_)) + " order " +
                             std::to_string(static_cast<std::int64_t>(order_price_)));
    dump_text::add(line, mode_ == commodities_card_mode::CommoditiesCardMode_Buying ? "buying" : "selling");
    dump_text::add(line, "storage " + std::to_string(usage_) + "/" + std::to_string(capacity_));
    if (animating()) dump_text::add(line, "storage flashing");
    // A target exists only while a guide is running, so the guide can be read here without a check
    // of its own.
    if (auto target = edit_tutorial_target())
        dump_text::add(line, std::string("guided ") + (guide_->is_offer ? "offer" : "order") + " price to " +
                                 std::to_string(guide_->to) + ": tap " + target->id());
    dump_text::add_texture(line, image_);
}

const engine::widget_kind& commodities_card::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"commodities_card", &widget::registered_kind(), &make_kind<commodities_card>,
                                  {member_property<&commodities_card::setItemImage>("item_image")}};
    return kind;
}

// --- pager ---

int commodities_widget::addCommodityTab(engine::widget_ptr page) {
    // Pages are children like any other and are also listed here in tab order. The new one comes
    // last, and the page shown does not change.
    pages_.push_back(page);
    add_child(page);
    invalidate();
    return static_cast<int>(pages_.size()) - 1;
}

engine::widget_ptr commodities_widget::getTabAt(int index) const {
    if (index < 0 || index >= tab_count()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

void commodities_widget::removeTabAt(int index) {
    if (index < 0 || index >= tab_count()) return;
    remove_child(*pages_[static_cast<std::size_t>(index)]);
    pages_.erase(pages_.begin() + index);
    // Keeps the number inside the list: removing the last of three pages while it is shown moves
    // from 2 to 1, and an emptied pager goes to 0. No TabChanged is sent from here.
    if (current_ >= tab_count()) current_ = std::max(0, tab_count() - 1);
    invalidate();
}

void commodities_widget::selectTabAt(int index) {
    // Choosing the page already shown, or one that does not exist, is ignored without a
    // notification.
    if (index < 0 || index >= tab_count() || index == current_) return;
    current_ = index;
    invalidate();
    TabChanged.notify(current_);
}

void commodities_widget::unlockPageMove() {
    // Locks are counted, so the pages move again only after as many unlocks. One unlock too many
    // must not take the count below zero, or it would cancel a later lock.
    if (page_locks_ > 0) --page_locks_;
}

double commodities_widget::page_height() const { return std::max(0.0, geometry().size.y - strip_height); }

void commodities_widget::touch_ended(vec2 point, bool /*inside*/) {
    double dx = point.x - touch_start_.x;
    // A movement under 0.1 sideways is not a swipe. Only the horizontal way counts, and it does
    // not matter whether the touch ended inside the widget.
    if (std::abs(dx) < 0.1 || page_move_locked()) return;
    // A swipe to the left goes to the next page and one to the right goes back. At the ends there
    // is no wrapping round and no sound.
    int next = current_ + (dx < 0 ? 1 : -1);
    if (next < 0 || next >= tab_count()) return;
    if (!swipe_sound_.empty()) engine::widget_toolkit().play_sound(swipe_sound_);
    selectTabAt(next);
}

// Takes only touches at or below the top of the page shown, or of the strip when that is higher,
// so the empty space above a short page stays open to what lies behind.
bool commodities_widget::hit_inside(vec2 p) const {
    rect r = screen_rect();
    // The strip's height is in the widget's own units while the rectangle is on screen, so it is
    // scaled. A widget without height uses 1 and avoids dividing by zero.
    double scale = geometry().size.y > 0 ? r.size.y / geometry().size.y : 1;
    double top = r.origin.y + r.size.y - strip_height * scale;  // the strip, at the bottom
    if (current_ >= 0 && current_ < tab_count()) top = std::min(top, pages_[static_cast<std::size_t>(current_)]->screen_rect().origin.y);
    return p.y >= top;
}

void commodities_widget::arrange_children(const rect& content) {
    double page_h = std::max(0.0, content.size.y - strip_height);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto& p = pages_[i];
        vec2 s = p->preferred_size();
        // A page is as high as it prefers, up to the room above the strip, and rests on the strip:
        // in a room of 0.8, a page of 0.5 begins 0.3 down.
        double h = std::min(s.y, page_h);
        // Pages off screen stand beside the one shown, a page width apart.
        double x = content.origin.x + (static_cast<double>(i) - current_) * content.size.x;
        place_child(*p, rect{{x, content.origin.y + page_h - h}, {content.size.x, h}});
    }
    // Children that are not pages get the whole area, the strip included.
    for (const auto& c : children())
        if (std::find(pages_.begin(), pages_.end(), c) == pages_.end()) place_child(*c, content);
}

void commodities_widget::describe(std::string& line) const {
    // Pages are counted from 1 here, while the tab functions count from 0.
    dump_text::add(line, "page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_.size()));
    if (page_move_locked()) dump_text::add(line, "page move locked");
    dump_text::add_texture(line, tab_texture_);
}

const engine::widget_kind& commodities_widget::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"commodities_widget", &widget::registered_kind(), &make_kind<commodities_widget>,
                                  {member_property<&commodities_widget::set_swipe_sound>("swipe_sound"),
                                   member_property<&commodities_widget::set_tab_texture>("tab_texture")}};
    return kind;
}

}  // namespace velmora2::native
