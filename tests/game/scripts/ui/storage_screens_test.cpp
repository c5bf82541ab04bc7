// The heat modal, the vault with its refill offers, the vault-full notice and warning, and the
// storage-full rent modal: what they show from the native player, each way out, the flows
// behind them with and without enough gold, and the full reset's outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/heat_modal.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/rent_modal.hpp"
#include "game/scripts/ui/storage_alert_view.hpp"
#include "game/scripts/ui/vault.hpp"
#include "game/scripts/ui/vault_full.hpp"
#include "game/scripts/ui/vault_warning.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/prices.hpp"
#include "native/network/fill_wallet.hpp"
#include "native/network/reset_heat.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace proto = velmora2::native::protocol;

// Cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct player_setup {
    // With these defaults the vault has room for 1500 more, which keeps all three refill offers
    // distinct: 1500, 1000 and 500.
    std::int64_t money = 500;
    std::int64_t max_money = 2000;
    std::int64_t gold = 10;
    double heat = 0;  // points of 100, cooling 1 point a second
    std::optional<std::pair<double, double>> protection;  // start, end (offsets from now)
    std::vector<std::pair<double, std::pair<double, double>>> cash_boosts;  // value, start, end
    // Left empty, the reply carries no storages element at all, rather than an empty one.
    std::vector<velmora2::storage_record> storages;
};

// Gold per point of heat: 20 points cost 5.
constexpr double heat_price_per_point = 0.25;

xml_node leaf(std::string_view n, util::value v) { return xml_node::leaf(std::string(n), std::move(v)); }
xml_node el(std::string_view n, std::vector<xml_node> c) { return xml_node::element(std::string(n), std::move(c)); }

// Builds the login answer for a setup: it takes the session's standard reply and edits the player
// node in it. Everything time-based is written as start_time plus the offset, so a case can move
// the clock by small round numbers.
std::vector<xml_node> player_reply(const player_setup& s) {
    const double t0 = velmora_test::native_session::start_time;
    auto reply = velmora_test::native_session::login_reply("p1", "Rook", 1, 0, s.money, s.gold);
    // The player is the reply's last node. The reference stays good because only the player's
    // children grow below, not the reply itself.
    auto& player = reply.back();
    // login_reply takes no maximum, so the leaf it already holds is replaced in place; adding a
    // second one would leave two values of the same name.
    for (auto& c : player.children)
        if (c.name == proto::max_money) c = leaf(proto::max_money, s.max_money);
    player.children.push_back(el(proto::skills, {el(proto::skill, {leaf(proto::id, 3), leaf(proto::skill_level, 1)})}));
    std::vector<xml_node> bonuses;
    if (s.protection)
        bonuses.push_back(el(proto::bonus, {leaf(proto::bonus_type, "PoliceProtectionBonus"),
                                            leaf(proto::start_time, t0 + s.protection->first),
                                            leaf(proto::end_time, t0 + s.protection->second)}));
    // Cash boosts travel as modifiers of a single bonus. That bonus has 0 for its own start and
    // end, as the times that matter sit on each modifier, which lets boosts with different spans
    // share one bonus.
    if (!s.cash_boosts.empty()) {
        std::vector<xml_node> mods;
        for (const auto& [value, span] : s.cash_boosts)
            mods.push_back(el(proto::modifier, {leaf(proto::modifier_name, "cash"), leaf(proto::modifier_value, value),
                                                leaf(proto::start_time, t0 + span.first),
                                                leaf(proto::end_time, t0 + span.second)}));
        bonuses.push_back(el(proto::bonus, {leaf(proto::bonus_type, "CashBoostBonus"), leaf(proto::start_time, 0),
                                            leaf(proto::end_time, 0), el(proto::modifiers, std::move(mods))}));
    }
    // Sent even when it holds nothing, unlike the storages below.
    player.children.push_back(el(proto::bonuses, std::move(bonuses)));
    if (!s.storages.empty()) {
        std::vector<xml_node> storages;
        for (const auto& r : s.storages)
            storages.push_back(el("storage", {leaf(proto::courier_commodity_id, r.commodity_id),
                                              leaf(proto::storage_usage, r.usage),
                                              leaf(proto::storage_capacity, r.capacity)}));
        player.children.push_back(el(proto::storages, std::move(storages)));
    }
    // The heat is dated start_time and cools from there at 1 point a second out of 100, so heat 40
    // reads as 38 two seconds later. Cases that move the clock have to allow for this.
    player.children.push_back(el(proto::police_exposure,
                                 {leaf(proto::exposure_points, s.heat), leaf(proto::exposure_max_points, 100),
                                  leaf(proto::exposure_cooldown_rate, 1), leaf(proto::exposure_time, t0),
                                  leaf(proto::exposure_price_per_point, heat_price_per_point)}));
    return reply;
}

// The wallet skill's level with the given id, taken from the skills database and not from the
// logged-in player, so a case can open a vault of a level the player does not have.
velmora2::SkillLevelPtr wallet(int id) {
    return velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkill("WALLET")->getLevel(id);
}

