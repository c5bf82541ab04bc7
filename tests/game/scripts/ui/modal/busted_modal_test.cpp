// The bust screen: what it shows for a purchase and a sale, with and without sharing; each
// result and the ways that leave it open; the entry; the police lights sweep by sweep; and an
// opener that checks the gold as the deal outcome does, so that a short bribe comes back to a
// new bust screen.

#include "game/scripts/ui/modal/busted_modal.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::busted_modal;
using result_code = busted_modal::result_code;

// Plays the bust screen from its entry to its result, with the random line, the clock and the
// sharing answer all under the tests' control. show() opens a screen and stores what its opener is
// told, while open_bust() acts on the result and may open further screens. A test must let the
// entry play before it taps, since input is held until then; after that, taps and posted answers
// run their callbacks at once. A frame is 1/64 s, which binary floating point holds exactly, so
// sums of frames carry no rounding and half a second is exactly 32 of them.
constexpr double frame = 1.0 / 64;

// The baseline bust. A purchase puts the goods at stake, so the screen shows 12 units and not the
// 840 cash, and the price of 10 equals the gold that SetUp() gives the player.
velmora2::bust_details purchase() {
    velmora2::bust_details d;
    d.commodity_id = 3;
    d.amount = 12;
    d.cash = 840;
    d.location = "Harbour Row";
    d.courier_tag = 4;
    d.is_purchasing = true;
    d.payoff_price = 10;
    return d;
}

// Keeps the commodity and the amount of the purchase, but with is_purchasing false the cash is at
// stake instead. The other courier tag changes the name and the pronoun in the sharing line.
velmora2::bust_details sale() {
    velmora2::bust_details d = purchase();
    d.is_purchasing = false;
    d.cash = 1500;
    d.courier_tag = 8;
    return d;
}

// Joins the dialog harness with a logged-in native session, since the screen needs views and a
// clock while its opener needs a player with gold.
class busted_modal_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in(login_reply("p1", "Rook", 1, 0, /*money=*/500, /*gold=*/10));
        // Replaces the random draw of the detective's line. Each request's range is noted; the
        // answer is the next entry of picks, or the low end once picks is empty. Picks are not
        // checked against the range, so a test has to queue values that fit it.
        busted_modal::set_random_source([this](int low, int high) {
            ranges.emplace_back(low, high);
            if (picks.empty()) return low;
            int n = picks.front();
            picks.pop_front();
            return n;
        });
        engine::sounds().clear_record();
    }

    // Shows a bust screen as its openers do, as a dialog: closed first, then the result kept.
    std::shared_ptr<busted_modal> show(velmora2::bust_details d, bool allow_fb,
                                       std::optional<std::string> text = std::nullopt) {
        // Results are appended and not overwritten, so a screen that reported twice would show up
        // as two entries.
        return ui::core::show_dialog(busted_modal::create(std::move(d), allow_fb, std::move(text)),
                                     [this](std::optional<result_code> r) { results.push_back(r); });
    }

    // The deal outcome's way with the result: a bribe with enough gold pays; one without opens
    // the gold prompt, whose return opens a new bust screen for the same bust; a share pays by
    // sharing; anything else loses the deal.
    void open_bust(const velmora2::bust_details& d, bool allow_fb) {
        // The details are captured by value because this runs long after open_bust() has returned,
        // and again for each new screen.
        ui::core::show_dialog(busted_modal::create(d, allow_fb), [this, d, allow_fb](std::optional<result_code> r) {
            // Read when the answer comes and not when the screen opens, so gold gained in between
            // would count.
            const double gold = static_cast<double>(velmora2::Player_GetInstance()->getGold());
            if (r == busted_modal::RESULT_PAYOFF) {
                // Equal gold is enough: a price of 10 with 10 gold pays, while 11 is recorded as
                // "short 1".
                if (d.payoff_price <= gold) {
                    outcome.push_back("paid gold");
                } else {
                    outcome.push_back("short " + std::to_string(static_cast<int>(d.payoff_price - gold)));
                    // The prompt gets only the missing part. Its return calls open_bust() again,
                    // so the loop goes on until the player pays, shares or gives up.
                    ui::not_enough_gold::show(d.payoff_price - gold, [this, d, allow_fb] { open_bust(d, allow_fb); });
                }
            } else if (r == busted_modal::RESULT_SHARE) {
                outcome.push_back("paid by share");
            } else if (r == busted_modal::RESULT_CANCEL) {
                outcome.push_back("lost");
            } else {
                // Reached with an empty result, when the screen closed without a choice.
                outcome.push_back("no choice");
            }
        });
    }

    // Returns the last view of type T in the list, or null if there is none. A bust screen can
    // thus be found beneath a confirmation of another type.
    template <class T>
    static std::shared_ptr<T> top_modal() {
        std::shared_ptr<T> found;
        for (auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) found = t;
        return found;
    }
    // Takes the views away without giving an answer. The reset cases depend on the opener's
    // callback staying silent here, unlike when a screen is closed by a choice.
    static void full_reset_modals() {
        for (auto& v : modal_views()) ui::core::view_controller().dismiss_modal_view(v);
    }
    // Past the entry: the screen takes input.
    void enter() { tick(frame, 70); }
    // Answers the latest request. At least one must have been made, because with none the unsigned
    // index would wrap round to a huge number.
    static void answer_post(bool ok) {
        engine::graph_reply reply;
        reply.ok = ok;
        if (!ok) reply.error_message = "cancelled";
        engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, reply);
    }

    // Used from the front, one for each line drawn; screens opened later take the later entries.
    std::deque<int> picks;
    // The bounds of each draw, so that its size is also the number of draws.
    std::vector<std::pair<int, int>> ranges;
    // One entry for each time show()'s opener was told of an end; an empty optional would mean an
    // end without a choice.
    std::vector<std::optional<result_code>> results;
    // What open_bust() decided, in order, across all screens of one bust.
    std::vector<std::string> outcome;
};

