// The notices of a bonus bought twice (the duplicate notices) and of a bonus that ran out (the
// wore-off notices): their characters, texts and timers; each way out with its one result; the
// accountant of every WALLET level and of none; and the police lights frame by frame.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/boost_duplicates.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/wore_off_notices.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

// 1/64 is a power of two and exact in binary floating point, so 32 steps add up to exactly 0.5 s.
// The frame counts in the lights test rely on that; a step such as 1/60 would bring in rounding.
constexpr double frame = 1.0 / 64;

// Logs a player in before each test, because the notices read the player's WALLET level as they
// are built. The helpers change that level and read back what a notice shows.
class boost_notices_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in();
    }
    // The player's owned WALLET level id (0: none).
    static void wallet_level(int level_id) {
        // Works on a copy of the player's state and hands the whole copy back as if the server had
        // sent it, so the other skills keep their levels.
        auto s = velmora2::Player_GetInstance()->state();
        const int skill = ui::crew_skill("WALLET")->getId();
        // Zero and negative values both erase the entry, so this helper cannot store a negative
        // level. The accountant test writes one by itself.
        if (level_id > 0)
            s.skill_levels[skill] = level_id;
        else
            s.skill_levels.erase(skill);
        velmora2::native::receive_player_state(s);
    }
    // The level's record is dereferenced unchecked, so call this only for a level that the WALLET
    // skill lists.
    static std::string wallet_title(int level_id) {
        return velmora2::StringsDatabase().get(ui::crew_skill("WALLET")->getLevel(level_id)->getTitleKey());
    }
    static std::optional<std::string> character_of(const ui::speech_dialog& d) {
        // A hidden character counts as no picture whatever texture it may still hold, which lets a
        // test compare "none" and a path through one optional.
        if (d.character->hidden()) return std::nullopt;
        return d.character->texture();
    }
    template <class Notice>
    static bool is_open(const std::shared_ptr<Notice>& n) {
        // Compares object identity, not type: another open notice of the same class does not
        // count.
        for (const auto& v : modal_views())
            if (v == n) return true;
        return false;
    }
};

// --- duplicate notices ----------------------------------------------------------------------

struct duplicate_case {
    const char* name;
    // A plain function pointer, so the table needs one common signature for all the notices;
    // show_as provides it.
    std::shared_ptr<ui::boost_duplicate> (*show)(double, double, std::function<void(std::optional<ui::boost_duplicate_result>)>);
    const char* character;  // with WALLET level 4 for the accountant
    const char* speaker;
    const char* title;
    const char* hint;
    const char* active;
    const char* added;
    const char* buy;
    // True when both time labels are filled as the notice is built. When false they are empty
    // until the first update.
    bool timers_when_built;
};

// Wraps a notice class's own show in a function returning the base pointer, so that notices of
// different classes fit the same table column.
template <class D>
std::shared_ptr<ui::boost_duplicate> show_as(double end, double duration,
                                             std::function<void(std::optional<ui::boost_duplicate_result>)> done) {
    return D::show(end, duration, std::move(done));
}

// Both duplicate tests loop over this table, so a new row is covered by the look, the countdown
// and the ways out. The accountant's picture is right only while WALLET is at level 4, which the
// look test sets first.
const duplicate_case duplicate_cases[] = {
    {"bust_protection", &show_as<ui::bust_protection_duplicate>, "ui/characters/ch_cop_modal:filtered", "KEY_DETECTIVE",
     "KEY_MORE_PROTECTION_TIME", "KEY_EFFECT_DUPLICATE_BUST_PROTECTION_HINT", "KEY_CURRENTLY_ACTIVE_BUST_PROTECTION",
     "KEY_NEW_BUST_PROTECTION", "KEY_BUY_BUST_PROTECTION", true},
    {"cash_boost", &show_as<ui::cash_boost_duplicate>, "ui/characters/Modal/ch_accountant_modal_4:filtered", "KEY_ACCOUNTANT",
     "KEY_MORE_BOOST_TIME", "KEY_EFFECT_DUPLICATE_CASH_BOOST_HINT", "KEY_CURRENTLY_ACTIVE_CASH_BOOST", "KEY_NEW_CASH_BOOST",
     "KEY_BUY_CASH_BOOST", false},
    {"rp_boost", &show_as<ui::rp_boost_duplicate>, "ui/characters/Modal/ch_advisor_modal:filtered", "KEY_ADVISOR",
     "KEY_MORE_BOOST_TIME", "KEY_EFFECT_DUPLICATE_RP_BOOST_HINT", "KEY_CURRENTLY_ACTIVE_RP_BOOST", "KEY_NEW_RP_BOOST",
     "KEY_BUY_RP_BOOST", false},
};

