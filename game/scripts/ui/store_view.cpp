#include "game/scripts/ui/store_view.hpp"

#include <algorithm>
#include <utility>

#include "engine/adverts/offer_wall.hpp"
#include "engine/adverts/video_adverts.hpp"
#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/store/purchase_service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/avatar_updated.hpp"
#include "game/scripts/ui/boost_duplicates.hpp"
#include "game/scripts/ui/choose_avatar.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/enter_name_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/modal/notice_window.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/store_gold_item_controller.hpp"
#include "game/scripts/ui/store_offer_item_controller.hpp"
#include "game/scripts/ui/store_premium_item_controller.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/db/offers.hpp"
#include "native/network/network.hpp"
#include "native/network/store_requests.hpp"

namespace ui {

namespace {

namespace items = widgets::store_inapp_item;

constexpr std::string_view background_texture = "ui/solid_background:filtered";
constexpr std::string_view scroll_texture = "ui/scroll:filtered";
constexpr std::string_view error_sound = "ui/UI_Error.wav";
constexpr std::string_view video_guy_picture = "ui/characters/ch_runner_modal_3:filtered";
constexpr std::string_view offer_wall_guy_picture = "ui/characters/ch_accountant_modal_4:filtered";
constexpr std::string_view cash_boost_bonus = "CashBoostBonus";
constexpr std::string_view respect_boost_bonus = "RespectBoostBonus";
constexpr std::string_view protection_bonus = "PoliceProtectionBonus";

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// --- the module's state, for the run ---

struct module_state {
    bool offers_wired = false;
    std::shared_ptr<event_view> updating_view;
    engine::purchase_service::listener_id purchase_listener = 0;
    engine::video_advert_service::listener_id video_listener = 0;
    // Looked up once, when the module loads.
    std::string video_description, offer_wall_description;