// The pick of 571 lies inside the range the screen asks for, 569 to 573, and the single recorded
// range shows that the line is drawn just once.
TEST_F(busted_modal_test, a_busted_purchase_shows_the_goods_at_stake) {
    picks = {571};
    auto v = show(purchase(), false);
    EXPECT_EQ(v->details, purchase());
    EXPECT_EQ(v->ui.dialog.character->texture(), "ui/characters/ch_cop_modal:filtered");
    EXPECT_EQ(v->ui.dialog.title->text(), "Busted!");
    EXPECT_EQ(v->ui.speaker->text(), text("KEY_DETECTIVE"));
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{569, 573}}));
    EXPECT_EQ(v->ui.speech->text(), velmora2::StringsDatabase().get(571));
    EXPECT_FALSE(v->ui.speech->text().empty());
    EXPECT_EQ(v->ui.loss_label->text(), "To Be Confiscated");
    // The units and the commodity's name in the game strings.
    const auto coke = velmora2::CommoditiesDatabase().get(3);
    ASSERT_TRUE(coke.get());
    EXPECT_EQ(v->ui.loss_text->text(), "12 " + velmora2::StringsDatabase().get(coke->getNameKey()));
    EXPECT_EQ(v->ui.loss_text->text(), "12 Coke");
    // Commodity ids count from 1 and the icon list from 0, so commodity 3 has index 2. The same
    // icon marks the loss, the ditch button and the confirmation.
    const std::string icon = ui::config().commodity_icons[2];
    EXPECT_EQ(v->ui.loss_icon->texture(), icon);
    EXPECT_EQ(v->ui.ditch_button->text(), "Ditch");
    EXPECT_EQ(v->ui.ditch_button->texture(), "ui/btn_ditch:filtered");
    EXPECT_EQ(v->ui.ditch_button->price(), "12");
    EXPECT_EQ(v->ui.ditch_button->currency(), icon);
    EXPECT_EQ(v->ui.bribe_button->text(), "Bribe");
    EXPECT_EQ(v->ui.bribe_button->texture(), "ui/btn_premium:filtered");
    EXPECT_EQ(v->ui.bribe_button->price(), "10");
    EXPECT_EQ(v->ui.bribe_button->currency(), "ui/ico_pbtn_gold:filtered");
    // Without sharing these widgets are not created at all, so code using them has to test for
    // null.
    EXPECT_EQ(v->ui.share_line, nullptr);
    EXPECT_EQ(v->ui.share_button, nullptr);
    EXPECT_EQ(v->ui.left_light->texture(), "ui/backlight_modal_large:filtered");
    EXPECT_EQ(v->ui.right_light->texture(), "ui/backlight_modal_large:filtered");

    // The ditch confirmation gets the units and the commodity's icon.
    enter();
    ASSERT_TRUE(tap(*v->ui.ditch_button));
    auto confirm = top_modal<ui::ditch_confirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->ui.amount->text(), "12");
    EXPECT_EQ(confirm->ui.loss_icon->texture(), icon);
}

