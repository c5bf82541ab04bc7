// The funds prompts and the ditch confirmation: what they show, where each way out leads
// (vault, store, back to the screen that lacked the funds) and what a finalize from outside
// (the full reset) leaves out.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/recording_navigator.hpp"
#include "tests/support/session.hpp"

namespace {

// The game start's navigator as the prompts meet it: the store pushed on the test's stack, the
// vault counted (and what is open then noted).
struct funds_navigator : velmora_test::recording_navigator {
    // Shared with the fixture, which assigns it in SetUp. push_store dereferences it, so it must
    // be set before a prompt can reach the navigator.
    std::shared_ptr<ui::core::stacked_window> stack;
    int vault_opened = 0;
    // Stays -1 until the vault is opened, so a 0 here really means that it was opened with no
    // modal left.
    int modals_at_vault = -1;
    void push_store(std::function<void()> on_popped) override {
        // The recorder is handed the callback first, and only the last use moves it. With the two
        // lines swapped, the recorder would get a moved-from function.
        recording_navigator::push_store(on_popped);
        stack->push_window(ui::store_view::create(std::move(on_popped)));
    }
    void show_vault() override {
        recording_navigator::show_vault();
        ++vault_opened;
        // The count is taken during the call itself. Read after the tap, it would be 0 whether the
        // prompt had closed before or after the vault opened.
        modals_at_vault = static_cast<int>(ui::core::view_controller().modal_views().size());
    }
};

class funds_prompts_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        // Every shortfall below is measured against this balance: a cash price of 600 lacks 100, a
        // gold price of 25 lacks 15.
        log_in(login_reply("p1", "Rook", 1, 0, /*money=*/500, /*gold=*/10));
        stack = ui::core::stacked_window::builder(core_window()).build();
        // The navigator pushes on the very stack the tests inspect, so a store opened by a prompt
        // shows up in stack->size().
        nav->stack = stack;
        velmora2::window_frame().navigator = nav;
        // Drops whatever was recorded during the setup, so that heard() lists only sounds of the
        // test itself.
        engine::sounds().clear_record();
    }

    // The stack's base window. It doesn't count in stack->size(), which the tests expect to be 0
    // until a store is pushed.
    static std::shared_ptr<ui::core::window> core_window() {
        return ui::core::view::builder<first_window>().build();
    }
    struct first_window : ui::core::window {
        static constexpr ui::core::view_type kind_name = "tests.first_window";
        engine::widget_ptr build_ui() { return std::make_shared<engine::widget>(); }
    };

    // What a screen that spends does: check, and when short play the cash-out sound and open
    // the prompt with the missing amount. Answers whether it could pay.
    bool spend_cash(double price) {
        auto p = velmora2::Player_GetInstance();
        // A price equal to the balance can be paid. Nothing is deducted, so later calls in the
        // same test still see the full 500.
        if (price <= static_cast<double>(p->getMoney())) return true;
        engine::sounds().play("ui/SFX_Cash_Out.wav");
        // The difference keeps its fraction: 1734.75 against 500 passes 1234.75, and turning that
        // into a shown amount is left to the prompt.
        ui::not_enough_cash::show(price - static_cast<double>(p->getMoney()));
        return false;
    }
    // The gold counterpart also hands over the way back to the spending screen. When the price can
    // be paid, restore is dropped without being called.
    bool spend_gold(double price, std::function<void()> restore) {
        auto p = velmora2::Player_GetInstance();
        if (price <= static_cast<double>(p->getGold())) return true;
        engine::sounds().play("ui/SFX_Cash_Out.wav");
        ui::not_enough_gold::show(price - static_cast<double>(p->getGold()), std::move(restore));
        return false;
    }

    template <class T>
    static std::shared_ptr<T> the_modal() {
        auto views = modal_views();
        // Null for no modal, for more than one and, through the cast, for one of another type. A
        // single ASSERT_NE on the result therefore checks that exactly one modal is open and that
        // it is the expected one.
        if (views.size() != 1) return nullptr;
        return std::dynamic_pointer_cast<T>(views.front());
    }
    static std::vector<std::string> heard() { return engine::sounds().heard(); }

    // The full reset's way with open modals: close, then finalize, then the player goes.
    static void full_reset_modals() {
        // Dismisses from the controller's side instead of through a button or Back, which is why
        // the reset rows expect no result and no callback.
        for (auto& v : modal_views()) ui::core::view_controller().dismiss_modal_view(v);
    }

    std::shared_ptr<ui::core::stacked_window> stack;
    // Made with the fixture object, and GoogleTest builds a new one for each test, so the vault
    // count and the recorded calls start fresh.
    std::shared_ptr<funds_navigator> nav = std::make_shared<funds_navigator>();
};