TEST_F(boost_notices_test, a_duplicate_notice_shows_its_look_and_counts_the_time_left_down_to_0) {
    wallet_level(4);
    for (const auto& c : duplicate_cases) {
        SCOPED_TRACE(c.name);
        const double now = velmora2::server_time();
        // 1 h 2 min 5 s left, a day bought.
        auto n = c.show(now + 3725, 86400, {});
        const auto& d = n->ui.dialog;
        EXPECT_EQ(character_of(d), std::optional<std::string>(c.character));
        EXPECT_EQ(d.speaker->text(), text(c.speaker));
        EXPECT_EQ(d.title->text(), text(c.title));
        EXPECT_EQ(d.speech->text(), text(c.hint));
        EXPECT_EQ(d.icon->texture(), "ui/backlight_busted:filtered");
        EXPECT_EQ(n->ui.buy->text(), text(c.buy));
        EXPECT_EQ(n->ui.buy->texture(), "ui/settings/btn_green_normal:filtered");
        // These two captions are looked up in the text of the whole screen, so the check does not
        // depend on where they sit in the notice.
        EXPECT_NE(screen().find(text(c.active)), std::string::npos);
        EXPECT_NE(screen().find(text(c.added)), std::string::npos);
        const std::string left = engine::messages().lookup("KEY_DURATION_HOURS", 1, 2);
        const std::string day = engine::messages().lookup("KEY_DURATION_DAYS_SHORT", 1);
        EXPECT_EQ(n->ui.time_left->text(), c.timers_when_built ? left : "");
        EXPECT_EQ(n->ui.new_duration->text(), c.timers_when_built ? day : "");
        tick(frame);
        EXPECT_EQ(n->ui.time_left->text(), left);
        EXPECT_EQ(n->ui.new_duration->text(), day);
        // 65 s before the end the label changes unit and reads 1 minute 5 seconds. The clock is
        // moved directly, and the tick afterwards is what makes the notice read it again.
        velmora2::native::clock().set(now + 3725 - 65);
        tick(frame);
        EXPECT_EQ(n->ui.time_left->text(), engine::messages().lookup("KEY_DURATION_MINUTES", 1, 5));
        // Past the end: 0 s, the new duration as it was, and still open.
        velmora2::native::clock().set(now + 4000);
        tick(frame, 3);
        EXPECT_EQ(n->ui.time_left->text(), engine::messages().lookup("KEY_DURATION_SECONDS", 0));
        EXPECT_EQ(n->ui.new_duration->text(), day);
        EXPECT_TRUE(is_open(n));
        n->back();
        // Undoes the jumps, so the next row starts from the same time as this one.
        velmora2::native::clock().set(now);
    }
}

TEST_F(boost_notices_test, back_close_and_buy_each_close_a_duplicate_notice_with_exactly_one_result) {
    using R = ui::boost_duplicate_result;
    struct way {
        const char* name;
        void (*act)(ui::boost_duplicate&);
        R result;
    };
    const way ways[] = {
        {"back", [](ui::boost_duplicate& n) { n.back(); }, R::RESULT_CANCEL},
        {"close", [](ui::boost_duplicate& n) { tap(*n.ui.dialog.close_button); }, R::RESULT_CANCEL},
        {"buy", [](ui::boost_duplicate& n) { tap(*n.ui.buy); }, R::RESULT_BUY},
    };
    // Pins the numeric values as well as the names: renumbering the enum fails here even if the
    // rest of the code still agrees with itself.
    EXPECT_EQ(static_cast<int>(R::RESULT_CANCEL), 1);
    EXPECT_EQ(static_cast<int>(R::RESULT_BUY), 2);
    for (const auto& c : duplicate_cases) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(c.name) + " " + w.name);
            // A list rather than a single value, so a second call to the routine shows up as an
            // extra entry.
            std::vector<std::optional<R>> results;
            bool closed_first = false;
            auto n = c.show(velmora2::server_time() + 60, 3600, [&](std::optional<R> r) {
                results.push_back(r);
                // Read inside the routine: false here would mean that it ran while the notice was
                // still open.
                closed_first = !has_modal_views();
            });
            tick(frame);
            w.act(*n);
            // Whatever comes after the first way out changes nothing.
            n->back();
            tap(*n->ui.buy);
            tick(frame);
            EXPECT_EQ(results, (std::vector<std::optional<R>>{w.result}));
            EXPECT_TRUE(closed_first);
            EXPECT_FALSE(has_modal_views());
        }
        // Without a routine it closes all the same.
        auto silent = c.show(velmora2::server_time() + 60, 3600, {});
        tap(*silent->ui.dialog.close_button);
        EXPECT_FALSE(has_modal_views());
    }
}