// The loss line has the large cash icon and the ditch button a small one, while the amount of 1500
// is the same in the line, the button and the confirmation.
TEST_F(busted_modal_test, a_busted_sale_shows_the_cash_at_stake) {
    auto v = show(sale(), false);
    EXPECT_EQ(v->ui.loss_text->text(), "1500 Cash");
    EXPECT_EQ(v->ui.loss_icon->texture(), "ui/ico_cash:filtered");
    EXPECT_EQ(v->ui.ditch_button->price(), "1500");
    EXPECT_EQ(v->ui.ditch_button->currency(), "ui/ico_cash_small:filtered");
    enter();
    ASSERT_TRUE(tap(*v->ui.ditch_button));
    auto confirm = top_modal<ui::ditch_confirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->ui.amount->text(), "1500");
    EXPECT_EQ(confirm->ui.loss_icon->texture(), "ui/icons/ico_cash_small:filtered");
}

// The courier tag selects both the name and the pronoun, so two couriers are needed to see that
// they agree.
TEST_F(busted_modal_test, sharing_adds_the_runners_line_and_the_share_button) {
    struct share_case {
        velmora2::bust_details details;
        const char* name;
        const char* word;
    };
    const share_case cases[] = {{purchase(), "Lily", "her"}, {sale(), "Rod", "him"}};
    for (const auto& c : cases) {
        auto v = show(c.details, true);
        ASSERT_NE(v->ui.share_line, nullptr);
        const std::string line = v->ui.share_line->text();
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
        // The leading space and the exclamation mark pin down the whole word, so that "her" inside
        // a longer word does not match.
        EXPECT_NE(line.find(std::string(" ") + c.word + "!"), std::string::npos) << line;
        ASSERT_NE(v->ui.share_button, nullptr);
        EXPECT_EQ(v->ui.share_button->texture(), velmora2::facebook_sharing::share_button_texture);
        enter();  // drawn once the entry has played
        EXPECT_NE(screen().find(text("KEY_FB_SHARING_BUST_CAPTION")), std::string::npos);
        full_reset_modals();
    }
}

// A supplied line must skip the random draw altogether, and a price of zero is shown as "0"
// instead of hiding the button or its label.
TEST_F(busted_modal_test, a_given_text_replaces_the_detectives_line_and_a_zero_price_shows_unchanged) {
    auto d = purchase();
    d.payoff_price = 0;
    auto v = show(d, false, text("KEY_TUTORIAL_BUST_05"));
    EXPECT_EQ(v->ui.speech->text(), text("KEY_TUTORIAL_BUST_05"));
    EXPECT_TRUE(ranges.empty()) << "nothing drawn";
    EXPECT_EQ(v->ui.bribe_button->price(), "0");
}

// The two picks are the ends of the range. Both screens are open together, so the text must belong
// to the screen and not be shared.
TEST_F(busted_modal_test, two_screens_for_one_bust_draw_their_lines_apart) {
    picks = {569, 573};
    auto a = show(purchase(), false);
    auto b = show(purchase(), false);
    EXPECT_EQ(ranges.size(), 2u);
    EXPECT_EQ(a->ui.speech->text(), velmora2::StringsDatabase().get(569));
    EXPECT_EQ(b->ui.speech->text(), velmora2::StringsDatabase().get(573));
}

// The entry has two stages: the character slides in with the buttons hidden, then the buttons pop
// from 0.8 to full scale. Input opens only after both. The loop covers sharing too, because the
// third button has to follow the same timing.
TEST_F(busted_modal_test, the_entry_holds_input_and_the_buttons_back_but_not_the_back_key) {
    for (bool allow_fb : {false, true}) {
        auto v = show(purchase(), allow_fb);
        std::vector<engine::widget_ptr> buttons{v->ui.ditch_button, v->ui.bribe_button};
        if (allow_fb) buttons.push_back(v->ui.share_button);
        for (auto& b : buttons) EXPECT_TRUE(b->hidden());
        EXPECT_FALSE(v->pdata()->enabled());
        // The character starts a tenth of its own height away from its place and ends at offset 0.
        EXPECT_DOUBLE_EQ(v->ui.dialog.character->offset().y, v->ui.dialog.character->requested_height().value() / 10);
        // 45 frames are 0.703 s, and the 22 further down add 0.344 s. That makes 67 in all, which
        // is why the 70 frames of enter() are enough.
        tick(frame, 45);  // the slide ends
        for (auto& b : buttons) {
            EXPECT_FALSE(b->hidden());
            EXPECT_DOUBLE_EQ(b->scale().x, 0.8);
        }
        v->ui.bribe_button->click();
        // The click goes straight to the button, so it is the screen that has to refuse it, not
        // the hit test of a tap.
        EXPECT_EQ(v->result(), std::nullopt) << "no input while the buttons pop";
        tick(frame, 22);
        for (auto& b : buttons) EXPECT_DOUBLE_EQ(b->scale().x, 1.0);
        EXPECT_TRUE(v->pdata()->enabled());
        EXPECT_DOUBLE_EQ(v->ui.dialog.character->offset().y, 0);
        full_reset_modals();
    }
    auto v = show(purchase(), true);
    // Sent before any tick, while the buttons are still hidden.
    engine::views().back();
    EXPECT_EQ(v->result(), busted_modal::RESULT_CANCEL) << "Back works from the start";
}