// Joins the widgets and views of the dialog fixture with a fake server and a settable clock. Each
// case calls start first, acts on a screen, and calls run_network when it wants the server's
// answer to arrive.
class storage_screens_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        // This override replaces the base's SetUp, so it has to be called by hand.
        dialog_fixture::SetUp();
        start_session();
    }

    // Logs in and then forgets the sounds so far, so that sounds() lists only what the case itself
    // causes. Cases with a table call it once per row to begin each row with a new login.
    void start(const player_setup& s) {
        log_in(player_reply(s));
        engine::sounds().clear_record();
    }

    // Looks the player up on each call, so cases that log in repeatedly hold no stale reference.
    // It dereferences the instance without a check and must not be used once the player is
    // destroyed.
    static velmora2::player& player() { return *velmora2::Player_GetInstance().get(); }

    // Ids of the sounds in the order played since the record was last cleared; comparing the whole
    // list also proves that nothing else was played.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& p : engine::sounds().played()) out.push_back(p.id);
        return out;
    }

    // Gives the topmost modal if it is a T. Null means either that no modal is open or that
    // another kind lies on top, so a null result alone does not prove the screen is empty.
    template <class T>
    static std::shared_ptr<T> top_modal() {
        auto views = modal_views();
        return views.empty() ? nullptr : std::dynamic_pointer_cast<T>(views.back());
    }

    // Runs one frame of the engine. Cases that change the clock or destroy the player call it
    // afterwards, because the open views react during a frame.
    static void frame(double dt = 1.0 / 60) { engine::frames().tick(dt); }
};

// --- heat modal -------------------------------------------------------------------------------

TEST_F(storage_screens_test, the_heat_modal_plays_its_alarm_unless_silent_and_a_tapped_button_counts_as_silent) {
    start({.heat = 30});
    ui::heat_modal::show();
    EXPECT_EQ(sounds(), std::vector<std::string>{"ui/SFX_Busted_Loop.wav"});
    engine::views().back();
    EXPECT_FALSE(has_modal_views());
    // Without this the alarm of the first opening would still be in the record and hide whether
    // the second one was silent.
    engine::sounds().clear_record();
    engine::image_button pane_button;
    auto v = ui::heat_modal::show(pane_button);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(top_modal<ui::heat_modal>(), v);
}

// One heat level: the points, the key of the status word and the string id of the detective's
// speech. Only the lowest level has a speech of its own, 574; the three above share 575.
struct heat_level_case {
    double heat;
    const char* word;
    int speech;
};

TEST_F(storage_screens_test, the_heat_view_shows_word_bar_cooldown_price_and_speech_per_level) {
    const heat_level_case cases[] = {{0, "KEY_STATUS_SAFE", 574},
                                     {30, "KEY_STATUS_SUSPICIOUS", 575},
                                     {60, "KEY_STATUS_ALERT", 575},
                                     {90, "KEY_STATUS_DANGER", 575}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        start({.heat = c.heat});
        auto v = ui::heat_modal::show(true);
        EXPECT_FALSE(v->protection_shown());
        EXPECT_EQ(v->ui.heat_level->text(), text(c.word));
        EXPECT_EQ(v->ui.text_label->text(), velmora2::StringsDatabase().get(c.speech));
        EXPECT_DOUBLE_EQ(v->ui.heat_bar->value(), c.heat / 100);
        // Cooling takes one second per point, so the points double as the seconds left: heat 60
        // shows the duration of 60 seconds.
        EXPECT_EQ(v->ui.cooldown_time->text(), ui::format::duration_string(c.heat));
        // The expected price comes from the same native function the game uses, so this checks
        // that the view shows it, not how it rounds. Heat 30 gives 7.5 before any rounding.
        EXPECT_EQ(v->ui.payoff->price(), std::to_string(velmora2::police_reset_price(c.heat, heat_price_per_point)));
        EXPECT_FALSE(v->ui.bottom_panel->hidden());
        engine::views().back();
        EXPECT_EQ(v->result(), ui::heat_modal::RESULT_CANCEL);
    }
}

struct protection_case {
    const char* name;
    double start, end;  // offsets from the opening time
    bool protection_view;
};