TEST_F(funds_prompts_test, enough_cash_opens_nothing_and_a_shortfall_shows_the_whole_missing_amount) {
    // The boundary: the price is exactly the balance of 500.
    EXPECT_TRUE(spend_cash(500));
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(heard().empty());

    // 1734.75 - 500 = 1234.75. The label and the log line both read 1234, so the fraction is cut
    // off; rounding would give 1235.
    EXPECT_FALSE(spend_cash(1734.75));
    auto prompt = the_modal<ui::not_enough_cash>();
    ASSERT_NE(prompt, nullptr);
    // The first sound comes from spend_cash, the second from showing the prompt, in that order.
    EXPECT_EQ(heard(), (std::vector<std::string>{"ui/SFX_Cash_Out.wav", "ui/SFX_Notice.wav"}));
    EXPECT_EQ(prompt->ui.prompt.title->text(), "You need more Cash");
    EXPECT_EQ(prompt->ui.prompt.frame->find<engine::text_label>("text_1")->text(), "You need ");
    EXPECT_EQ(prompt->ui.amount->text(), "1234 more.");
    EXPECT_EQ(prompt->ui.prompt.frame->find<engine::picture>("cash_icon")->texture(), "ui/ico_cash_small:filtered");
    auto debug = log_texts(engine::log_level::debug);
    ASSERT_FALSE(debug.empty());
    // rfind with position 0 matches only at the start of the text. The newline in the pattern ends
    // the number, so a logged 12345 would not pass for 1234.
    EXPECT_EQ(debug.back().rfind("not_enough_cash 1234\n", 0), 0u) << debug.back();
}

TEST_F(funds_prompts_test, the_vault_button_closes_the_prompt_and_then_opens_the_vault) {
    spend_cash(600);
    auto prompt = the_modal<ui::not_enough_cash>();
    ASSERT_NE(prompt, nullptr);
    auto vault = prompt->ui.prompt.frame->find<engine::container_button>("vault");
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->find<engine::text_label>("label")->text(), "Vault");
    ASSERT_TRUE(tap(*vault));
    EXPECT_EQ(nav->vault_opened, 1);
    EXPECT_EQ(nav->modals_at_vault, 0) << "closed first";
    EXPECT_TRUE(prompt->finalized());
}

TEST_F(funds_prompts_test, the_cash_prompt_closes_by_its_close_button_back_and_the_reset_without_the_vault) {
    // All three ways run in one test, so each must really remove its prompt: one left over would
    // make the_modal return null in the next round.
    for (int way = 0; way < 3; ++way) {
        spend_cash(600);
        auto prompt = the_modal<ui::not_enough_cash>();
        ASSERT_NE(prompt, nullptr);
        if (way == 0) {
            ASSERT_TRUE(tap(*prompt->ui.prompt.close_button));
        }
        if (way == 1) prompt->back();
        if (way == 2) full_reset_modals();
        EXPECT_FALSE(has_modal_views()) << way;
        EXPECT_TRUE(prompt->finalized()) << way;
    }
    // Checked once after the loop, since the count would keep a vault opened in any of the three
    // rounds.
    EXPECT_EQ(nav->vault_opened, 0);
}

