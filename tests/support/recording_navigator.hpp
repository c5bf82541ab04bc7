#pragma once
// The recording navigator: a `ui::navigator` for screens built in tests. Every call is written
// to `calls` as "name" or "name argument" ("show_levelup 3", "open_chat p7", "show_message
// Hello"), in order; messages and their handlers are kept apart as well. It opens nothing: a
// test that needs the screen behind a call builds it, and the shell's own navigator has tests
// of its own. The questions answer what the test set: no tutorial, no new items and no overlay
// views unless told otherwise.
//
//     auto nav = std::make_shared<velmora_test::recording_navigator>();
//     auto view = ui::core::view::builder<ui::main_view>().build(nav);
//     ...
//     EXPECT_EQ(nav->calls, (std::vector<std::string>{"show_store"}));
//
// Header only: it needs the UI kit, which the suites that build screens link already.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/ui/navigator.hpp"

namespace velmora_test {

class recording_navigator : public ui::navigator {
public:
    std::vector<std::string> calls;
    // The texts of `show_message`, and their handlers (empty ones included), in order.
    std::vector<std::string> messages;
    std::vector<std::function<void()>> message_handlers;
    // The callbacks the stores of `push_store` were given, in order.
    std::vector<std::function<void()>> store_pops;

    // What the questions answer.
    bool tutorial = false;
    std::function<bool(std::string_view category, int level)> new_items;
    std::function<ui::core::view_ptr(engine::vec2, double)> tap_view;
    std::function<ui::core::view_ptr(engine::vec2, engine::vec2, double)> swipe_view;

    // The calls named `name` (with or without an argument).
    std::size_t count(std::string_view name) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c == name || (c.size() > name.size() && c.compare(0, name.size(), name) == 0 && c[name.size()] == ' ');
        return n;
    }

    void show_store() override { calls.emplace_back("show_store"); }
    void push_store(std::function<void()> on_popped) override {
        calls.emplace_back("push_store");
        store_pops.push_back(std::move(on_popped));
    }
    void show_vault() override { calls.emplace_back("show_vault"); }
    void show_crew() override { calls.emplace_back("show_crew"); }
    void show_equipment() override { calls.emplace_back("show_equipment"); }
    void show_leaderboard() override { calls.emplace_back("show_leaderboard"); }
    void show_runners_list() override { calls.emplace_back("show_runners_list"); }
    void show_levelup(int level_id) override { calls.push_back("show_levelup " + std::to_string(level_id)); }
    void show_runners_busy() override { calls.emplace_back("show_runners_busy"); }
    void show_message(std::string text, std::function<void()> handler) override {
        calls.push_back("show_message " + text);
        messages.push_back(std::move(text));
        message_handlers.push_back(std::move(handler));
    }
    void open_chat(const std::string& profile_id) override { calls.push_back("open_chat " + profile_id); }
    void close_side_menu() override { calls.emplace_back("close_side_menu"); }
    bool tutorial_running() const override { return tutorial; }
    void tab_changed_in_tutorial(int index) override { calls.push_back("tab_changed_in_tutorial " + std::to_string(index)); }
    ui::core::view_ptr create_tap_view(engine::vec2 point, double angle) override {
        calls.emplace_back("create_tap_view");
        return tap_view ? tap_view(point, angle) : nullptr;
    }
    ui::core::view_ptr create_swipe_view(engine::vec2 from, engine::vec2 to, double angle) override {
        calls.emplace_back("create_swipe_view");
        return swipe_view ? swipe_view(from, to, angle) : nullptr;
    }
    bool has_new_items(std::string_view category, int level) const override {
        return new_items && new_items(category, level);
    }
};

}  // namespace velmora_test
