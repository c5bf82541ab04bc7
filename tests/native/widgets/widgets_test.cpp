#include "native/widgets/widgets.hpp"

#include <gtest/gtest.h>

#include "engine/core/service.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace native = velmora2::native;

class native_widgets_test : public velmora_test::headless {
protected:
    void SetUp() override {
        velmora_test::headless::SetUp();
        native::register_widget_kinds();
        engine::text_styles().set_provider([](std::string_view name) -> engine::text_style_ptr {
            return std::make_shared<engine::text_style>(name == "small" ? 10 : 12, engine::color{}, "Dimbo Regular.ttf");
        });
    }
};

TEST_F(native_widgets_test, registered_kinds_load_from_layout_files_with_their_inherited_properties) {
    native::register_widget_kinds();  // again: nothing changes
    for (const char* kind : {"price_button", "cash_bar", "police_exposure_bar"}) {
        auto w = engine::make_widget(kind);
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_STREQ(w->kind(), kind);
    }
    auto root = engine::load_ui_text(R"({"children": [
      {"kind": "cash_bar", "id": "cash", "texture": "ui/main/bar_topbar_green:filtered", "value": 0.5, "brightness": 2,
       "color": "#FFFFFF80", "text_key": "KEY_CASH"},
      {"kind": "police_exposure_bar", "id": "heat", "heat": 0.25, "text": "Low"},
      {"kind": "price_button", "id": "buy", "currency": "ui/ico_gold_small:filtered", "price": "12", "text": "Boost",
       "tag": 4, "click_sound": "ui/UI_Click.wav"}
    ]})", "bars.ui");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << log_texts(engine::log_level::error)[0];
    auto cash = engine::part<native::cash_bar>(*root, "cash");
    EXPECT_EQ(cash->value(), 0.5);  // a progress bar's property
    EXPECT_EQ(cash->brightness(), 2);
    EXPECT_EQ(cash->text(), "KEY_CASH");
    EXPECT_EQ(engine::part<native::police_exposure_bar>(*root, "heat")->heat(), 0.25);
    auto buy = engine::part<native::price_button>(*root, "buy");
    EXPECT_EQ(buy->tag(), 4);  // every button's property
    EXPECT_EQ(engine::dump_widget_tree(*root),
              "cash_bar #cash \"KEY_CASH\" value 0.5 [ui/main/bar_topbar_green:filtered] brightness 2\n"
              "police_exposure_bar #heat \"Low\" heat 0.25\n"
              "price_button #buy \"Boost\" price \"12\" [ui/ico_gold_small:filtered]\n");
}

TEST_F(native_widgets_test, after_a_platform_reset_they_are_registered_again) {
    engine::reset_services();
    EXPECT_EQ(engine::make_widget("cash_bar"), nullptr);
    native::register_widget_kinds();
    EXPECT_NE(engine::make_widget("cash_bar"), nullptr);
}

// Every layout file of the game loads cleanly and holds the children its code looks up.
TEST_F(native_widgets_test, the_game_layout_files_load_with_their_named_children) {
    struct row {
        const char* path;
        std::vector<const char*> children;
    };
    const std::vector<const char*> stat_bar = {"hint", "progress", "icon", "text", "more", "more_hint", "ribbon",
                                               "ribbon_offset_bottom", "modifier"};
    const row rows[] = {
        {"ui/rp_bar.ui", stat_bar},
        {"ui/cash_bar.ui", stat_bar},
        {"ui/couriers_bar.ui", {"text", "more"}},
        {"ui/gold_bar.ui", {"bar", "text", "more"}},
        {"ui/change_name.ui",
         {"title", "hint", "text", "error", "new_name_pane", "confirm_name_pane", "separator", "new", "change", "confirm", "cancel"}},
    };
    for (const auto& r : rows) {
        auto root = engine::load_ui(r.path);
        for (const char* name : r.children) EXPECT_NE(root->find_child(name), nullptr) << r.path << " " << name;
        EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << r.path << ": " << log_texts(engine::log_level::error)[0];
    }
    auto bar = engine::load_ui("ui/cash_bar.ui");
    EXPECT_NE(std::dynamic_pointer_cast<engine::picture>(bar), nullptr);
    EXPECT_NE(bar->find<velmora2::native::cash_bar>("progress"), nullptr);
    EXPECT_NE(bar->find<engine::button>("more"), nullptr);
    EXPECT_NE(bar->find_child("progress")->find_child("icon")->find_child("ribbon")->find_child("modifier"), nullptr);
}

}  // namespace