struct gold_way {
    const char* name;
    bool with_callback;
    int how;  // 0 close button, 1 Back, 2 Bank, 3 full reset
    std::optional<ui::not_enough_gold::result_code> result;
    // Counted right after the way out, before any store is popped. The Bank rows have 0 here even
    // when a callback was given, because theirs runs later.
    int restores_at_close;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the struct's raw bytes.
void PrintTo(const gold_way& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class gold_ways : public funds_prompts_test, public ::testing::WithParamInterface<gold_way> {};

TEST_P(gold_ways, lead_back_to_the_screen_that_lacked_gold_at_most_once) {
    const auto& c = GetParam();
    int restores = 0;
    // Ten gold against a price of ten can be paid. The callback raises the same counter as the
    // later one, so a wrong call here would spoil the counts below.
    EXPECT_TRUE(spend_gold(10, [&] { ++restores; }));
    EXPECT_FALSE(has_modal_views());

    // Left empty for the rows without a callback. Calling an empty std::function throws, so these
    // rows also prove that the prompt checks it first.
    std::function<void()> restore;
    if (c.with_callback) restore = [&] { ++restores; };
    EXPECT_FALSE(spend_gold(25, restore));
    auto prompt = the_modal<ui::not_enough_gold>();
    ASSERT_NE(prompt, nullptr);
    // 25 - 10 = 15. The prompt holds the number but doesn't display it, as the search of the
    // screen text below confirms.
    EXPECT_EQ(prompt->gold_missing, 15);
    EXPECT_EQ(heard(), (std::vector<std::string>{"ui/SFX_Cash_Out.wav", "ui/SFX_Notice.wav"}));
    EXPECT_EQ(prompt->ui.prompt.title->text(), "You need more Gold");
    EXPECT_EQ(prompt->ui.body->text(), "Do you want to get more?");
    EXPECT_EQ(screen().find("15"), std::string::npos) << "the gold prompt shows no amount";

    if (c.how == 0) {
        ASSERT_TRUE(tap(*prompt->ui.prompt.close_button));
    }
    if (c.how == 1) prompt->back();
    if (c.how == 2) {
        ASSERT_TRUE(tap(*prompt->ui.prompt.button));
    }
    if (c.how == 3) full_reset_modals();

    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(prompt->result(), c.result);
    EXPECT_EQ(restores, c.restores_at_close);
    // Only Bank leads to the store. The other ways must leave the stack as it was, and their
    // restore count is already final.
    if (c.how != 2) {
        EXPECT_EQ(stack->size(), 0u);
        return;
    }
    // Bank: the navigator pushes the store on its gold packs; the screen comes back when it is
    // popped.
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"push_store"}));
    ASSERT_EQ(stack->size(), 1u);
    auto store = std::dynamic_pointer_cast<ui::store_view>(stack->top());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->mode, ui::store_view::mode_type::gold_packs);
    // Popping runs the callback that push_store handed to the store. Only now may the restore
    // happen, and the total must be one, not one for the prompt and another for the store.
    stack->pop_window();
    EXPECT_EQ(restores, c.with_callback ? 1 : 0);
    EXPECT_EQ(stack->size(), 0u);
}