// One path through the screen: the steps are played in order, then the result and whether the
// screen is still open are compared.
struct way_case {
    const char* name;
    bool allow_fb;
    // "bribe", "ditch", "decline", "back", "share", "share_fails", "reset"
    std::vector<std::string> steps;
    // Empty both when the screen is still open and when it was dismissed; open_at_end tells the
    // two apart.
    std::optional<result_code> result;
    bool open_at_end;
};
// GoogleTest finds this by its name and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const way_case& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because the base is already a test fixture and TestWithParam
// would bring in a second Test base.
class bust_ways : public busted_modal_test, public ::testing::WithParamInterface<way_case> {};

// Plays the steps, then checks that the opener heard the end exactly once, or nothing if the
// screen is open or was dismissed. Finally it pokes the screen again to see that an ended one
// stays silent.
TEST_P(bust_ways, report_their_result_once_or_leave_the_screen_open) {
    const auto& c = GetParam();
    auto v = show(purchase(), c.allow_fb);
    enter();
    for (const auto& step : c.steps) {
        if (step == "bribe") {
            ASSERT_TRUE(tap(*v->ui.bribe_button));
        } else if (step == "ditch" || step == "decline") {
            ASSERT_TRUE(tap(*v->ui.ditch_button));
            auto confirm = top_modal<ui::ditch_confirm>();
            ASSERT_NE(confirm, nullptr);
            // The confirmation lies on top of the bust screen, which has to stay alive so that
            // declining can lead back to it.
            EXPECT_FALSE(v->finalized()) << "open under the confirmation";
            if (step == "ditch") {
                ASSERT_TRUE(tap(*confirm->ui.prompt.button));
            } else {
                ASSERT_TRUE(tap(*confirm->ui.prompt.close_button));
            }
        } else if (step == "back") {
            engine::views().back();
        } else if (step == "share" || step == "share_fails") {
            ASSERT_TRUE(tap(*v->ui.share_button));
            // The overlay is up from the tap until the answer; a failed post must remove it just
            // as a successful one does, or the screen would stay blocked.
            EXPECT_EQ(ui::event_view::count(), 1u) << "the post runs under the busy overlay";
            const auto& post = engine::facebook().graph_requests().back();
            EXPECT_EQ(post.path, "me/feed");
            answer_post(step == "share");
            EXPECT_EQ(ui::event_view::count(), 0u);
        } else if (step == "reset") {
            full_reset_modals();
        }
    }
    EXPECT_EQ(v->result(), c.result);
    // The opener hears an end, once; after the full reset's dismissal it hears nothing at all.
    const bool reset = c.steps.back() == "reset";
    // The condition groups as (open_at_end or reset) ? 0 : 1, since the conditional operator binds
    // more loosely than ||.
    EXPECT_EQ(results.size(), c.open_at_end || reset ? 0u : 1u);
    if (!results.empty()) {
        EXPECT_EQ(results.front(), c.result);
    }
    EXPECT_EQ(top_modal<busted_modal>() == v, c.open_at_end);
    // Nothing more after an end.
    v->back();
    v->ui.bribe_button->click();
    // A screen still open takes the Back press as its first and only result, so the bribe click
    // after it adds nothing: 1. One that had already ended stays at 1, and a dismissed one stays
    // at 0.
    EXPECT_EQ(results.size(), c.open_at_end ? 1u : (c.result ? 1u : 0u));
}