// --- the accountant -------------------------------------------------------------------------

TEST_F(boost_notices_test, the_accountant_follows_the_wallet_level_and_a_level_outside_1_to_9_has_no_picture) {
    // The two notices keep the accountant's pictures under different paths, so each row carries an
    // expected texture for both.
    struct row {
        int level;
        std::optional<std::string> wore_off, duplicate;
    };
    // The rows take both ends of the valid range, 1 and 9, and then values outside it: no level at
    // all, one too high and a negative one.
    const row rows[] = {
        {1, "ui/characters/ch_accountant_modal_1:filtered", "ui/characters/Modal/ch_accountant_modal_1:filtered"},
        {9, "ui/characters/ch_accountant_modal_9:filtered", "ui/characters/Modal/ch_accountant_modal_9:filtered"},
        {0, std::nullopt, std::nullopt},
        {10, std::nullopt, std::nullopt},
        {-3, std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        // wallet_level would erase the entry for -3 and so merely repeat the row for 0. Writing
        // the state here makes the notices meet a real negative number.
        if (r.level < 0) {
            // A level the server should never give: straight into the player's state.
            auto s = velmora2::Player_GetInstance()->state();
            s.skill_levels[ui::crew_skill("WALLET")->getId()] = r.level;
            velmora2::native::receive_player_state(s);
        } else {
            wallet_level(r.level);
        }
        auto wore = ui::wore_off_cash_boost::show({});
        EXPECT_EQ(character_of(wore->ui.dialog), r.wore_off);
        // Also protects the test itself: wallet_title is called only for levels 1 to 9. For 0, 10
        // and -3 the speaker must be the plain name, with no comma after it.
        const bool listed = r.level >= 1 && r.level <= 9;
        EXPECT_EQ(wore->ui.dialog.speaker->text(),
                  text("KEY_CREW_ACCOUNTANT") + (listed ? ", " + wallet_title(r.level) : std::string()));
        wore->back();
        auto dup = ui::cash_boost_duplicate::show(velmora2::server_time() + 10, 60, {});
        EXPECT_EQ(character_of(dup->ui.dialog), r.duplicate);
        // Unlike the wore-off notice, the duplicate one names the accountant the same way at each
        // level; only the picture follows the level.
        EXPECT_EQ(dup->ui.dialog.speaker->text(), text("KEY_ACCOUNTANT"));
        dup->back();
    }
}

// --- wore-off notices -----------------------------------------------------------------------

TEST_F(boost_notices_test, each_wore_off_notice_says_which_bonus_ran_out_and_closes_once_by_back_or_close) {
    // Level 2 decides two expectations in the cash_boost case: the picture ending in _2 and the
    // level title after the speaker's name.
    wallet_level(2);
    struct notice_case {
        const char* name;
        std::function<std::shared_ptr<ui::wore_off_notice>(std::function<void()>)> show;
        // Title and speech hold string keys that are looked up in the loop, while speaker holds
        // finished text, because the accountant's is put together from two strings.
        std::string character, icon, title, speaker, speech;
    };
    // Turns a plain counter into a handler that takes one argument of whatever type the notice
    // passes, and drops it. This lets one loop serve all three notices.
    auto handler = [](std::function<void()> h) { return [h](auto) { h(); }; };
    const notice_case cases[] = {
        {"bust_protection", [&](auto h) { return ui::wore_off_bust_protection::show(handler(h)); },
         "ui/characters/ch_cop_modal:filtered", "ui/icons/ico_premium_police_disabled:filtered", "KEY_BUST_PROTECTION",
         text("KEY_DETECTIVE"), "KEY_EFFECT_WORE_OFF_BUST_PROTECTION_HINT"},
        {"cash_boost", [&](auto h) { return ui::wore_off_cash_boost::show(handler(h)); },
         "ui/characters/ch_accountant_modal_2:filtered", "ui/icons/ico_premium_cash_disabled:filtered", "KEY_CASH_BOOST_TITLE",
         text("KEY_CREW_ACCOUNTANT") + ", " + wallet_title(2), "KEY_EFFECT_WORE_OFF_CASH_BOOST_HINT"},
        {"rp_boost", [&](auto h) { return ui::wore_off_rp_boost::show(handler(h)); }, "ui/characters/ch_advisor_modal:filtered",
         "ui/icons/ico_premium_respect_disabled:filtered", "KEY_RP_BOOST_TITLE", text("KEY_ADVISOR"),
         "KEY_EFFECT_WORE_OFF_RP_BOOST_HINT"},
    };
    for (const auto& c : cases) {
        for (bool by_back : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (by_back ? " back" : " close"));
            int handled = 0;
            auto n = c.show([&] { ++handled; });
            const auto& d = n->ui.dialog;
            EXPECT_EQ(character_of(d), std::optional<std::string>(c.character));
            EXPECT_EQ(d.icon->texture(), "ui/backlight_busted:filtered");
            EXPECT_NE(screen().find(c.icon), std::string::npos);
            // The overline may be absent, so the test must stop here rather than dereference null
            // on the next line.
            ASSERT_TRUE(d.overline);
            EXPECT_EQ(d.overline->text(), text("KEY_EFFECT_WORE_OFF"));
            EXPECT_EQ(d.title->text(), text(c.title));
            EXPECT_EQ(d.speaker->text(), c.speaker);
            EXPECT_EQ(d.speech->text(), text(c.speech));
            EXPECT_EQ(d.close_button->click_sound(), "ui/UI_Back.wav");
            if (by_back)
                n->back();
            else
                tap(*d.close_button);
            // A second way out on a notice that is already closed: handled must stay at 1 and the
            // result must not change.
            n->back();
            EXPECT_EQ(n->result(), ui::wore_off_notice::RESULT_CANCEL);
            EXPECT_EQ(handled, 1);
            EXPECT_FALSE(has_modal_views());
        }
    }
    // `create` takes any speech and shows nothing.
    auto made = ui::wore_off_rp_boost::create("[b]Gone[/b]");
    // The markup comes back exactly as given, so create does not treat its argument as a string
    // key.
    EXPECT_EQ(made->ui.dialog.speech->text(), "[b]Gone[/b]");
    EXPECT_FALSE(has_modal_views());
}