    // The listeners go with the game's records, so that the game of a next start registers its
    // own in their place.
    ~module_state() {
        if (purchase_listener) engine::store().remove_listener(purchase_listener);
        if (video_listener) engine::video_adverts().remove_listener(video_listener);
    }
};
module_state& module() { return velmora2::process_record<module_state>(); }

void close_updating_view() {
    auto view = std::exchange(module().updating_view, nullptr);
    if (!view) return;
    core::view_controller().close_modal_view(*view);
    if (view->valid()) view->finalize();
}

void load_step() {
    auto& m = module();
    m.video_description = text("IAPP_OFFER_WATCH_VIDEO");
    m.offer_wall_description = text("IAPP_OFFER_COMPLETE_OFFER_CONDITIONS");
    engine::purchase_listener l;
    l.purchase_state_updated = [](const std::string&, engine::purchase_state, const std::optional<std::string>&) {
        close_updating_view();
    };
    m.purchase_listener = engine::store().add_listener(std::move(l));
}

// --- the offers ---

void show_video_unavailable() {
    notice_window::show(text("IAPP_OFFER_VIDEO_UNAVAILABLE"), text("KEY_NOTICE_WINDOW_TITLE"), std::string(video_guy_picture),
                        text("IAPP_OFFER_VIDEO_GUY"));
}

void show_offer_wall_unavailable() {
    notice_window::show(text("IAPP_OFFER_SPECIAL_UNAVAILABLE"), text("KEY_NOTICE_WINDOW_TITLE"),
                        std::string(offer_wall_guy_picture), text("IAPP_OFFER_SPECIAL_GUY"));
}

void play_video() {
    auto& ads = engine::video_adverts();
    if (ads.is_available()) ads.play_rewarded_video();
    else show_video_unavailable();
}

void open_offer_wall() {
    auto& wall = engine::offer_wall();
    if (wall.is_available()) wall.show(bundle().tapjoy.gold_currency_id);
    else show_offer_wall_unavailable();
}

// The offers the store knows, by the id the offers database gives.
struct known_offer {
    std::string_view id;
    std::string_view icon;
    std::string module_state::*description;
    int type;
    bool (*available)();
    void (*tap)();
};
const known_offer known_offers[] = {
    {"VUNGLE", "ui/bank/ill_inapp_free_1", &module_state::video_description, items::PRODUCT_TYPE_VIDEO,
     [] { return engine::video_adverts().is_available(); }, &play_video},
    {"TAP_JOY", "ui/bank/ill_inapp_free_2", &module_state::offer_wall_description, items::PRODUCT_TYPE_SPECIAL,
     [] { return engine::offer_wall().is_available(); }, &open_offer_wall},
};

const known_offer* offer_named(std::string_view id) {
    for (const auto& o : known_offers)
        if (o.id == id) return &o;
    return nullptr;
}

void wire_offer_services() {
    auto& m = module();
    if (m.offers_wired) return;
    m.offers_wired = true;
    engine::video_advert_listener l;
    l.ad_unavailable = [](const std::string& reason) {
        engine::logs().info("store: no video advert (" + engine::log_safe(reason) + ")");
        show_video_unavailable();
        engine::sounds().play(error_sound);
    };
    l.video_viewed = [](bool completed) {
        engine::logs().debug(std::string("store: a video was viewed") + (completed ? " to its end" : ", not to its end"));
        velmora2::native::network::ping();
    };
    m.video_listener = engine::video_adverts().add_listener(std::move(l));
    engine::offer_wall().set_earned_points_callback(std::string(store_view::ad_finished_path), &store_view::ad_finished);
}

// --- taps on the rows (by category) ---

void pack_tapped(const items::gold_pack_record& pack) {
    if (pack.category != items::PRODUCT_CATEGORY_PAID) return;
    close_updating_view();
    auto busy = event_view::create(text("KEY_PLEASE_WAIT"));
    module().updating_view = busy;
    core::view_controller().show_modal_view(busy);
    engine::store().purchase(pack.store_id);
}

void offer_tapped(const items::offer_record& offer) {
    if (offer.category == items::PRODUCT_CATEGORY_OFFER && offer.tap) offer.tap();
}

// --- the premium purchases ---

using feature_ptr = velmora2::PremiumFeaturePtr;
using refresh_routine = std::function<void()>;

// "/api/buyPremiumItem.do" behind the busy overlay. `after` runs once the reply has been taken
// in; `on_failure` when the server refused (the flow closes what it opened), after which the
// refusal goes on to the core's general handling.
void process_buy_premium(const feature_ptr& feature, const std::optional<std::string>& certificate_id,
                         const std::optional<std::string>& param, std::function<void()> after,
                         std::function<void()> on_failure = {}) {
    auto busy = event_view::show();
    auto request = velmora2::native::network::buy_premium_item_request(feature->getId(), feature->getPrice(),
                                                                        certificate_id, param);
    request.on_completed = [busy, after = std::move(after)](const velmora2::xml_node&) {
        event_view::close(busy);
        if (after) after();
    };
    request.on_server_error = [busy, on_failure = std::move(on_failure)](const velmora2::request_error&) {
        event_view::close(busy);
        if (on_failure) on_failure();
        return false;
    };
    velmora2::native::network::push_back(std::move(request));
}

bool level_allows(const feature_ptr& feature) {
    auto player = velmora2::Player_GetInstance();
    return player && feature->getRequiredLevel() <= player->getLevel();
}

// The end of the running boost of the feature's factor, when it runs on.
std::optional<double> running_boost_end(std::string_view bonus_type, const feature_ptr& feature) {
    auto player = velmora2::Player_GetInstance();
    if (!player) return std::nullopt;
    auto bonus = player->getBonus(bonus_type);
    const auto* boost = dynamic_cast<const velmora2::ModifierBonus*>(bonus.get());
    if (!boost) return std::nullopt;
    auto name = boost->getModifierNameByValue(feature->getModifier());
    if (!name) return std::nullopt;
    auto end = boost->getModifierEndTime(*name);
    if (!end || *end <= velmora2::server_time()) return std::nullopt;
    return end;
}

std::optional<double> running_protection_end() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return std::nullopt;
    auto bonus = player->getBonus(protection_bonus);
    const auto* protection = dynamic_cast<const velmora2::PoliceProtectionBonus*>(bonus.get());
    if (!protection || protection->getEndTime() <= velmora2::server_time()) return std::nullopt;
    return protection->getEndTime();
}

// A bonus bought while one of its kind runs asks first, with the notice `Notice`.
template <class Notice>
void buy_bonus(std::optional<double> running_end, const feature_ptr& feature, const std::optional<std::string>& certificate_id,
               const refresh_routine& refresh) {
    auto buy = [feature, certificate_id, refresh] { process_buy_premium(feature, certificate_id, std::nullopt, refresh); };
    if (!running_end) {
        buy();
        return;
    }
    Notice::show(*running_end, feature->getDuration(), [buy](std::optional<boost_duplicate_result> result) {
        if (result == boost_duplicate_result::RESULT_BUY) buy();
    });
}

void cash_boost_flow(const feature_ptr& f, const std::optional<std::string>& cert, const refresh_routine& refresh) {
    buy_bonus<cash_boost_duplicate>(running_boost_end(cash_boost_bonus, f), f, cert, refresh);
}

void respect_boost_flow(const feature_ptr& f, const std::optional<std::string>& cert, const refresh_routine& refresh) {
    buy_bonus<rp_boost_duplicate>(running_boost_end(respect_boost_bonus, f), f, cert, refresh);
}

void protection_flow(const feature_ptr& f, const std::optional<std::string>& cert, const refresh_routine& refresh) {
    buy_bonus<bust_protection_duplicate>(running_protection_end(), f, cert, refresh);
}

void change_id_flow(const feature_ptr& f, const std::optional<std::string>& cert, const refresh_routine& refresh) {
    auto player = velmora2::Player_GetInstance();
    enter_name_view::show(player->getNickname(), [f, cert, refresh](enter_name_view& dialog) {
        auto busy = event_view::show();
        std::weak_ptr<enter_name_view> weak = std::static_pointer_cast<enter_name_view>(dialog.shared_from_this());
        process_buy_premium(
            f, cert, dialog.name,
            [busy, weak, refresh] {
                event_view::close(busy);
                if (auto d = weak.lock(); d && d->valid()) d->set_completed();
                refresh();
            },
            [busy] { event_view::close(busy); });
    });
}

void change_avatar_flow(const feature_ptr& f, const std::optional<std::string>& cert, const refresh_routine& refresh) {
    choose_avatar::show([f, cert, refresh](const std::string& generated_id) {
        auto busy = event_view::show();
        process_buy_premium(
            f, cert, generated_id,
            [busy, refresh] {
                event_view::close(busy);
                avatar_updated::show();
                refresh();
            },
            [busy] { event_view::close(busy); });
    });
}

struct premium_flow {
    std::string_view class_name;
    void (*run)(const feature_ptr&, const std::optional<std::string>&, const refresh_routine&);
};
const premium_flow premiums_request_handlers[] = {
    {velmora2::premium::cash_boost_class, &cash_boost_flow},
    {velmora2::premium::respect_boost_class, &respect_boost_flow},
    {velmora2::premium::police_protection_class, &protection_flow},
    {velmora2::premium::change_id_class, &change_id_flow},
    {velmora2::premium::change_avatar_class, &change_avatar_flow},
};

// --- building ---

std::shared_ptr<engine::text_button> tab_button(std::string_view id, std::string_view key) {
    auto b = std::make_shared<engine::text_button>();
    b->set_id(std::string(id));
    b->set_text_style(text_styles().get("button_regular").build());
    b->set_text(text(key));
    b->set_texture(std::string(store_view::idle_tab_texture));
    return b;
}

}  // namespace