// Mixed paths such as a declined ditch followed by a bribe show that a step back leaves the
// buttons usable. The case names become test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, bust_ways,
    ::testing::Values(way_case{"bribe", false, {"bribe"}, busted_modal::RESULT_PAYOFF, false},
                      way_case{"ditch_confirmed", false, {"ditch"}, busted_modal::RESULT_CANCEL, false},
                      way_case{"ditch_declined_stays_open", false, {"decline"}, std::nullopt, true},
                      way_case{"declined_then_bribe", false, {"decline", "bribe"}, busted_modal::RESULT_PAYOFF, false},
                      way_case{"back", false, {"back"}, busted_modal::RESULT_CANCEL, false},
                      way_case{"share", true, {"share"}, busted_modal::RESULT_SHARE, false},
                      way_case{"failed_share_stays_open", true, {"share_fails"}, std::nullopt, true},
                      way_case{"failed_share_then_ditch", true, {"share_fails", "ditch"}, busted_modal::RESULT_CANCEL,
                               false},
                      way_case{"full_reset", true, {"reset"}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer can arrive after its screen is gone, from a post or from a confirmation. Both
// callbacks have to notice this and leave the result empty.
TEST_F(busted_modal_test, answers_that_come_after_the_reset_do_nothing) {
    auto v = show(purchase(), true);
    enter();
    ASSERT_TRUE(tap(*v->ui.share_button));
    full_reset_modals();  // the busy overlay is not a view of the registry here; the post is open
    answer_post(true);
    EXPECT_EQ(v->result(), std::nullopt);
    EXPECT_TRUE(results.empty()) << "the opener hears nothing of a dismissed screen";

    auto w = show(purchase(), false);
    enter();
    ASSERT_TRUE(tap(*w->ui.ditch_button));
    auto confirm = top_modal<ui::ditch_confirm>();
    ASSERT_NE(confirm, nullptr);
    w->finalize();  // the bust screen goes first; the confirmation's answer finds nothing
    ASSERT_TRUE(tap(*confirm->ui.prompt.button));
    EXPECT_EQ(w->result(), std::nullopt);
}

// The screen reports the bribe without looking at the gold; the decision belongs to the opener.
// With 10 gold, prices of 9 and 10 pay and 11 is short by 1. No gold is spent here, so each round
// starts with the same 10.
TEST_F(busted_modal_test, the_bribe_closes_the_screen_whatever_the_gold_and_the_opener_checks_it) {
    struct gold_case {
        double price;
        std::vector<std::string> outcome;
    };
    // The player has 10 gold.
    const gold_case cases[] = {{10, {"paid gold"}}, {9, {"paid gold"}}, {11, {"short 1"}}};
    for (const auto& c : cases) {
        // The outcome list belongs to the fixture and would otherwise still hold the previous
        // round's entry.
        outcome.clear();
        auto d = purchase();
        d.payoff_price = c.price;
        open_bust(d, false);
        enter();
        // Fetched before the tap, because afterwards the screen is no longer among the modal
        // views; the shared pointer keeps it alive so that its result can be read.
        auto v = top_modal<busted_modal>();
        ASSERT_TRUE(tap(*v->ui.bribe_button));
        EXPECT_EQ(v->result(), busted_modal::RESULT_PAYOFF) << c.price;
        EXPECT_EQ(outcome, c.outcome) << c.price;
        // The last round leaves the gold prompt open, and this takes it away.
        full_reset_modals();
    }
}

// Follows the full loop: bribe at 11 with 10 gold, prompt for the missing 1, prompt closed, new
// screen. The details and the sharing permission must carry over, while the result and the spoken
// line start afresh, hence the two picks.
TEST_F(busted_modal_test, declining_the_gold_prompt_brings_a_new_bust_screen_for_the_same_bust) {
    auto d = purchase();
    d.payoff_price = 11;
    picks = {570, 572};
    open_bust(d, true);
    enter();
    auto first = top_modal<busted_modal>();
    ASSERT_TRUE(tap(*first->ui.bribe_button));
    auto prompt = top_modal<ui::not_enough_gold>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->gold_missing, 1);
    // The first screen is already gone while the prompt is up, so what follows can only be a new
    // one.
    EXPECT_EQ(top_modal<busted_modal>(), nullptr);
    ASSERT_TRUE(tap(*prompt->ui.prompt.close_button));
    auto second = top_modal<busted_modal>();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->details, d);
    EXPECT_NE(second->ui.share_button, nullptr);
    EXPECT_EQ(second->ui.speech->text(), velmora2::StringsDatabase().get(572)) << "its own line";
    // Sharing now gets away.
    enter();
    ASSERT_TRUE(tap(*second->ui.share_button));
    answer_post(true);
    // The two entries come from two screens: the short bribe from the first, the share from the
    // second.
    EXPECT_EQ(outcome, (std::vector<std::string>{"short 1", "paid by share"}));
    EXPECT_FALSE(has_modal_views());
}