TEST_F(boost_notices_test, the_police_lights_start_red_on_the_left_and_come_round_every_four_passes) {
    auto n = ui::wore_off_bust_protection::show({});
    const auto& lights = n->lights;
    // Behind the detective and the frame, placed from the detective's origin.
    const auto& backdrop = n->ui.dialog.backdrop;
    // Exactly the two lights. Together with the next check this places them at the very back,
    // since the backdrop is the first child of the root.
    ASSERT_EQ(backdrop->children().size(), 2u);
    EXPECT_EQ(n->ui.dialog.root->children().front(), backdrop);
    const engine::vec2 c = n->ui.dialog.character->requested_origin();
    EXPECT_EQ(lights.left->requested_origin(), (engine::vec2{c.x - 0.27, c.y}));
    EXPECT_EQ(lights.right->requested_origin(), (engine::vec2{c.x + 0.15, c.y + 0.04}));
    EXPECT_EQ(lights.left->requested_width(), 0.9);
    EXPECT_EQ(lights.left->requested_height(), 0.5);

    struct sample {
        engine::color left, right;
        int pass;
    };
    // Takes both tints and the animation's current pass number in one go, for the state before any
    // update.
    auto now = [&] { return sample{lights.left->tint(), lights.right->tint(), n->animations().animation("blink")->iteration}; };
    // Sets alpha to 1 so that colours compare equal however transparent the light is. The fade is
    // checked separately.
    auto rgb = [](engine::color k) { return engine::color{k.r, k.g, k.b, 1}; };
    const sample built = now();
    EXPECT_EQ(rgb(built.left), ui::police_lights::red);
    EXPECT_EQ(built.left.a, 1.0);
    // The right light starts invisible but already red, so the first pass can fade it in without a
    // change of colour.
    EXPECT_EQ(built.right.a, 0.0);
    EXPECT_EQ(rgb(built.right), ui::police_lights::red);

    // Each sample with the pass its step belonged to (read before the update, which may start
    // the next pass after its step).
    std::vector<sample> trace{built};
    // 3 x 132 = 396 updates give three full rounds. With the built state in front, the trace has
    // 397 entries, 0 to 396.
    for (int i = 0; i < 3 * 132; ++i) {
        const int pass = n->animations().animation("blink")->iteration;
        tick(frame);
        trace.push_back({lights.left->tint(), lights.right->tint(), pass});
    }
    // A pass of 0.5 s is 32 updates of 1/64 s and the update at its end: four passes come round
    // in 132 updates (2 s and the end steps), starting at the first frame, which steps as the
    // build did.
    auto same = [](const sample& a, const sample& b) { return a.left == b.left && a.right == b.right; };
    EXPECT_TRUE(same(trace[1], built));
    // Compares each frame with the one a full round later, for f from 1 to 264. Entry 0 is left
    // out because it is the state from the build, not an update.
    for (std::size_t f = 1; f + 132 < trace.size(); ++f) EXPECT_TRUE(same(trace[f], trace[f + 132])) << "frame " << f;
    // The starting look returns at 1 + 132 = 133 and, on the next line, at 1 + 264 = 265.
    EXPECT_TRUE(same(trace[133], built));
    EXPECT_TRUE(same(trace[265], built));
    // By pass number n mod 4 (0, 1, 2, 3): the left light is blue when n mod 4 is 2 or 3, the
    // right one red when it is 1 or 2.
    const engine::color left_by_pass[4] = {ui::police_lights::red, ui::police_lights::red, ui::police_lights::blue,
                                           ui::police_lights::blue};
    const engine::color right_by_pass[4] = {ui::police_lights::blue, ui::police_lights::red, ui::police_lights::red,
                                            ui::police_lights::blue};
    // The first frame looks like the build, red on both sides. The two tables agree on red only
    // for n mod 4 = 1, so the sequence is entered at that point and not at index 0.
    for (std::size_t f = 1; f < trace.size(); ++f) {
        const auto& s = trace[f];
        // The lights cross-fade: what one loses the other gains. EXPECT_DOUBLE_EQ allows the few
        // last-place units that adding two alphas may cost.
        EXPECT_DOUBLE_EQ(s.left.a + s.right.a, 1.0) << "frame " << f;
        EXPECT_EQ(rgb(s.left), left_by_pass[s.pass % 4]) << "frame " << f;
        EXPECT_EQ(rgb(s.right), right_by_pass[s.pass % 4]) << "frame " << f;
        // A light changes its colour only while it is fully transparent.
        const auto& p = trace[f - 1];
        // Going from n mod 4 = 1 to 2, the left light turns from red to blue. The frame before
        // must therefore have its alpha at 0, and since the alphas add up to 1 the right light is
        // then fully lit and hides the switch.
        if (rgb(p.left) != rgb(s.left)) {
            EXPECT_EQ(p.left.a, 0.0) << "frame " << f;
        }
        if (rgb(p.right) != rgb(s.right)) {
            EXPECT_EQ(p.right.a, 0.0) << "frame " << f;
        }
    }
    // Closed, the lights stop.
    n->back();
    // Taken after closing and compared ten updates later. The test still owns the notice, so the
    // light can be read, and an animation left running would have moved its alpha.
    const auto left = lights.left->tint();
    tick(frame, 10);
    EXPECT_EQ(lights.left->tint(), left);
}

}  // namespace