// The last argument turns the name field into the test name. GoogleTest accepts only letters,
// digits and underscores there and needs each name to be unique, which a new row must respect.
INSTANTIATE_TEST_SUITE_P(
    cases, gold_ways,
    ::testing::Values(gold_way{"close_with_callback", true, 0, ui::not_enough_gold::RESULT_CANCEL, 1},
                      gold_way{"close_without_callback", false, 0, ui::not_enough_gold::RESULT_CANCEL, 0},
                      gold_way{"back_with_callback", true, 1, ui::not_enough_gold::RESULT_CANCEL, 1},
                      gold_way{"bank_with_callback", true, 2, ui::not_enough_gold::RESULT_STORE, 0},
                      gold_way{"bank_without_callback", false, 2, ui::not_enough_gold::RESULT_STORE, 0},
                      gold_way{"full_reset", true, 3, std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(funds_prompts_test, a_store_dropped_after_the_player_is_gone_restores_nothing) {
    int restores = 0;
    spend_gold(25, [&] { ++restores; });
    ASSERT_TRUE(tap(*the_modal<ui::not_enough_gold>()->ui.prompt.button));
    ASSERT_EQ(stack->size(), 1u);
    // The player goes while the store is still on the stack. The pop that follows must not lead
    // back to a screen that needs the player, so the counter stays at 0.
    velmora2::Player_Destroy();
    stack->pop_window();
    EXPECT_EQ(restores, 0);
}

struct ditch_way {
    const char* name;
    // The numbering differs from gold_way: here 0 is the main button and 1 the close button.
    int how;  // 0 Ditch, 1 close button, 2 Back, 3 full reset
    // Needed beside received: closing and Back call the handler with nullopt, the full reset
    // doesn't call it at all, and received is empty in both cases.
    int calls;
    std::optional<ui::ditch_confirm::result_code> received;
};
void PrintTo(const ditch_way& c, std::ostream* os) { *os << c.name; }

class ditch_ways : public funds_prompts_test, public ::testing::WithParamInterface<ditch_way> {};

TEST_P(ditch_ways, report_the_ditch_or_nothing_and_close_first) {
    const auto& c = GetParam();
    int calls = 0;
    std::optional<ui::ditch_confirm::result_code> received;
    bool closed_before = false;
    // The amount is expected without digit grouping, as plain 1234567.
    ui::ditch_confirm::show(1234567, std::string("ui/icons/ico_weed:filtered"),
                            [&](std::optional<ui::ditch_confirm::result_code> r) {
        ++calls;
        received = r;
        // Looked up inside the handler, because after the tap the dialog is gone in either order.
        closed_before = !has_modal_views();
    });
    auto v = the_modal<ui::ditch_confirm>();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(heard().empty()) << "the confirmation plays nothing";
    EXPECT_EQ(v->ui.amount->text(), "1234567");
    EXPECT_EQ(v->ui.loss_icon->texture(), "ui/icons/ico_weed:filtered");
    EXPECT_EQ(v->ui.prompt.title->text(), "Are you sure?");
    // The frame holds its button under a more general type. The cast is needed to search for the
    // label inside it.
    auto button = std::dynamic_pointer_cast<engine::container_button>(v->ui.prompt.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->find<engine::text_label>("label")->text(), "Ditch!");

    if (c.how == 0) {
        ASSERT_TRUE(tap(*button));
    }
    if (c.how == 1) {
        ASSERT_TRUE(tap(*v->ui.prompt.close_button));
    }
    if (c.how == 2) v->back();
    if (c.how == 3) full_reset_modals();
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(received, c.received);
    // After a full reset the handler has not run, so closed_before still has its initial false and
    // says nothing.
    if (calls) {
        EXPECT_TRUE(closed_before);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, ditch_ways,
                         ::testing::Values(ditch_way{"ditch", 0, 1, ui::ditch_confirm::RESULT_DITCH}, ditch_way{"close", 1, 1, std::nullopt},
                                           ditch_way{"back", 2, 1, std::nullopt},
                                           ditch_way{"full_reset", 3, 0, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(funds_prompts_test, a_ditch_without_icon_or_handler_shows_the_cash_icon_and_closes_cleanly) {
    // No icon selects the small cash icon, and with no handler the tap must still close the dialog
    // and store its result.
    ui::ditch_confirm::show(250, std::nullopt);
    auto v = the_modal<ui::ditch_confirm>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ui.loss_icon->texture(), "ui/ico_cash_small:filtered");
    ASSERT_TRUE(tap(*v->ui.prompt.button));
    EXPECT_FALSE(has_modal_views());
    // The local shared_ptr keeps the view alive after it closes, so the result can still be read.
    EXPECT_EQ(v->result(), ui::ditch_confirm::RESULT_DITCH);
}

}  // namespace
