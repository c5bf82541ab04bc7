// The deal rows and the deal card: their texts, pictures and results.

#include "game/scripts/ui/deal_widgets.hpp"

#include <gtest/gtest.h>

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace deal = velmora2::deal;

class deal_widgets_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
    }
};

TEST_F(deal_widgets_test, completed_deal_row_shows_the_deal_and_how_long_ago) {
    const double now = start_time;
    struct case_t {
        int type;
        double ts;
        std::string arrow, action, time;
    };
    const std::vector<case_t> cases = {
        {deal::PURCHASE, now - 30, "ui/ico_arrow_green:filtered",
         engine::messages().lookup("KEY_COMPLETE_DEAL_BOUGHT", "Pills"), text("KEY_TIME_HINT_MOMENTS_AGO")},
        {deal::SALE, now - 3 * 86'400, "ui/ico_arrow_orange:filtered",
         engine::messages().lookup("KEY_COMPLETE_DEAL_SOLD", "Pills"), ui::format::date_string(now - 3 * 86'400)},
    };
    for (const auto& c : cases) {
        ui::deal_record r;
        r.type = c.type;
        r.item = ui::deal_item{2, 12, 35, 0};
        r.ts = c.ts;
        auto w = ui::completed_deal_widget::create(r);
        EXPECT_EQ(w->ui.root_widget->texture(), "ui/tab_side_menu:filtered");
        EXPECT_EQ(w->ui.item_icon->item_id(), 2);
        EXPECT_EQ(w->ui.item_icon->texture(), ui::config().commodity_icons.at(1));
        EXPECT_EQ(w->ui.count->text(), "12");
        EXPECT_EQ(w->ui.price->text(), "35");
        EXPECT_EQ(w->ui.arrow->texture(), c.arrow);
        EXPECT_EQ(w->ui.action->text(), c.action);
        EXPECT_EQ(w->ui.time->text(), c.time);
        EXPECT_NE(w->ui.time->text(), ui::format::date_string(now)) << "the deal's date, not today's";
    }
}

TEST_F(deal_widgets_test, deal_card_fills_only_from_a_complete_record) {
    struct case_t {
        const char* name;
        int type;
        bool with_courier;
        std::optional<std::string> nickname;
        std::string shown_name, action;
    };
    const std::vector<case_t> cases = {
        {"a dealer's nickname", deal::SALE, true, "Vic", "Vic", text("KEY_BOUGHT")},
        {"a lab", deal::BUY, true, std::nullopt, text("KEY_LAB"), text("KEY_SOLD")},
        {"a junkie", deal::SALE, true, std::nullopt, text("KEY_JUNKIE"), text("KEY_BOUGHT")},
        {"no runner", deal::BUY, false, "Vic", "", ""},
    };
    for (const auto& c : cases) {
        ui::deal_record r;
        r.type = c.type;
        r.item = ui::deal_item{1, 3, 0, 1500};
        r.owner = ui::deal_owner{c.nickname};
        if (c.with_courier) r.courier = 4;
        auto v = ui::deal_card_view::create(r);
        EXPECT_EQ(v->ui.name->text(), c.shown_name) << c.name;
        EXPECT_EQ(v->ui.action->text(), c.action) << c.name;
        EXPECT_EQ(v->ui.place->text(), c.with_courier ? text("KEY_DEAL_CARD_GEONAME_UNKNOWN") : "") << c.name;
        EXPECT_EQ(v->ui.price->text(), c.with_courier ? "x3 = $4.5 k" : "") << c.name;
        EXPECT_EQ(v->ui.contact->text(), text("KEY_DEAL_CARD_CONTACT"));
        EXPECT_EQ(v->ui.ok->text(), text("KEY_DEAL_CARD_OK"));
    }
}

TEST_F(deal_widgets_test, deal_card_results) {
    using R = ui::deal_card_view::result_type;
    for (auto [how, expected] : {std::pair{0, R::BTN_CONTACT}, std::pair{1, R::BTN_OK}, std::pair{2, R::BTN_OK}}) {
        std::optional<R> seen;
        auto v = ui::core::show_dialog(ui::deal_card_view::create({}), [&seen](std::optional<R> r) { seen = r; });
        v->move_to(0.2, 0.3);
        EXPECT_DOUBLE_EQ(v->get_origin().x, 0.2);
        if (how == 0) ASSERT_TRUE(tap(*v->ui.contact));
        else if (how == 1) ASSERT_TRUE(tap(*v->ui.ok));
        else engine::views().back();
        EXPECT_EQ(seen, expected) << how;
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(deal_widgets_test, own_offer_and_order_rows) {
    log_in(login_reply("23", "Rook"));
    EXPECT_EQ(ui::own_avatar_picture(23), "ui/avatars/avatar4");
    EXPECT_EQ(ui::own_avatar_picture(9), "ui/avatars/avatar10");
    EXPECT_EQ(ui::own_avatar_picture(0), "ui/avatars/avatar1");

    auto offer = ui::my_offer_widget::create();
    offer->set_offer({120, 7});
    EXPECT_EQ(offer->ui.root->texture(), ui::config().offer_style.row_texture);
    EXPECT_EQ(offer->ui.avatar->texture(), "ui/avatars/avatar4");
    EXPECT_EQ(offer->ui.nickname->text(), "Rook");
    EXPECT_EQ(offer->ui.price->text(), "$120");
    EXPECT_EQ(offer->ui.count->text(), "7");

    auto order = ui::my_order_widget::create({1, 1});
    order->set_order({45, 300});
    EXPECT_EQ(order->ui.root->texture(), ui::config().order_style.row_texture);
    EXPECT_EQ(order->ui.price->text(), "$45");
    EXPECT_EQ(order->ui.count->text(), "300");
}

}  // namespace
