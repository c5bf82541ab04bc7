#include "engine/widgets/ui_loader.hpp"

#include <gtest/gtest.h>

#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

class ui_loader_test : public velmora_test::headless {
protected:
    void SetUp() override {
        velmora_test::headless::SetUp();
        engine::text_styles().set_provider([](std::string_view name) -> engine::text_style_ptr {
            if (name == "unknown_style") return nullptr;
            return std::make_shared<engine::text_style>(name == "small" ? 10 : 12, engine::color{}, "Dimbo Regular.ttf");
        });
        engine::widget_toolkit().set_message_lookup([](std::string_view key) {
            return key == "KEY_BTN_CANCEL" ? std::string("Cancel") : std::string(key);
        });
    }
};

TEST_F(ui_loader_test, builds_a_tree_with_layouts_free_children_and_kind_properties) {
    auto root = engine::load_ui_text(R"({
      "kind": "frame", "id": "root", "texture": "ui/window_modal_large:filtered",
      "origin": [0.1, 0.3], "size": [0.8, 0.4], "margins": [0.01, 0.01, 0.02, 0.02],
      "layout": {"kind": "vertical_layout", "spacing": 0.01, "items": [
        {"kind": "text_label", "id": "info", "text": "Saved", "text_style": "small", "rows": 2,
         "text_alignment": "center", "vsize_policy": "maximum", "color": "#FF000080"},
        {"kind": "horizontal_layout", "spacing": 0.02, "items": [
          {"kind": "text_button", "id": "cancel", "text_key": "KEY_BTN_CANCEL", "tag": 3,
           "click_sound": "ui/UI_Back.wav", "hsize_policy": "minimum"},
          {"kind": "line_edit", "id": "name", "hint": "Name", "input_format": "text", "max_length": 15}
        ]}
      ]},
      "children": [{"kind": "picture", "id": "badge", "texture": "ui/ico_notification:filtered",
                    "parent_anchor": [1, 0], "self_anchor": [1, 0], "hidden": true}]
    })", "test.ui");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << log_texts(engine::log_level::error)[0];
    ASSERT_STREQ(root->kind(), "frame");
    auto info = engine::part<engine::text_label>(*root, "info");
    EXPECT_EQ(info->text(), "Saved");
    EXPECT_EQ(info->rows(), 2);
    ASSERT_NE(info->text_style(), nullptr);
    EXPECT_EQ(info->text_style()->size(), 10);
    EXPECT_EQ(info->text_alignment(), engine::align::center);
    EXPECT_EQ(*info->text_color(), engine::color_rgba(255, 0, 0, 128));
    auto cancel = engine::part<engine::text_button>(*root, "cancel");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(cancel->tag(), 3);
    EXPECT_EQ(cancel->hsize_policy(), engine::size_policy::minimum);
    EXPECT_EQ(cancel->parent(), root.get());
    EXPECT_EQ(engine::part<engine::line_edit>(*root, "name")->max_length(), 15);
    auto badge = engine::part<engine::picture>(*root, "badge");
    EXPECT_TRUE(badge->hidden());
    EXPECT_EQ(root->layout()->items().size(), 2u);
    EXPECT_EQ(root->layout()->items()[1].nested->spacing(), 0.02);
}

