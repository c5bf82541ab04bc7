/*
 * Builds widget trees from JSON layout text and files, then checks both the tree and the exact
 * errors in the log. The loading calls hand back a widget even for bad input, so the log is where
 * a failure shows. The fixture puts small fakes behind the text styles and message keys, which
 * keeps the results independent of the game's own data. Tests that load several texts in a row
 * clear the log before each, so every error list belongs to one load.
 */
#include "engine/widgets/ui_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

// The hooks are set after the base fixture's own set-up, so each test starts with these fakes in
// place.
class ui_loader_test : public velmora_test::headless {
protected:
    void SetUp() override {
        velmora_test::headless::SetUp();
        // The size tells a test which style was asked for: "small" gives 10 and other names 12. A
        // null result is how the provider says that a style does not exist.
        engine::text_styles().set_provider([](std::string_view name) -> engine::text_style_ptr {
            if (name == "unknown_style") return nullptr;
            return std::make_shared<engine::text_style>(name == "small" ? 10 : 12, engine::color{}, "Dimbo Regular.ttf");
        });
        // A key with no text comes back as itself; just the one key used below is translated.
        engine::widget_toolkit().set_message_lookup([](std::string_view key) {
            return key == "KEY_BTN_CANCEL" ? std::string("Cancel") : std::string(key);
        });
    }
};

TEST_F(ui_loader_test, builds_a_tree_with_layouts_free_children_and_kind_properties) {
    // One text covers the ways a widget enters the tree: as an item of a layout, as an item of a
    // layout nested in it, and as a free child placed by anchors.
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
    // The message after << is evaluated only when the check fails, so the first entry is read only
    // from a list that has one.
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << log_texts(engine::log_level::error)[0];
    ASSERT_STREQ(root->kind(), "frame");
    auto info = engine::part<engine::text_label>(*root, "info");
    EXPECT_EQ(info->text(), "Saved");
    EXPECT_EQ(info->rows(), 2);
    ASSERT_NE(info->text_style(), nullptr);
    EXPECT_EQ(info->text_style()->size(), 10);
    EXPECT_EQ(info->text_alignment(), engine::align::center);
    // The last two hex digits are the alpha: 80 in hex is 128.
    EXPECT_EQ(*info->text_color(), engine::color_rgba(255, 0, 0, 128));
    auto cancel = engine::part<engine::text_button>(*root, "cancel");
    // The text came in as a key and has gone through the message lookup.
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(cancel->tag(), 3);
    EXPECT_EQ(cancel->hsize_policy(), engine::size_policy::minimum);
    // The button lies in a nested layout, yet its parent is the root. Layouts only place widgets
    // and are no part of the parent chain.
    EXPECT_EQ(cancel->parent(), root.get());
    EXPECT_EQ(engine::part<engine::line_edit>(*root, "name")->max_length(), 15);
    auto badge = engine::part<engine::picture>(*root, "badge");
    EXPECT_TRUE(badge->hidden());
    // The label and the nested row are the two items. The badge is a free child and is not counted
    // here.
    EXPECT_EQ(root->layout()->items().size(), 2u);
    EXPECT_EQ(root->layout()->items()[1].nested->spacing(), 0.02);
}

TEST_F(ui_loader_test, bad_input_is_logged_and_skipped) {
    struct row {
        const char* text;
        const char* error;
    };
    // Each text has one mistake and must give one message naming the file and the property or kind
    // at fault. Numbers are checked for range as well as type: 3e9 is whole, but it is above
    // 2147483647, the largest 32-bit int, and gets the same message as 1e30. Strings are not
    // converted, so a count of "3" is refused.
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
        // Even text that is not JSON gives a widget, so callers need no null check after a load.
        ASSERT_NE(w, nullptr);
        auto errors = log_texts(engine::log_level::error);
        // Exactly one error, so a bad value is not reported again by a later step.
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0], r.error);
    }
}

TEST_F(ui_loader_test, a_missing_part_is_logged_and_stood_in_for) {
    auto root = engine::load_ui_text(R"({"children": [{"kind": "picture", "id": "icon"}]})", "bar.ui");
    // The file name is passed only for the log: the part is looked up in a tree that is already
    // built.
    auto missing = engine::part<engine::text_label>(*root, "text", "bar.ui");
    ASSERT_NE(missing, nullptr);
    // The widget handed back is not added to the tree, so it can be used without showing up on
    // screen.
    EXPECT_EQ(missing->parent(), nullptr);
    // The child exists but has the wrong type. A widget of the asked type is still returned, and
    // the error names the kind that was found.
    auto wrong = engine::part<engine::button>(*root, "icon", "bar.ui");
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(log_texts(engine::log_level::error),
              (std::vector<std::string>{"ui file 'bar.ui': no child named 'text'", "ui file 'bar.ui': child 'icon' is a picture"}));
}