constexpr util::module_definition store_view_module{"ui/store_view", &load_step};

std::shared_ptr<event_view> store_view::updating_view() { return module().updating_view; }

void store_view::ad_finished() { velmora2::native::network::ping(); }

std::shared_ptr<store_view> store_view::create(std::function<void()> restore_callback, std::optional<mode_type> mode) {
    auto m = mode.value_or(MODE_INAPPS);
    record_opened(std::string(kind_name) + (m == MODE_INAPPS ? " gold_packs" : " premium_items"));
    return core::view::builder<store_view>().build(std::move(restore_callback), m);
}

engine::widget_ptr store_view::build_ui(std::function<void()> restore_callback, std::optional<mode_type> start_mode) {
    util::require(store_view_module);
    wire_offer_services();
    restore_state = std::move(restore_callback);
    const auto& cfg = config();

    auto root = std::make_shared<engine::widget>();
    root->set_origin(0, 0);
    root->set_size(1, 1);

    const double top = status_panel_height();
    ui.background = std::make_shared<engine::picture>();
    ui.background->set_id("store");
    ui.background->set_texture(std::string(background_texture));
    ui.background->set_mode(engine::picture_mode::stretch);
    ui.background->set_color(engine::color_rgba(35, 39, 45, 255));
    ui.background->set_origin(0, top);
    ui.background->set_size(1, 1 - top);
    root->add_child(ui.background);

    auto column = std::make_shared<engine::vertical_layout>();
    auto tabs = std::make_shared<engine::widget>();
    tabs->set_margins({cfg.hspacing, cfg.hspacing, cfg.vspacing, cfg.vspacing});
    tabs->set_vsize_policy(engine::size_policy::minimum);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    ui.btn_gold = tab_button("btn_gold", "KEY_BANK_INAPPS_TAB_TITLE");
    ui.btn_premium = tab_button("btn_premium", "KEY_BANK_PREMIUMS_TAB_TITLE");
    row->add_widget(ui.btn_gold);
    row->add_widget(ui.btn_premium);
    tabs->set_layout(row);
    column->add_widget(tabs);

    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("scroll");
    ui.scroll->set_scroll_bar_texture(std::string(scroll_texture));
    ui.scroll->set_margins({0, 0, 0, 0});
    column->add_widget(ui.scroll);
    ui.background->set_layout(column);

    std::weak_ptr<store_view> weak = std::static_pointer_cast<store_view>(shared_from_this());
    keep(ui.btn_gold->clicked.connect_scoped(
        util::bind_weak(weak, [](store_view& self, engine::button&) { self.set_mode(MODE_INAPPS); })));
    keep(ui.btn_premium->clicked.connect_scoped(
        util::bind_weak(weak, [](store_view& self, engine::button&) { self.set_mode(MODE_PREMIUMS); })));

    set_mode(start_mode.value_or(MODE_INAPPS));
    return root;
}

