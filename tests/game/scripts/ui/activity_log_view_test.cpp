// The activity report: grouping and order of the deals, the respect, fame and subtitle lines,
// groups opening and closing frame by frame, and the ways out.

#include "game/scripts/ui/activity_log_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <optional>

#include "engine/textures/texture_service.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/db/trade.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::passive_deal;

// The bases bring the dialog helpers used below (tap, text, install_closing_delegate,
// finished_calls) and the native session. The fixture adds two dealers and small readers that turn
// rows and labels into plain values, so that a whole group can be compared at once.
class activity_log_view_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // This override hides the base's SetUp, so that one has to be called by hand. Dealer 7 is the
    // default of entry(); dealer 8 has mark-up in the nickname for the plain-text check.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        velmora2::ProfileDatabase().add({"7", "Vic", 3, "", true});
        velmora2::ProfileDatabase().add({"8", "<b>Lu</b>", 2, "", true});
    }

    // The price is for one unit: a SELL of 5 at 10 is an income of 50. The dealer is looked up by
    // the decimal text of its id, so it should be one of the two added in SetUp.
    static passive_deal entry(std::int64_t id, std::string type, int item, std::int64_t count, std::int64_t price,
                              std::int64_t dealer = 7) {
        return {id, velmora2::ProfileDatabase().get(std::to_string(dealer)), {std::move(type), item, count, price}};
    }

    static std::vector<std::int64_t> ids(const std::vector<passive_deal>& rows) {
        std::vector<std::int64_t> out;
        for (const auto& r : rows) out.push_back(r.id);
        return out;
    }

    static std::string label_text(const engine::widget& w, std::string_view id) {
        auto l = std::dynamic_pointer_cast<engine::text_label>(w.find_child(id));
        return l ? l->text() : "<none>";
    }

    // The figure labels of a group's rows, in order.
    static std::vector<std::string> row_figures(const ui::group_widget& g) {
        std::vector<std::string> out;
        // Children with another id are skipped, so the rows box may hold more than deal rows.
        for (const auto& row : g.body->find_child("rows")->children())
            if (row->id() == "row") out.push_back(label_text(*row, "figure"));
        return out;
    }
};

// SELL deals go into one income group, ordered by count times price; BUYING deals go into one
// group per item, ordered by count alone. Ties keep the order of the input: incomes 20, 20, 40
// come out as deals 3, 1, 2.
TEST_F(activity_log_view_test, sorts_deals_into_groups_in_a_stable_descending_order) {
    struct case_t {
        const char* name;
        std::vector<passive_deal> deals;
        std::vector<std::int64_t> income_rows;
        std::int64_t income_amount;
        std::map<int, std::vector<std::int64_t>> commodity_rows;
    };
    const std::vector<case_t> cases = {
        {"incomes 50, 100, 30", {entry(1, "SELL", 1, 5, 10), entry(2, "SELL", 2, 10, 10), entry(3, "SELL", 1, 3, 10)},
         {2, 1, 3}, 180, {}},
        {"equal incomes keep their order", {entry(1, "SELL", 1, 2, 10), entry(2, "SELL", 3, 4, 5), entry(3, "SELL", 1, 1, 40)},
         {3, 1, 2}, 80, {}},
        {"counts 5, 20, 5", {entry(1, "BUYING", 4, 5, 3), entry(2, "BUYING", 4, 20, 2), entry(3, "BUYING", 4, 5, 1)},
         {}, 0, {{4, {2, 1, 3}}}},
        {"other types left out", {entry(1, "GIFT", 1, 5, 3), entry(2, "BUYING", 2, 1, 2), entry(3, "SELL", 1, 1, 1),
                                  entry(4, "BUYING", 1, 2, 2)},
         {3}, 1, {{1, {4}}, {2, {2}}}},
    };
    for (const auto& c : cases) {
        auto s = ui::sort_deals(c.deals);
        EXPECT_EQ(ids(s.income.rows), c.income_rows) << c.name;
        EXPECT_EQ(s.income.income_amount, c.income_amount) << c.name;
        std::map<int, std::vector<std::int64_t>> got;
        // The whole map is compared, so a group for an item nobody bought would fail the case as
        // well, even with no rows.
        for (const auto& [id, g] : s.commodities) got[id] = ids(g.rows);
        EXPECT_EQ(got, c.commodity_rows) << c.name;
    }
    auto s = ui::sort_deals({entry(1, "BUYING", 4, 5, 3), entry(2, "BUYING", 4, 20, 2), entry(3, "BUYING", 4, 5, 1)});
    EXPECT_EQ(s.commodities[4].total_amount, 30);
    // What was spent plays no part in the order: the row that cost 15 and the one that cost 5 tie
    // on their count of 5.
    EXPECT_EQ(s.commodities[4].total_spent, 15 + 40 + 5);
}

