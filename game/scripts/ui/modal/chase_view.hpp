#pragma once
// `ui.chase_view` (module scripts/ui/modal/chase_view): the full-screen chase scene that comes before
// the runaway screen or the bust screen. A modal view whose root is the chase scene, with a Skip
// button laid over it that is offered for a few seconds only.
//
// The screen ends on the first of: the scene's completion signal, a click of Skip, the Back key.
// It ends once: a later signal, click or Back does nothing. Ending stores how it ended as its
// result (`done`); `show` shows it as a dialog, so it is closed and then `on_finished` hears how
// it ended. Dismissed by the full reset it has no result and `on_finished` is not called, so
// nothing of the deal's outcome follows it.
//
// Skip (text "KEY_CHASE_SKIP", style `button_regular`): hidden and disabled at first; drawn at
// scale 0.8 after 1.0 s, grows to 1.1 in 0.1 s and settles at 1.0 in 0.2 s, then takes clicks
// (about 1.3 s); refuses them again after 3.0 s more (about 4.3 s), grows to 1.1 in 0.2 s,
// shrinks to 0.8 in 0.1 s and is hidden (about 4.6 s).
//
// The scene's timeline (`chase_screen` of `ui.animations`) runs from the screen's frame update:
// it is advanced once with 0 s at build time and then with every frame's elapsed seconds, hands
// every property value to the scene and plays the one result sound at its moment; it stops
// with the screen.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/ui/animations/chase_screen.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

// How the chase screen ended.
enum class chase_view_ending { completed, skipped, back_key };

class chase_view : public core::dialog<chase_view_ending> {
public:
    static constexpr core::view_type kind_name = "ui.chase_view";

    static constexpr std::string_view default_city = "NY";
    static constexpr std::string_view skip_texture = "ui/top_hustler/btn_glossy_blue:filtered";

    using ending = chase_view_ending;
    using enum ending;

    // The chase scene under the screen: its root widget, a way to hear its completion and a sink
    // for the timeline's property values.
    struct scene {
        engine::widget_ptr widget;
        std::function<engine::scoped_connection(std::function<void()>)> connect_completed;
        std::function<void(std::string_view name, double value)> set_property;
    };
    struct scene_args {
        std::string city;
        int courier_tag = 1;
        int commodity_id = 1;
        std::int64_t amount = 0;
        bool busted = false;
    };
    using scene_factory = std::function<scene(const scene_args&)>;
    // Where the screens take their scene from; null restores the game's chase widget
    // (`velmora2::native::chase_widget`), told to play as long as the timeline.
    static void set_scene_factory(scene_factory factory);
    static scene make_scene(const scene_args& args);

    // Builds the screen, installs its delegate and shows it as a modal view. `city` is the
    // deal reply's place name ("NY" when there is none); `on_finished` is required.
    static std::shared_ptr<chase_view> show(std::optional<std::string> city, int courier_tag, int commodity_id,
                                            std::int64_t amount, bool busted, core::result_handler<chase_view> on_finished);

    engine::widget_ptr build_ui(const scene_args& args);
    void update(double dt) override;
    void back() override;

    struct ui_record {
        engine::widget_ptr scene;
        std::shared_ptr<engine::text_button> skip;
    } ui;

    // The scene's property values as the timeline last set them.
    const std::map<std::string, double, std::less<>>& scene_state() const { return scene_state_; }
    // True while Skip takes clicks.
    bool skip_offered() const;

private:
    anim::tween_ptr skip_timeline_;
    animations::chase_update timeline_;
    std::function<void(std::string_view, double)> scene_sink_;
    std::map<std::string, double, std::less<>> scene_state_;
};

}  // namespace ui
