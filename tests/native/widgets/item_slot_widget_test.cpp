// The equipment slot widget and the shop's tab strip: the picture arrives with every item set,
// shakes and equip animations run on the frame loop and end by themselves, a tab click focuses
// the tab and notifies its index, and focusing by code notifies nothing.

#include <gtest/gtest.h>

#include "native/widgets/game_widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using velmora2::native::item_slot_widget;
using velmora2::native::item_slots_tab;

class item_slot_widget_test : public velmora_test::headless {};

TEST_F(item_slot_widget_test, the_picture_arrives_with_each_item_and_animations_end_by_themselves) {
    auto w = std::make_shared<item_slot_widget>(3);
    int arrived = 0;
    auto c = w->downloaded.connect_scoped([&] { ++arrived; });
    w->setItem(5);
    w->setItem(0);
    EXPECT_EQ(arrived, 2);
    EXPECT_TRUE(w->empty());
    w->setDeliveringItem(-7);
    EXPECT_EQ(w->getDeliveringItemID(), -1);
    w->setDeliveringItem(12);
    EXPECT_EQ(w->getDeliveringItemID(), 12);
    w->startShakeAnimation();
    w->startEquipAnimation();
    EXPECT_TRUE(w->shaking());
    tick(1.0);
    tick(0);
    EXPECT_FALSE(w->shaking());
    EXPECT_EQ(w->shake_count(), 1);
    EXPECT_EQ(w->equip_animation_count(), 1);
}

TEST_F(item_slot_widget_test, a_tab_click_focuses_and_notifies_its_index_and_code_focus_notifies_nothing) {
    auto strip = std::make_shared<item_slots_tab>();
    std::vector<int> changes;
    auto c = strip->ItemChanged.connect_scoped([&](int i) { changes.push_back(i); });
    for (int id : {7, 2, 1}) strip->addTab(std::make_shared<item_slot_widget>(id));
    ASSERT_EQ(strip->tab_count(), 3);
    strip->tab(1)->click();
    EXPECT_EQ(strip->focus_index(), 1);
    strip->setFocusItemIndex(2, true);
    strip->setFocusItemIndex(9, false);  // past the tabs: ignored
    EXPECT_EQ(strip->focus_index(), 2);
    EXPECT_TRUE(strip->focus_animated());
    EXPECT_EQ(changes, (std::vector<int>{1}));
    EXPECT_FALSE(strip->tab(3));
}

}  // namespace