// The two edge rows are the point here: a protection whose start or end equals the present moment
// does not count, so both comparisons must be strict.
TEST_F(storage_screens_test, protection_counts_only_strictly_between_its_start_and_end) {
    const protection_case cases[] = {{"running", -10, 10, true},
                                     {"starts_now", 0, 10, false},
                                     {"ends_now", -10, 0, false},
                                     {"not_yet", 5, 10, false},
                                     {"over", -20, -10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({.heat = 40, .protection = std::pair{c.start, c.end}});
        // Pins the present to start_time exactly; the edge rows mean nothing if the clock is off
        // by even a fraction.
        velmora2::native::clock().set(start_time);
        auto v = ui::heat_modal::show(true);
        EXPECT_EQ(v->protection_shown(), c.protection_view);
        // The two halves of the screen exclude each other: the bottom panel belongs to the heat
        // view, the container to the protection view.
        EXPECT_EQ(v->ui.bottom_panel->hidden(), c.protection_view);
        EXPECT_EQ(v->ui.container->hidden(), !c.protection_view);
        if (c.protection_view) {
            EXPECT_EQ(v->ui.text_label->text(), text("KEY_HEAT_PROTECTION_ACTIVE"));
        }
        engine::views().back();
    }
}

TEST_F(storage_screens_test, a_running_protection_counts_down_and_switches_to_the_heat_view_at_its_end) {
    start({.heat = 40, .protection = std::pair{-10.0, 2.0}});
    auto v = ui::heat_modal::show(true);
    ASSERT_TRUE(v->protection_shown());
    // The reference is used again after the protection has ended, so the row has to stay in the
    // attributes map and merely be hidden.
    auto& row = v->ui.attributes.at("bust_protection");
    EXPECT_EQ(row.name_label->text(), text("KEY_BUST_PROTECTION"));
    EXPECT_EQ(row.time_label->text(), ui::format::duration_string(2));
    velmora2::native::clock().set(start_time + 1);
    frame();
    EXPECT_TRUE(v->protection_shown());
    EXPECT_EQ(row.time_label->text(), ui::format::duration_string(1));
    // Exactly the end time: the protection runs from -10 to 2, and at 2 it is over. The heat is
    // still 38 by then, which is why the speech becomes 575 and not 574.
    velmora2::native::clock().set(start_time + 2);
    frame();
    EXPECT_FALSE(v->protection_shown());
    EXPECT_TRUE(row.holder->hidden());
    EXPECT_FALSE(v->ui.bottom_panel->hidden());
    EXPECT_EQ(v->ui.text_label->text(), velmora2::StringsDatabase().get(575));
}

// Both lights centred on the detective's side edges at half his height.
void expect_lights_beside_the_detective(const ui::heat_modal& v) {
    const auto& c = *v.ui.dialog.character;
    const engine::vec2 co = c.requested_origin();
    const engine::vec2 cs{c.requested_width().value_or(0), c.requested_height().value_or(0)};
    // Stops the helper if the detective has no width. With width 0 both side edges fall together
    // and the checks below could no longer tell left from right. The assertion leaves only this
    // function, not the calling case.
    ASSERT_GT(cs.x, 0);
    // The middle of a picture from its requested frame: origin plus half the size. A light 80 wide
    // at x 60 has its centre at 100.
    const auto centre = [](const engine::picture& p) {
        return engine::vec2{p.requested_origin().x + p.requested_width().value_or(0) / 2,
                            p.requested_origin().y + p.requested_height().value_or(0) / 2};
    };
    EXPECT_DOUBLE_EQ(centre(*v.ui.lights.left).x, co.x);
    EXPECT_DOUBLE_EQ(centre(*v.ui.lights.right).x, co.x + cs.x);
    EXPECT_DOUBLE_EQ(centre(*v.ui.lights.left).y, co.y + cs.y / 2);
    EXPECT_DOUBLE_EQ(centre(*v.ui.lights.right).y, co.y + cs.y / 2);
}

TEST_F(storage_screens_test, the_heat_modal_lights_stand_behind_and_beside_the_detective_and_follow_him) {
    start({.heat = 40, .protection = std::pair{-10.0, 2.0}});
    auto v = ui::heat_modal::show(true);
    ASSERT_TRUE(v->protection_shown());
    // Both lights are children of the backdrop, so they lie behind the detective as soon as the
    // backdrop itself does; that order is checked next.
    for (const auto& light : {v->ui.lights.left, v->ui.lights.right}) {
        EXPECT_EQ(light->texture(), "ui/backlight_modal_large:filtered");
        EXPECT_EQ(light->parent(), v->ui.dialog.backdrop.get());
    }
    // The backdrop is drawn before the detective.
    const auto& drawn = v->ui.dialog.root->children();
    const auto at = [&](const engine::widget& w) {
        return std::find_if(drawn.begin(), drawn.end(), [&](const engine::widget_ptr& c) { return c.get() == &w; });
    };
    // The backdrop must be among the root's children, or comparing its position would say nothing
    // about drawing order.
    ASSERT_NE(at(*v->ui.dialog.backdrop), drawn.end());
    EXPECT_LT(at(*v->ui.dialog.backdrop), at(*v->ui.dialog.character));
    expect_lights_beside_the_detective(*v);
    // The heat view's taller frame moves the detective; the lights go with him.
    const double protection_top = v->ui.dialog.character->requested_origin().y;
    velmora2::native::clock().set(start_time + 2);
    frame();
    ASSERT_FALSE(v->protection_shown());
    // Makes sure the detective really moved. If he had stayed, the second look at the lights would
    // pass even when they did not follow.
    EXPECT_NE(v->ui.dialog.character->requested_origin().y, protection_top);
    expect_lights_beside_the_detective(*v);
}

// Colours of the two lights during one sweep, without regard to how bright each is at the moment.
struct light_sweep {
    engine::color left, right;
};

TEST_F(storage_screens_test, the_heat_modal_lights_blink_red_and_blue_in_four_sweeps_of_half_a_second) {
    const auto R = ui::police_lights::red, B = ui::police_lights::blue;
    // From row to row just one light changes colour, also when the fourth row wraps round to the
    // first.
    const light_sweep table[] = {{R, R}, {B, R}, {B, B}, {R, B}};
    EXPECT_EQ(R, (engine::color{255 / 255.0, 11 / 255.0, 11 / 255.0, 1}));
    EXPECT_EQ(B, (engine::color{11 / 255.0, 93 / 255.0, 255 / 255.0, 1}));
    start({.heat = 30});
    auto v = ui::heat_modal::show(true);
    // Sets alpha to 1 on a copy, so colours can be compared while the lights fade in and out
    // through their alpha.
    auto rgb = [](engine::color c) {
        c.a = 1;
        return c;
    };
    EXPECT_EQ(rgb(v->ui.lights.left->tint()), R);
    EXPECT_EQ(v->ui.lights.left->tint().a, 1.0);
    EXPECT_EQ(v->ui.lights.right->tint().a, 0.0);
    int last_sweep = 0;
    // At 1/64 s a frame, half a second is 32 frames, and a sweep takes one frame more: 33. Eight
    // sweeps, two rounds of the table, are therefore 264 frames. The step is a power of two, so
    // the sums are exact and no sweep ends a frame early or late through rounding.
    for (int i = 0; i < 33 * 8; ++i) {
        // Read before the frame runs, because the frame that completes a sweep still shows that
        // sweep's colours while the counter may already have moved on.
        const int sweep = v->lights().animation(ui::heat_modal::lights_key)->iteration;
        frame(1.0 / 64);
        // Iterations count from 1 while the table counts from 0: sweeps 1 and 5 both use the first
        // row.
        const auto& want = table[(sweep - 1) % 4];
        EXPECT_EQ(rgb(v->ui.lights.left->tint()), rgb(want.left)) << "sweep " << sweep;
        EXPECT_EQ(rgb(v->ui.lights.right->tint()), rgb(want.right)) << "sweep " << sweep;
        // One light fades in just as the other fades out. The tiny tolerance is for floating-point
        // sums.
        EXPECT_NEAR(v->ui.lights.left->tint().a + v->ui.lights.right->tint().a, 1.0, 1e-12);
        last_sweep = sweep;
    }
    EXPECT_EQ(last_sweep, 8) << "one sweep lasts 0.5 s and a frame";
}

TEST_F(storage_screens_test, drop_heat_at_price_0_only_clicks) {
    start({.heat = 0});
    auto v = ui::heat_modal::show(true);
    ASSERT_TRUE(tap(*v->ui.payoff));
    EXPECT_EQ(sounds(), std::vector<std::string>{"ui/UI_Click_05.wav"});
    EXPECT_TRUE(server->requests().size() == 1);  // the login alone
    EXPECT_TRUE(v->valid());
}

TEST_F(storage_screens_test, drop_heat_with_enough_gold_pays_at_once_and_the_screen_stays_with_text_576) {
    start({.gold = 10, .heat = 20});  // price 5
    auto v = ui::heat_modal::show(true);
    // The answer is queued before the tap, so it is ready when run_network delivers it.
    server->reply(std::string(proto::reset_heat_path), {});
    ASSERT_TRUE(tap(*v->ui.payoff));
    EXPECT_EQ(sounds(), std::vector<std::string>{"ui/SFX_Heat_Drop.wav"});
    // Checked before the network has run: the 5 gold (20 points at 0.25) and the heat are taken
    // from the local player at once, without waiting for the server.
    EXPECT_EQ(player().getGold(), 5);
    EXPECT_DOUBLE_EQ(player().getPoliceExposure()->getHeatValue(start_time), 0);
    EXPECT_TRUE(v->ui.dropped_heat);
    run_network();
    ASSERT_EQ(server->requests().back().wire.path, proto::reset_heat_path);
    EXPECT_EQ(server->requests().back().body.child(proto::price)->integer(), 5);
    EXPECT_TRUE(v->valid());
    EXPECT_EQ(v->ui.text_label->text(), velmora2::StringsDatabase().get(576));
    EXPECT_EQ(v->ui.payoff->price(), "0");
}

TEST_F(storage_screens_test, a_refused_heat_drop_gives_gold_and_heat_back_and_shows_the_sync_error) {
    start({.gold = 10, .heat = 20});
    auto v = ui::heat_modal::show(true);
    // The server refuses because the price changed. As gold and heat were already taken locally,
    // the refusal has to put both back.
    server->error(std::string(proto::reset_heat_path), proto::error_price_changed, "no");
    ASSERT_TRUE(tap(*v->ui.payoff));
    run_network();
    EXPECT_EQ(player().getGold(), 10);
    EXPECT_DOUBLE_EQ(player().getPoliceExposure()->getPoints(start_time), 20);
    auto box = top_modal<ui::information_view>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ui.info_label->text(), text("KEY_NETWORK_STATE_ERROR_SYNC"));
    EXPECT_EQ(sounds().back(), "ui/UI_Error.wav");
    EXPECT_TRUE(callbacks->calls.empty());
    // The drop did not happen: the detective speaks of the heat's level again, not of a payment.
    EXPECT_FALSE(v->ui.dropped_heat);
    // The expected speech is worked out from the heat at the present server time, since the
    // restored heat goes on cooling. Level 1 has speech 574, any higher level 575.
    const int level = velmora2::PoliceExposure::getHeatLevel(player().getPoliceExposure()->getHeatValue(velmora2::server_time()));
    EXPECT_EQ(v->ui.text_label->text(), velmora2::StringsDatabase().get(level == 1 ? 574 : 575));
    EXPECT_NE(v->ui.text_label->text(), velmora2::StringsDatabase().get(576));
    // The text is checked once more after the box has closed and a frame has run, so a later
    // refresh of the view cannot bring the payment speech back unnoticed.
    box->back();
    frame();
    EXPECT_EQ(v->ui.text_label->text(), velmora2::StringsDatabase().get(level == 1 ? 574 : 575));
}