void store_view::set_mode(mode_type m) {
    if (mode == m) return;
    while (!ui.scroll->children().empty()) ui.scroll->remove_child(*ui.scroll->children().back());
    mode = m;
    ui.scroll->set_layout(nullptr);
    auto list = std::make_shared<engine::vertical_layout>();
    ui.scroll->set_layout(list);
    ui.scroll->scroll_to_top();
    products.clear();
    if (m == MODE_INAPPS) {
        ui.btn_gold->set_texture(std::string(gold_tab_texture));
        ui.btn_premium->set_texture(std::string(idle_tab_texture));
        build_gold_vault(*list);
    } else {
        ui.btn_gold->set_texture(std::string(idle_tab_texture));
        ui.btn_premium->set_texture(std::string(gold_tab_texture));
        build_pro_tools(*list);
    }
}

namespace {

std::shared_ptr<engine::widget> spacer() {
    auto s = std::make_shared<engine::widget>();
    s->set_height(0.05 * config().vspacing);
    s->set_vsize_policy(engine::size_policy::fixed);
    return s;
}

std::shared_ptr<engine::widget> filler() {
    auto f = std::make_shared<engine::widget>();
    f->set_vsize_policy(engine::size_policy::expanding);
    return f;
}

}  // namespace

void store_view::build_gold_vault(engine::vertical_layout& list) {
    const auto& packs = velmora2::databases::in_app_purchases();
    for (std::size_t i = 1; i <= packs.count(); ++i) {
        const auto* p = packs.get(i);
        items::gold_pack_record r;
        r.store_id = p->id;
        r.icon_uri = p->icon_uri;
        r.description = p->description;
        r.value = p->gold;
        r.tags = p->tags;
        r.label = p->label;
        r.gratis = p->gratis;
        r.lifetime = p->lifetime;
        r.price_string = p->price_string;
        r.category = items::PRODUCT_CATEGORY_PAID;
        auto row = store_gold_item_controller::create(std::move(r), &pack_tapped);
        row->root()->set_id("pack:" + p->id);
        products.push_back(std::move(row));
    }
    const auto& offers = velmora2::OffersDatabase();
    for (int i = 0; i < offers.count(); ++i) {
        const auto* known = offer_named(offers.getOffer(i));
        if (!known) continue;
        items::offer_record r;
        r.icon_uri = std::string(known->icon);
        r.description = module().*(known->description);
        r.type = known->type;
        r.available = known->available;
        r.tap = known->tap;
        r.category = items::PRODUCT_CATEGORY_OFFER;
        auto row = store_offer_item_controller::create(std::move(r), &offer_tapped);
        row->root()->set_id("offer:" + std::string(known->id));
        products.push_back(std::move(row));
    }
    list.add_widget(spacer());
    double tallest = 0;
    for (const auto& row : products) tallest = std::max(tallest, row->root()->preferred_size().y);
    for (const auto& row : products) {
        row->root()->set_height(tallest);
        row->root()->set_vsize_policy(engine::size_policy::fixed);
        list.add_widget(row->root());
    }
    list.set_spacing(config().hspacing);
    list.add_widget(filler());
}