TEST_F(ui_loader_test, reads_files_from_the_resource_folder_and_never_outside_it) {
    auto missing = engine::load_ui("ui/nothing_here.ui");
    EXPECT_TRUE(missing->children().empty());
    // A path that climbs out gets its own error, distinct from that of a file that is not there.
    auto outside = engine::load_ui("../CMakeLists.txt");
    EXPECT_EQ(log_texts(engine::log_level::error),
              (std::vector<std::string>{"ui file 'ui/nothing_here.ui': does not exist",
                                        "ui file '../CMakeLists.txt': the path leaves the resource folder"}));
}

// What is in a layout file's place is named, not read as a text that is no JSON.
TEST_F(ui_loader_test, a_folder_in_place_of_a_layout_file_is_named_as_one) {
    // The resource folder is moved to the test's data folder, where a directory can be made under
    // the layout file's name.
    engine::widget_toolkit().set_resource_root(data_dir().string());
    std::filesystem::create_directories(data_dir() / "ui" / "cash_bar.ui");
    auto root = engine::load_ui("ui/cash_bar.ui");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(log_texts(engine::log_level::error),
              std::vector<std::string>{"ui file 'ui/cash_bar.ui': is a folder, not a file"});
}

TEST_F(ui_loader_test, every_kind_name_makes_its_kind) {
    for (const char* kind : {"widget", "frame", "picture", "decorator", "status_strip", "count_badge", "text_label", "rich_text",
                             "animated_title_label", "text_button", "image_button", "container_button", "badge_button",
                             "scroll_area", "clip_area", "progress_bar", "line_edit", "tab_view", "scroll_reel", "busy_spinner"}) {
        auto w = engine::make_widget(kind);
        ASSERT_NE(w, nullptr) << kind;
        // The kind string of a widget is the same name that makes it, so a kind read from a widget
        // can be used in a layout file.
        EXPECT_STREQ(w->kind(), kind);
    }
    // button is a type that other kinds share, not a kind a file can ask for. make_widget answers
    // an unknown name with null, unlike the loading calls.
    EXPECT_EQ(engine::make_widget("button"), nullptr);
    // The game's own widgets are not the engine's: the native core registers them.
    EXPECT_EQ(engine::make_widget("cash_bar"), nullptr);
}

TEST_F(ui_loader_test, layouts_take_their_alignment_as_layout_alignment_flags) {
    auto root = engine::load_ui_text(R"({"size": [1, 1], "layout": {"kind": "horizontal_layout",
      "layout_alignment_flags": "right", "items": [{"kind": "picture", "id": "icon", "size": [0.2, 0.1], "hsize_policy": "fixed"}]}})",
                                     "row.ui");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    EXPECT_EQ(root->layout()->alignment(), engine::align::right);
    // The icon keeps its width of 0.2 in a row 1 wide, so aligned right it starts at 1 - 0.2 =
    // 0.8.
    EXPECT_NEAR(engine::part<engine::picture>(*root, "icon")->geometry().left(), 0.8, 1e-9);
    // One name only: the builders' and the files' name of this property is the same.
    engine::logs().clear_entries();
    engine::load_ui_text(R"({"layout": {"kind": "vertical_layout", "alignment": "right"}})", "row.ui");
    EXPECT_EQ(log_texts(engine::log_level::error),
              (std::vector<std::string>{"ui file 'row.ui': unknown property 'alignment' of vertical_layout"}));
}

TEST_F(ui_loader_test, a_file_nested_too_deeply_is_refused_whole) {
    // Nested through children and through layouts; the parser drops what lies too deep, and
    // nothing is built of the file, at any depth from just past the limit to far beyond it.
    auto nest = [](int levels, bool through_layouts) {
        // A level through children wraps its content in two brackets, an object and a list; one
        // through a layout wraps it in three. Around the innermost {} that makes 200 for 100
        // levels of children and 198 for 66 of layouts, which load. 101 and 67 levels make 202 and
        // 201, past the limit of 200.
        std::string open = through_layouts ? R"({"layout": {"kind": "layer_layout", "items": [)" : R"({"children": [)";
        std::string close = through_layouts ? "]}}" : "]}";
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        text += "{}";
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    struct row {
        int levels;
        bool through_layouts;
        bool loads;
    };
    const row rows[] = {{100, false, true}, {66, true, true}, {101, false, false}, {67, true, false}, {100000, false, false},
                        {100000, true, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.levels);
        engine::logs().clear_entries();
        auto root = engine::load_ui_text(nest(r.levels, r.through_layouts), "deep.ui");
        ASSERT_NE(root, nullptr);
        if (r.loads) {
            EXPECT_TRUE(log_texts(engine::log_level::error).empty());
            int depth = 0;
            // The walk follows the first child down to a widget without children. It works for
            // both ways of nesting, since a layout's items are children of the widget that has the
            // layout.
            for (const engine::widget* w = root.get(); !w->children().empty(); w = w->children()[0].get()) ++depth;
            EXPECT_EQ(depth, r.levels);
        } else {
            EXPECT_EQ(log_texts(engine::log_level::error),
                      (std::vector<std::string>{"ui file 'deep.ui': nested deeper than 200 levels"}));
            // Not even the outer levels, which lie within the limit, are kept.
            EXPECT_TRUE(root->children().empty());
        }
    }
}

}  // namespace