TEST_F(activity_log_view_test, builds_the_groups_with_their_figures_and_texts) {
    auto v = ui::activity_log_view::create({entry(1, "SELL", 1, 5, 10, 8), entry(2, "SELL", 2, 10, 10),
                                            entry(3, "BUYING", 3, 4, 7), entry(4, "BUYING", 3, 6, 2)},
                                           12, 0, 0);
    ASSERT_EQ(v->groups.size(), 2u);
    // The income group comes before the commodity groups whenever there is a sale.
    const auto& income = *v->groups[0];
    EXPECT_EQ(income.title_label->text(), text("KEY_ACTIVITY_INCOME_AMOUNT"));
    EXPECT_EQ(income.amount_label->text(), "150");
    EXPECT_EQ(row_figures(income), (std::vector<std::string>{"100", "50"}));
    EXPECT_EQ(income.header->texture(), ui::income_closed_texture);
    // The nickname stays plain text, never mark-up.
    auto last_row = income.body->find_child("rows")->children().back();
    // The smaller income, 5 x 10 = 50, sorts last, so the last row is the deal of dealer 8.
    EXPECT_EQ(label_text(*last_row, "nickname"), "<b>Lu</b>");
    EXPECT_EQ(label_text(*last_row, "count"), "5");

    const auto& coke = *v->groups[1];
    EXPECT_EQ(coke.title_label->text(), "Coke");
    EXPECT_EQ(coke.amount_label->text(), "10");
    // Commodity rows show counts, while income rows show money. The sum spent, 4 x 7 + 6 x 2 = 40,
    // stands in the body.
    EXPECT_EQ(row_figures(coke), (std::vector<std::string>{"6", "4"}));
    EXPECT_EQ(label_text(*coke.body, "total_spent"), "40");
    EXPECT_EQ(label_text(*coke.body, "left_header"), text("KEY_ACTIVITY_MERCH_BOUGHT_FROM"));

    // Headers change texture when a group opens, so the open textures have to be preloaded too,
    // although every group starts closed.
    const auto& pre = engine::textures().preloaded();
    for (const char* t : {ui::income_closed_texture, ui::income_open_texture, ui::items_closed_texture,
                          ui::items_open_texture})
        EXPECT_NE(std::find(pre.begin(), pre.end(), t), pre.end()) << t;

    // Without a sale there is no income group at all, not an empty one: both groups are
    // commodities, and the first wears the items texture.
    auto only_buying = ui::activity_log_view::create({entry(1, "BUYING", 2, 1, 1), entry(2, "BUYING", 1, 1, 1)}, 0, 0, 0);
    ASSERT_EQ(only_buying->groups.size(), 2u);
    EXPECT_EQ(only_buying->groups[0]->header->texture(), ui::items_closed_texture);
}