TEST_F(ui_loader_test, bad_input_is_logged_and_skipped) {
    struct row {
        const char* text;
        const char* error;
    };
    const row rows[] = {
        {"{ not json", "ui file 'bad.ui': not valid JSON"},
        {R"({"kind": "sparkle"})", "ui file 'bad.ui': unknown widget kind 'sparkle'"},
        {R"({"kind": "text_label", "texture": "x"})", "ui file 'bad.ui': unknown property 'texture' of text_label"},
        {R"({"kind": "text_label", "text_style": "unknown_style"})", "ui file 'bad.ui': unknown text style 'unknown_style'"},
        {R"({"origin": 5})", "ui file 'bad.ui': property 'origin' expects [x, y]"},
        {R"({"hsize_policy": "huge"})", "ui file 'bad.ui': property 'hsize_policy' expects fixed, minimum, maximum, preferred or expanding"},
        {R"({"layout": {"kind": "diagonal_layout"}})", "ui file 'bad.ui': unknown layout kind 'diagonal_layout'"},
        {R"({"kind": "picture", "scissors": ["a", 0, 1, 1]})", "ui file 'bad.ui': property 'scissors' expects [x, y, w, h]"},
        {R"({"kind": "text_label", "rows": 1e30})", "ui file 'bad.ui': property 'rows' expects a whole number"},
        {R"({"kind": "text_button", "tag": -1e12})", "ui file 'bad.ui': property 'tag' expects a whole number"},
        {R"({"kind": "line_edit", "max_length": 3e9})", "ui file 'bad.ui': property 'max_length' expects a whole number"},
        {R"({"kind": "count_badge", "count": "3"})", "ui file 'bad.ui': property 'count' expects a number"},
        {R"({"kind": "picture", "color": [255, 1e20, 0]})",
         "ui file 'bad.ui': property 'color' expects [r, g, b] or [r, g, b, a] from 0 to 255"},
        {R"({"kind": "picture", "color": [255, 0, 0, 300]})",
         "ui file 'bad.ui': property 'color' expects [r, g, b] or [r, g, b, a] from 0 to 255"},
    };
    for (const auto& r : rows) {
        engine::logs().clear_entries();
        auto w = engine::load_ui_text(r.text, "bad.ui");
        ASSERT_NE(w, nullptr);
        auto errors = log_texts(engine::log_level::error);
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0], r.error);
    }
}

TEST_F(ui_loader_test, a_missing_part_is_logged_and_stood_in_for) {
    auto root = engine::load_ui_text(R"({"children": [{"kind": "picture", "id": "icon"}]})", "bar.ui");
    auto missing = engine::part<engine::text_label>(*root, "text", "bar.ui");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->parent(), nullptr);
    auto wrong = engine::part<engine::button>(*root, "icon", "bar.ui");
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(log_texts(engine::log_level::error),
              (std::vector<std::string>{"ui file 'bar.ui': no child named 'text'", "ui file 'bar.ui': child 'icon' is a picture"}));
}

TEST_F(ui_loader_test, reads_files_from_the_resource_folder_and_never_outside_it) {
    auto missing = engine::load_ui("ui/nothing_here.ui");
    EXPECT_TRUE(missing->children().empty());
    auto outside = engine::load_ui("../CMakeLists.txt");
    EXPECT_EQ(log_texts(engine::log_level::error),
              (std::vector<std::string>{"ui file 'ui/nothing_here.ui': cannot be read",
                                        "ui file '../CMakeLists.txt': the path leaves the resource folder"}));
}

// Every layout file of the game loads cleanly and holds the children its code looks up.
TEST_F(ui_loader_test, the_game_layout_files_load_with_their_named_children) {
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
    EXPECT_NE(bar->find<engine::cash_bar>("progress"), nullptr);
    EXPECT_NE(bar->find<engine::button>("more"), nullptr);
    EXPECT_NE(bar->find_child("progress")->find_child("icon")->find_child("ribbon")->find_child("modifier"), nullptr);
}

TEST_F(ui_loader_test, every_kind_name_makes_its_kind) {
    for (const char* kind : {"widget", "frame", "picture", "decorator", "status_strip", "count_badge", "text_label", "rich_text",
                             "animated_title_label", "text_button", "image_button", "container_button", "badge_button",
                             "price_button", "scroll_area", "clip_area", "progress_bar", "cash_bar", "police_exposure_bar",
                             "line_edit", "tab_view", "scroll_reel", "busy_spinner"}) {
        auto w = engine::make_widget(kind);
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_STREQ(w->kind(), kind);
    }
    EXPECT_EQ(engine::make_widget("button"), nullptr);
}

}  // namespace