TEST_F(storage_screens_test, drop_heat_without_enough_gold_closes_leads_to_the_gold_prompt_and_comes_back_silently) {
    start({.gold = 2, .heat = 20});  // price 5, 3 missing
    auto v = ui::heat_modal::show(true);
    ASSERT_TRUE(tap(*v->ui.payoff));
    EXPECT_TRUE(v->finalized());
    // Closing for lack of gold is not a cancel, so the modal ends without a result.
    EXPECT_FALSE(v->result().has_value());
    auto prompt = top_modal<ui::not_enough_gold>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_DOUBLE_EQ(prompt->gold_missing, 3);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Cash_Out.wav", "ui/SFX_Notice.wav"}));
    engine::sounds().clear_record();
    engine::views().back();  // decline
    auto again = top_modal<ui::heat_modal>();
    ASSERT_NE(again, nullptr);
    // The case still holds the first modal, so its address cannot be reused; a different pointer
    // proves that a new modal was opened after the prompt was declined.
    EXPECT_NE(again, v);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(player().getGold(), 2);
}

TEST_F(storage_screens_test, the_heat_modal_cancels_itself_once_the_player_is_gone) {
    start({.heat = 20});
    auto v = ui::heat_modal::show(true);
    // Destroying the player leaves the open view with nothing to show. It must notice this in its
    // next frame and close with a cancel instead of reading the missing player.
    velmora2::Player_Destroy();
    frame();
    EXPECT_TRUE(v->finalized());
    EXPECT_EQ(v->result(), ui::heat_modal::RESULT_CANCEL);
    EXPECT_FALSE(has_modal_views());
}