// --- police lights --------------------------------------------------------------------------

struct sweep_colours {
    engine::color left, right;
    bool left_fades_out;
};

// Samples eight sweeps, two rounds of the four patterns, and compares colour and brightness on
// each frame. A light keeps its colour while lit and swaps it only when dark: the left goes red
// out, blue in, blue out, red in, and the right does the same one sweep later.
TEST_F(busted_modal_test, the_lights_cycle_their_four_sweep_patterns) {
    const auto R = busted_modal::red, B = busted_modal::blue;
    const sweep_colours table[] = {{R, R, true}, {B, R, false}, {B, B, true}, {R, B, false}};
    auto v = show(purchase(), false);
    // Sets alpha to 1 on a copy so that only the colour is compared, as the alpha changes with
    // each frame.
    auto rgb = [](engine::color c) {
        c.a = 1;
        return c;
    };
    struct sample {
        int sweep;
        engine::color left, right;
    };
    std::vector<sample> samples;
    // A sweep takes 33 ticks, the 32 frames of half a second plus one, so eight take 264.
    for (int i = 0; i < 33 * 8; ++i) {
        // Read before the tick, so that the sample taken at the end of a sweep is filed under that
        // sweep and not under the next.
        const int sweep = v->lights().animation(busted_modal::lights_key)->iteration;
        tick(frame);
        samples.push_back({sweep, v->ui.left_light->tint(), v->ui.right_light->tint()});
    }
    ASSERT_EQ(samples.back().sweep, 8) << "one sweep lasts 0.5 s and a frame";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        // Sweeps count from 1 and rows from 0: sweep 5 gives (5 - 1) % 4 = 0, the first pattern
        // again.
        const auto& want = table[(s.sweep - 1) % 4];
        EXPECT_EQ(rgb(s.left), rgb(want.left)) << "sweep " << s.sweep;
        EXPECT_EQ(rgb(s.right), rgb(want.right)) << "sweep " << s.sweep;
        // The lights cross-fade, so their brightness adds up to 1 at each sample.
        EXPECT_NEAR(s.left.a + s.right.a, 1.0, 1e-12);
        // Brightness is compared only within one sweep, because the direction turns at the border
        // to the next.
        if (i > 0 && samples[i - 1].sweep == s.sweep) {
            if (want.left_fades_out) {
                EXPECT_LT(s.left.a, samples[i - 1].left.a);
            } else {
                EXPECT_GT(s.left.a, samples[i - 1].left.a);
            }
        }
        if (i > 0 && !(rgb(s.left) == rgb(samples[i - 1].left))) {
            EXPECT_EQ(samples[i - 1].left.a, 0.0) << "the left light changes colour only after fading out";
        }
        if (i > 0 && !(rgb(s.right) == rgb(samples[i - 1].right))) {
            EXPECT_EQ(samples[i - 1].right.a, 0.0) << "the right light changes colour only after fading out";
        }
    }
    // Each sweep starts and ends at full and no light.
    EXPECT_EQ(samples.front().left.a, 1.0);
    // Sample 32 is the 33rd and last of the first sweep, so the left light is dark; sample 65
    // closes the second sweep with it fully lit.
    EXPECT_EQ(samples[32].left.a, 0.0);
    EXPECT_EQ(samples[65].left.a, 1.0);
    // The colour functions are also checked alone over two rounds, which shows that they repeat
    // after four sweeps without a running animation.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(rgb(busted_modal::left_light_color(k)), rgb(table[(k - 1) % 4].left)) << k;
        EXPECT_EQ(rgb(busted_modal::right_light_color(k)), rgb(table[(k - 1) % 4].right)) << k;
    }
}

// The animation is tied to the life of the screen: once it is dismissed, ten more frames must
// leave the tint exactly where it was. The pointer held here keeps the widget readable.
TEST_F(busted_modal_test, the_lights_stop_with_the_screen) {
    auto v = show(purchase(), false);
    tick(frame, 10);
    full_reset_modals();
    const auto left = v->ui.left_light->tint();
    tick(frame, 10);
    EXPECT_EQ(v->ui.left_light->tint(), left);
}

}  // namespace