TEST_F(activity_log_view_test, respect_fame_and_subtitle_lines) {
    // Respect is shown even at zero, as "+0". Fame of zero or less gives no fame line, and a time
    // away of zero or less gives an empty subtitle.
    struct case_t {
        std::int64_t rp, fame;
        double away;
        std::string respect;
        std::optional<std::string> fame_text;
        std::string subtitle;
    };
    const std::vector<case_t> cases = {
        {40, 3, 7'200, "+40", "+3",
         engine::messages().lookup("KEY_ACTIVITY_REPORT_SUBTITLE", ui::format::duration_string(7'200, true))},
        {0, 0, 0, "+0", std::nullopt, ""},
        {5, -1, -30, "+5", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto v = ui::activity_log_view::create({entry(1, "SELL", 1, 1, 1)}, c.rp, c.fame, c.away);
        EXPECT_EQ(v->get_type(), "ui.activity_log_view");
        EXPECT_EQ(v->ui.title->text(), text("KEY_ACTIVITY_REPORT_TITLE"));
        EXPECT_EQ(v->ui.respect->text(), c.respect);
        // The whole line is left out, not just its text, so the fame label is read only in the
        // case that expects one.
        EXPECT_EQ(v->ui.fame_line != nullptr, c.fame_text.has_value());
        if (c.fame_text) {
            EXPECT_EQ(v->ui.fame->text(), *c.fame_text);
        }
        EXPECT_EQ(v->subtitle->text(), c.subtitle);
        EXPECT_EQ(v->ui.collect_button->text(), text("KEY_ACTIVITY_REPORT_COLLECT"));
    }
}

TEST_F(activity_log_view_test, groups_open_and_close_at_six_per_second) {
    auto v = ui::activity_log_view::create({entry(1, "SELL", 1, 1, 1), entry(2, "BUYING", 1, 2, 1)}, 0, 0, 0);
    ui::core::view_controller().show_modal_view(v);
    install_closing_delegate(v);
    auto& g = *v->groups[0];
    // With a height of zero the products below would all be zero, and the checks on the sliding
    // would prove nothing.
    ASSERT_GT(g.body_max_height, 0);
    const double dt = 1.0 / 24;  // a quarter of an opening per frame, binary exact
    EXPECT_EQ(g.clip_widget->size().y, 0);

    ASSERT_TRUE(tap(*g.header));
    // The direction is 1 while opening, -1 while closing and 0 at rest; a click counts only at
    // rest.
    EXPECT_EQ(g.animation_dir, 1);
    EXPECT_EQ(g.header->texture(), ui::income_open_texture);
    std::vector<double> values;
    for (int i = 0; i < 4; ++i) {
        engine::frames().tick(dt);
        values.push_back(g.value);
        if (i == 1) {
            g.click();  // ignored while it moves
            EXPECT_EQ(g.animation_dir, 1);
        }
    }
    EXPECT_EQ(values, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(g.animation_dir, 0);
    // The fallback of -1 can't equal a positive height, so a height that was never requested fails
    // here.
    EXPECT_DOUBLE_EQ(g.clip_widget->requested_height().value_or(-1), g.body_max_height);
    EXPECT_DOUBLE_EQ(g.body->requested_origin().y, 0);
    EXPECT_DOUBLE_EQ(g.arrow_rotation, -0.5 * std::numbers::pi);
    EXPECT_EQ(v->groups[1]->value, 0);  // groups move on their own

    g.click();
    EXPECT_EQ(g.animation_dir, -1);
    engine::frames().tick(dt);
    EXPECT_DOUBLE_EQ(g.value, 0.75);
    EXPECT_DOUBLE_EQ(g.clip_widget->requested_height().value_or(-1), 0.75 * g.body_max_height);
    // The body slides while the clip grows, keeping their lower edges together: at 0.75 the body
    // starts at -0.25 of its height and ends at 0.75, just where the clip ends.
    EXPECT_DOUBLE_EQ(g.body->requested_origin().y, -0.25 * g.body_max_height);
    EXPECT_EQ(g.header->texture(), ui::income_open_texture);  // until the closing ends
    for (int i = 0; i < 3; ++i) engine::frames().tick(dt);
    EXPECT_EQ(g.value, 0);
    EXPECT_EQ(g.animation_dir, 0);
    EXPECT_EQ(g.header->texture(), ui::income_closed_texture);
}

TEST_F(activity_log_view_test, collect_and_back_finish_it_once) {
    for (bool by_back : {false, true}) {
        auto v = ui::activity_log_view::create({entry(1, "SELL", 1, 1, 1)}, 0, 0, 0);
        ui::core::view_controller().show_modal_view(v);
        install_closing_delegate(v);
        // Both rounds share the fixture's counter, so it starts again for each way out.
        finished_calls = 0;
        if (by_back) engine::views().back();
        else ASSERT_TRUE(tap(*v->ui.collect_button));
        // One more back after the view has finished must not report the finish a second time.
        engine::views().back();
        EXPECT_EQ(finished_calls, 1) << by_back;
        EXPECT_FALSE(has_modal_views()) << by_back;
        EXPECT_TRUE(v->groups.empty()) << by_back;  // their frame handlers are gone
    }
}

}  // namespace