// --- vault --------------------------------------------------------------------------------

struct offers_case {
    const char* name;
    std::int64_t money, capacity;
    double fill;
    std::vector<double> cash;
};

// The offers are the free room, half the capacity and a quarter of it, the last two never above
// the room. With 1200 of 2000 the room is 800: half would be 1000 and is cut to 800, the quarter
// stays at 500.
TEST_F(storage_screens_test, the_vault_offers_the_room_half_and_quarter_capacity_below_at_and_above_it) {
    const offers_case cases[] = {{"below", 500, 2000, 0.25, {1500, 1000, 500}},
                                 {"half_room", 1200, 2000, 0.6, {800, 800, 500}},
                                 {"quarter_room", 1600, 2000, 0.8, {400, 400, 400}},
                                 {"at", 2000, 2000, 1, {0, 0, 0}},
                                 {"above", 2600, 2000, 1, {0, 0, 0}},
                                 {"empty_odd_capacity", 0, 10001, 0, {10001, 5000, 2500}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({.money = c.money, .max_money = c.capacity});
        auto v = ui::vault::show(wallet(1));
        // The bar stops at full: 2600 in a vault of 2000 shows 1, not 1.3.
        EXPECT_DOUBLE_EQ(v->ui.cash_bar->value(), c.fill);
        EXPECT_EQ(v->ui.capacity->text(), ui::format::digit(static_cast<double>(c.capacity)));
        ASSERT_EQ(v->ui.offers.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& o = *v->ui.offers[i];
            EXPECT_EQ(o.cash->text(), "+" + ui::format::digit(c.cash[i]));
            EXPECT_EQ(o.button->price(), std::to_string(velmora2::BalanceSettingsGoldDatabase().get(c.cash[i])));
            // An offer of no cash cannot be bought.
            EXPECT_EQ(o.button->enabled(), c.cash[i] > 0);
        }
        EXPECT_EQ(v->ui.offers[2]->title->text(), engine::messages().lookup("KEY_FILL_VAULT", 25));
        engine::views().back();
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(storage_screens_test, a_disabled_offer_of_no_cash_sends_nothing) {
    start({.money = 2000, .max_money = 2000});
    auto v = ui::vault::show(wallet(1));
    // Whether the tap reaches the disabled button does not matter here, so its result is ignored;
    // what counts is that the vault stays open and only the login was sent.
    tap(*v->ui.offers[0]->button);
    EXPECT_TRUE(v->valid());
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(storage_screens_test, buying_an_offer_with_enough_gold_closes_the_vault_and_sends_fill_wallet_under_the_busy_overlay) {
    start({.money = 500, .max_money = 2000, .gold = 10});
    auto v = ui::vault::show(wallet(1));
    server->reply(std::string(proto::fill_wallet_path), {});
    ASSERT_TRUE(tap(*v->ui.offers[1]->button));  // 1000 cash for 2 gold
    EXPECT_TRUE(v->finalized());
    // One event view, the busy overlay, is up from the tap until the server has answered; after
    // run_network the count is back to 0.
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    const auto& body = server->requests().back().body;
    EXPECT_EQ(server->requests().back().wire.path, proto::fill_wallet_path);
    EXPECT_EQ(body.child(proto::fill_wallet_size)->number(), 500);
    EXPECT_EQ(body.child(proto::fill_cash)->number(), 1000);
    EXPECT_EQ(body.child(proto::fill_gold)->integer(), 2);
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(top_modal<ui::vault>(), nullptr);
}

TEST_F(storage_screens_test, a_refused_refill_shows_the_vault_again) {
    start({.money = 500, .max_money = 2000, .gold = 10});
    // Level 2 here, so that the check on the reopened vault shows it was given the same level.
    auto v = ui::vault::show(wallet(2));
    server->error(std::string(proto::fill_wallet_path), proto::error_price_changed, "no");
    ASSERT_TRUE(tap(*v->ui.offers[0]->button));
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    auto again = top_modal<ui::vault>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->level->getId(), 2);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(storage_screens_test, buying_an_offer_without_enough_gold_leads_to_the_gold_prompt_and_back_to_the_vault) {
    start({.money = 0, .max_money = 2000, .gold = 1});
    auto v = ui::vault::show(wallet(1));
    ASSERT_TRUE(tap(*v->ui.offers[0]->button));  // 2000 cash for 4 gold
    EXPECT_TRUE(v->finalized());
    auto prompt = top_modal<ui::not_enough_gold>();
    ASSERT_NE(prompt, nullptr);
    // The whole room of 2000 costs 4 gold and the player has 1, so 3 are missing. Nothing is sent
    // to the server on this path, neither before the prompt nor after it is declined.
    EXPECT_DOUBLE_EQ(prompt->gold_missing, 3);
    EXPECT_EQ(sounds().front(), "ui/SFX_Cash_Out.wav");
    engine::views().back();
    EXPECT_NE(top_modal<ui::vault>(), nullptr);
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(storage_screens_test, cash_boost_rows_count_down_and_the_box_goes_with_the_last) {
    start({.cash_boosts = {{1.0, {-5, 3}}, {1.0, {-5, 2}}, {0.5, {-5, 1}}, {2.0, {1, 9}}}});
    auto v = ui::vault::show(wallet(1));
    ASSERT_NE(v->ui.boost_box, nullptr);
    // Boosts of equal value share one row, which counts down to the latest end: the two x1 boosts
    // end at 3 and 2, and the row shows 3.
    EXPECT_EQ(v->boosts.size(), 2u);  // x1 shared by two, x0.5; the later x2 is not shown
    EXPECT_EQ(v->ui.boost_rows.at("x1").time_label->text(), ui::format::duration_string(3));
    velmora2::native::clock().set(start_time + 1);
    frame();
    EXPECT_TRUE(v->ui.boost_rows.at("x0.5").widget->hidden());
    EXPECT_FALSE(v->ui.boost_box->hidden());
    // By now the x2 boost, from 1 to 9, has begun, yet the box disappears: only boosts running
    // when the vault was opened get rows.
    velmora2::native::clock().set(start_time + 3);
    frame();
    EXPECT_TRUE(v->ui.boost_box->hidden());
}

// --- vault-full notice and warning -------------------------------------------------------------

TEST_F(storage_screens_test, the_full_notice_and_the_warning_speak_the_accountant_text_of_each_level) {
    start({});
    for (int id = 1; id <= 9; ++id) {
        SCOPED_TRACE(id);
        // Built without being shown, as only the contents matter here. The nine levels use the
        // string ids 585 to 593.
        auto notice = ui::core::view::builder<ui::vault_full>().build(wallet(id), id);
        EXPECT_EQ(notice->ui.dialog.text->text(), velmora2::StringsDatabase().get(584 + id));
        EXPECT_EQ(notice->ui.dialog.character->texture(),
                  "ui/characters/ch_accountant_modal_" + std::to_string(id) + ":filtered");
        EXPECT_EQ(notice->ui.cash_bar->text(), ui::format::digit(wallet(id)->getValue()));
        EXPECT_DOUBLE_EQ(notice->ui.cash_bar->value(), 1);
        auto warning = ui::core::view::builder<ui::vault_warning>().build(wallet(id), 12345.7, 0.0, 124);
        EXPECT_EQ(warning->ui.dialog.text->text(), velmora2::StringsDatabase().get(584 + id));
        // The fraction is dropped, not rounded: 12345.7 reads 12 345, with a space between the
        // thousands.
        EXPECT_EQ(warning->ui.loss_amount->text(), "12 345");
        EXPECT_EQ(warning->ui.ditch_price->text(), "12 345");
        EXPECT_EQ(warning->ui.rent->price(), "124");
    }
    // Guards against missing strings: if the table had no text for the last id, comparing two
    // empty texts would pass.
    EXPECT_EQ(velmora2::StringsDatabase().get(593).empty(), false);
}

TEST_F(storage_screens_test, the_warning_reports_cancel_ditch_after_confirming_and_rent_at_once) {
    start({.gold = 0});
    // Shows the warning without the flow that normally opens it, so each way out can be read from
    // the result of the returned view.
    auto open = [&] {
        auto w = ui::core::view::builder<ui::vault_warning>().build(wallet(1), 1500.0, 0.0, 15);
        install_closing_delegate(w);
        ui::core::view_controller().show_modal_view(w, true);
        return w;
    };
    auto w = open();
    ASSERT_TRUE(tap(*w->ui.ditch));
    auto confirm = top_modal<ui::ditch_confirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->ui.amount->text(), "1500");
    EXPECT_EQ(confirm->ui.loss_icon->texture(), "ui/icons/ico_cash_small:filtered");
    engine::views().back();  // not confirmed
    // Going back closed only the confirmation. The warning beneath must stay open without a
    // result, so that the player can choose again.
    EXPECT_TRUE(w->valid());
    EXPECT_FALSE(w->result().has_value());
    ASSERT_TRUE(tap(*w->ui.ditch));
    ASSERT_TRUE(tap(*top_modal<ui::ditch_confirm>()->ui.prompt.button));
    EXPECT_EQ(w->result(), ui::vault_warning::RESULT_DITCH);
    EXPECT_FALSE(has_modal_views());

    w = open();
    // The player has no gold, yet rent is reported. The warning only passes the choice on; whether
    // it can be paid is for whoever opened it to settle.
    ASSERT_TRUE(tap(*w->ui.rent));  // whatever the gold
    EXPECT_EQ(w->result(), ui::vault_warning::RESULT_RENT);
    w = open();
    engine::views().back();
    EXPECT_EQ(w->result(), ui::vault_warning::RESULT_CANCEL);
    w = open();
    w->finalize();  // its opener at the cash boost's end, or the full reset
    // Closed from outside it has no result, which sets this apart from a cancel by the player.
    EXPECT_FALSE(w->result().has_value());
}

// --- storage full -------------------------------------------------------------------------------

TEST_F(storage_screens_test, the_rent_modal_shows_the_supplier_of_the_commodity_and_the_goods_that_do_not_fit) {
    start({});
    struct sc { int commodity; const char* picture; };
    const sc cases[] = {{1, "ui/characters/ch_supplier_modal_1_2:filtered"},
                        {2, "ui/characters/ch_supplier_modal_1_2:filtered"},
                        {3, "ui/characters/ch_supplier_modal_3:filtered"},
                        {8, "ui/characters/ch_supplier_modal_8:filtered"}};
    // Filled by the row for commodity 1 and compared in the row for commodity 2, so these rows
    // must keep their order. The two share a supplier, both picture and name.
    std::string speaker_of_1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commodity);
        velmora2::courier_record r{.id = 1, .state = velmora2::CourierStatePurchasing, .end_time = 0,
                                   .commodity_id = c.commodity, .items_amount = 42, .money = 0};
        auto courier = std::make_shared<const velmora2::Courier>(r);
        auto m = ui::rent_modal::create(velmora2::CourierPtr(courier), 5);
        EXPECT_EQ(m->ui.dialog.character->texture(), c.picture);
        EXPECT_EQ(m->ui.dialog.text->text(), velmora2::StringsDatabase().get(576 + c.commodity));
        EXPECT_EQ(m->ui.amount->text(), "42");
        EXPECT_EQ(m->ui.ditch->price(), "42");
        EXPECT_EQ(m->ui.rent->price(), "5");
        if (c.commodity == 1) speaker_of_1 = m->ui.dialog.speaker->text();
        if (c.commodity == 2) {
            EXPECT_EQ(m->ui.dialog.speaker->text(), speaker_of_1);
        }
    }
    // Both commodities have the same speaker but must have different speeches; otherwise the text
    // check above could not tell them apart.
    EXPECT_NE(velmora2::StringsDatabase().get(577), velmora2::StringsDatabase().get(578));
}

TEST_F(storage_screens_test, the_rent_modal_reports_rent_cancel_and_ditch_only_after_confirming) {
    start({});
    velmora2::courier_record r{.id = 1, .state = velmora2::CourierStatePurchasing, .end_time = 0,
                               .commodity_id = 3, .items_amount = 7, .money = 0};
    auto courier = velmora2::CourierPtr(std::make_shared<const velmora2::Courier>(r));
    auto open = [&] {
        // The price comes from the player for this courier's load: 7 goods cost 1 gold.
        auto m = ui::rent_modal::create(courier, player().getRentPrice(*courier.get()));
        install_closing_delegate(m);
        ui::core::view_controller().show_modal_view(m, true);
        return m;
    };
    auto m = open();
    EXPECT_EQ(m->ui.rent->price(), "1");
    ASSERT_TRUE(tap(*m->ui.ditch));
    EXPECT_EQ(sounds().back(), "ui/SFX_Notice.wav");
    auto confirm = top_modal<ui::ditch_confirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->ui.amount->text(), "7");
    // Closing the confirmation counts as not confirmed and leaves the rent modal open; only the
    // prompt's own button, used next, leads to the ditch result.
    ASSERT_TRUE(tap(*confirm->ui.prompt.close_button));
    EXPECT_TRUE(m->valid());
    ASSERT_TRUE(tap(*m->ui.ditch));
    ASSERT_TRUE(tap(*top_modal<ui::ditch_confirm>()->ui.prompt.button));
    EXPECT_EQ(m->result(), ui::rent_modal::RESULT_DITCH);

    m = open();
    ASSERT_TRUE(tap(*m->ui.rent));
    EXPECT_EQ(m->result(), ui::rent_modal::RESULT_RENT);
    m = open();
    ASSERT_TRUE(tap(*m->ui.dialog.close_button));
    EXPECT_EQ(m->result(), ui::rent_modal::RESULT_CANCEL);
    m = open();
    engine::views().back();
    EXPECT_EQ(m->result(), ui::rent_modal::RESULT_CANCEL);
    EXPECT_FALSE(has_modal_views());
}

// A courier in the purchasing state that carries the given goods and no money. The id is always 1,
// so use it for one courier at a time.
velmora2::CourierPtr loaded_courier(int commodity, std::int64_t goods) {
    velmora2::courier_record r{.id = 1, .state = velmora2::CourierStatePurchasing, .end_time = 0,
                               .commodity_id = commodity, .items_amount = goods, .money = 0};
    return velmora2::CourierPtr(std::make_shared<const velmora2::Courier>(r));
}

TEST_F(storage_screens_test, the_player_storage_comes_from_the_server_and_an_unknown_one_has_no_room) {
    start({.storages = {{2, 90, 100}, {3, 120, 100}}});
    struct sc { int commodity; std::int64_t usage, capacity, available; };
    // Free room never goes below zero: 120 used of 100 gives 0, not -20. Commodity 5 was not sent
    // by the server and still yields a storage with the id asked for and no room, so callers need
    // no null check.
    const sc cases[] = {{2, 90, 100, 10}, {3, 120, 100, 0}, {5, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commodity);
        auto storage = player().getStorage(c.commodity);
        EXPECT_EQ(storage->getCommodityId(), c.commodity);
        EXPECT_EQ(storage->getUsage(), c.usage);
        EXPECT_EQ(storage->getCapacity(), c.capacity);
        EXPECT_EQ(storage->getAvailable(), c.available);
    }
}

TEST_F(storage_screens_test, the_storage_alert_shows_the_fill_with_the_goods_the_surplus_and_the_rent_price) {
    start({.storages = {{2, 90, 100}, {3, 100, 100}, {4, 120, 100}, {5, 0, 0}}});
    // The line is usage plus goods over capacity, the surplus is the goods minus the free room.
    // With 90 of 100 used, 25 goods give 115/100 and 15 too many. With 120 of 100 used, 5 goods
    // give 125/100 but a surplus of only 5, as the older excess is not counted again.
    struct sc { int commodity; std::int64_t goods; const char* line; const char* surplus; const char* name; };
    const sc cases[] = {{2, 25, "115/100", "15", "Pills"},
                        {3, 7, "107/100", "7", "Coke"},
                        {4, 5, "125/100", "5", "Fake Meds"},  // usage past the capacity counts as full
                        {5, 3, "3/0", "3", "Speed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commodity);
        auto courier = loaded_courier(c.commodity, c.goods);
        auto v = ui::storage_alert_view::create(player().getStorage(c.commodity), courier,
                                                player().getRentPrice(*courier.get()));
        EXPECT_EQ(v->ui.storage_line->text(), c.line);
        EXPECT_EQ(v->ui.ditch_amount->text(), c.surplus);
        EXPECT_EQ(v->ui.amount->text(), std::to_string(c.goods));
        EXPECT_EQ(v->ui.name->text(), c.name);
        EXPECT_EQ(v->ui.item->item_id(), c.commodity);
        EXPECT_EQ(v->ui.rent->price(), std::to_string(velmora2::native::storage_rent_price(c.goods)));
        EXPECT_EQ(v->ui.title->text(), "Storage Full");
        EXPECT_EQ(v->ui.ditch->texture(), "ui/button_universal:filtered");
        EXPECT_EQ(v->ui.rent->texture(), "ui/btn_premium_side:filtered");
        EXPECT_FALSE(v->result().has_value());
        // The view was never handed to the view controller, so the case ends it itself before the
        // next row.
        v->finalize();
    }
}

TEST_F(storage_screens_test, the_storage_alert_reports_rent_cancel_and_ditch_at_once_and_nothing_when_reset) {
    start({.gold = 0, .storages = {{1, 100, 100}}});
    auto courier = loaded_courier(1, 40);
    auto open = [&] {
        auto v = ui::storage_alert_view::create(player().getStorage(1), courier, 4);
        install_closing_delegate(v);
        ui::core::view_controller().show_modal_view(v, true);
        // Drops whatever the opening played, so the sounds compared later come from the way out
        // alone.
        engine::sounds().clear_record();
        return v;
    };
    using R = ui::storage_alert_view::result_code;
    // One way of leaving the alert, with the result and sounds it must give. An assertion that
    // fails inside act leaves only that lambda; the checks in the loop still run.
    struct way { const char* name; std::function<void(ui::storage_alert_view&)> act; R result;
                 std::vector<std::string> sounds; };
    const way ways[] = {
        {"ditch", [](auto& v) { ASSERT_TRUE(tap(*v.ui.ditch)); }, R::RESULT_DITCH, {}},
        {"rent, whatever the gold", [](auto& v) { ASSERT_TRUE(tap(*v.ui.rent)); }, R::RESULT_RENT, {}},
        {"close", [](auto& v) { ASSERT_TRUE(tap(*v.ui.close_button)); }, R::RESULT_CANCEL, {"ui/UI_Back.wav"}},
        {"back", [](auto&) { engine::views().back(); }, R::RESULT_CANCEL, {}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        auto v = open();
        w.act(*v);
        EXPECT_EQ(v->result(), w.result);
        EXPECT_FALSE(v->valid());
        // Unlike the rent modal and the vault warning, this alert ditches at the first tap, so no
        // modal may be left after any of the ways.
        EXPECT_FALSE(has_modal_views()) << "no confirmation follows";
        EXPECT_EQ(sounds(), w.sounds);
    }
    auto v = open();
    v->finalize();  // the full reset
    EXPECT_FALSE(v->result().has_value());
    // Ditching and renting were both chosen above, but the alert only reports the choice; the
    // storage keeps its usage of 100 until someone acts on the result.
    EXPECT_EQ(player().getStorage(1)->getUsage(), 100) << "the view changes nothing";
}

}  // namespace