void store_view::build_pro_tools(engine::vertical_layout& list) {
    std::weak_ptr<store_view> weak = std::static_pointer_cast<store_view>(shared_from_this());
    auto on_buy = [weak](const velmora2::PremiumFeaturePtr& feature, std::optional<std::string> certificate_id) {
        if (auto self = weak.lock(); self && self->valid()) self->premium_tapped(feature, std::move(certificate_id));
    };
    for (const auto& f : velmora2::premium::FeaturesDatabase().getFeatures()) {
        auto row = store_premium_item_controller::create(f, on_buy);
        row->root()->set_id("premium:" + f->getId());
        products.push_back(std::move(row));
    }
    list.add_widget(spacer());
    std::vector<velmora2::store_certificate> certificates;
    if (auto player = velmora2::Player_GetInstance()) certificates = player->getStoreCertificates();
    for (const auto& row : products) {
        row->on_certificates_updated(certificates);
        list.add_widget(row->root());
    }
    list.set_spacing(config().hspacing);
    list.add_widget(filler());
}

void store_view::refresh_certificates() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    const auto certificates = player->getStoreCertificates();
    for (const auto& row : products) row->on_certificates_updated(certificates);
}

void store_view::premium_tapped(const velmora2::PremiumFeaturePtr& feature, std::optional<std::string> certificate_id) {
    if (!feature) return;
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    if (!certificate_id && feature->getPrice() > player->getGold()) {
        not_enough_gold::show(static_cast<double>(feature->getPrice() - player->getGold()));
        return;
    }
    const auto& name = feature->getClass().getScopedName();
    const auto* flow = std::find_if(std::begin(premiums_request_handlers), std::end(premiums_request_handlers),
                                    [&](const premium_flow& f) { return f.class_name == name; });
    if (flow == std::end(premiums_request_handlers)) return;
    if (!level_allows(feature)) return;
    std::weak_ptr<store_view> weak = std::static_pointer_cast<store_view>(shared_from_this());
    refresh_routine refresh = [weak] {
        if (auto self = weak.lock(); self && self->valid()) self->refresh_certificates();
    };
    flow->run(feature, certificate_id, refresh);
}

void store_view::update(double dt) {
    for (const auto& row : products) row->update(dt);
}

std::string store_view::title() const { return text("IAPP_STORE_TITLE"); }

void store_view::on_destroy() {
    auto callback = std::exchange(restore_state, nullptr);
    // A store dropped by the full reset (the player already gone) restores nothing, so no
    // screen reopens over a game that is ending.
    if (callback && velmora2::Player_IsCreated()) callback();
}

}  // namespace ui
