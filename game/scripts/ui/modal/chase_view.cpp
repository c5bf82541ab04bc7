/*
 * Plays the chase scene full screen with a Skip button over it until the scene completes, Skip is
 * clicked or Back is pressed. `show` packs its arguments into `scene_args` and builds the view;
 * `build_ui` takes the scene from the installed factory or from `game_scene`, connects the signals
 * and runs both timelines once with 0 s. From then on `update` gives the same elapsed time to the
 * Skip timeline and the scene timeline. Completion, Skip and Back all go through `done`, and a
 * stored result stops both timelines.
 */
#include "game/scripts/ui/modal/chase_view.hpp"

#include <utility>

#include "engine/core/assertion.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

namespace {

// One record serves all chase screens: `set_scene_factory` writes it and `make_scene` reads it at
// each build, so a new factory affects only screens built afterwards.
struct chase_view_state {
    chase_view::scene_factory factory;
};
chase_view_state& state() { return velmora2::process_record<chase_view_state>(); }

// The game's chase widget, playing for as long as the screen's timeline runs so that the
// result sound, the overlay and the fade all come before it completes.
chase_view::scene game_scene(const chase_view::scene_args& a) {
    auto w = std::make_shared<velmora2::native::chase_widget>(a.city, a.courier_tag, a.commodity_id, a.amount,
                                                              a.busted);
    w->set_id("chase");
    w->set_play_time(animations::chase_scene_length);
    chase_view::scene s;
    s.widget = w;
    // The connector holds the widget weakly, so keeping the connector does not keep the widget
    // alive; once the widget is gone it returns an empty connection.
    std::weak_ptr<velmora2::native::chase_widget> weak = w;
    s.connect_completed = [weak](std::function<void()> handler) {
        auto widget = weak.lock();
        if (!widget) return engine::scoped_connection();
        return widget->AnimationCompleted.connect_scoped(
            [handler = std::move(handler)](velmora2::native::chase_widget&) { handler(); });
    };
    // `set_property` stays empty here, so with this scene the timeline's values are only recorded
    // in `scene_state_`.
    return s;
}

using weak_button = std::weak_ptr<engine::text_button>;

// Holds the button weakly, so a tween that outlives its button does nothing. `then` is attached
// only when given, because calling an empty `std::function` throws.
anim::tween_ptr scale(weak_button b, double from, double to, double time, std::function<void()> then = nullptr) {
    anim::lerp<double>::params p;
    p.time = time;
    p.from = from;
    p.to = to;
    p.property = [b](const double& s) {
        if (auto button = b.lock()) button->set_scale(s);
    };
    if (then) p.on_finished.push_back([then = std::move(then)](anim::tween&) { then(); });
    return anim::lerp<double>::create(std::move(p));
}

anim::tween_ptr wait(double time, std::function<void()> then) {
    anim::delay::params p;
    p.time = time;
    p.on_finished.push_back([then = std::move(then)](anim::tween&) { then(); });
    return anim::delay::create(std::move(p));
}

// The Skip button's timeline: offered from about 1.3 s to about 4.3 s.
anim::tween_ptr skip_timeline(weak_button b) {
    // Turns a routine on a button into a callback without arguments that is skipped when the
    // button is gone.
    auto with = [b](auto routine) {
        return [b, routine] {
            if (auto button = b.lock()) routine(*button);
        };
    };
    // Clicks are accepted only between the two animations: `enable` waits for the settling to end
    // (1.0 + 0.1 + 0.2 = 1.3 s), and `disable` comes before the closing growth starts.
    return anim::sequence::create({{
        wait(1.0, with([](engine::text_button& s) {
                 s.set_scale(0.8);
                 s.show();
             })),
        scale(b, 0.8, 1.1, 0.1),
        scale(b, 1.1, 1.0, 0.2, with([](engine::text_button& s) { s.enable(); })),
        wait(3.0, with([](engine::text_button& s) { s.disable(); })),
        scale(b, 1.0, 1.1, 0.2),
        scale(b, 1.1, 0.8, 0.1, with([](engine::text_button& s) { s.hide(); })),
    }});
}

}  // namespace

void chase_view::set_scene_factory(scene_factory factory) { state().factory = std::move(factory); }

chase_view::scene chase_view::make_scene(const scene_args& args) {
    const auto& factory = state().factory;
    return factory ? factory(args) : game_scene(args);
}

std::shared_ptr<chase_view> chase_view::show(std::optional<std::string> city, int courier_tag, int commodity_id,
                                             std::int64_t amount, bool busted,
                                             core::result_handler<chase_view> on_finished) {
    util::ensure(static_cast<bool>(on_finished), "chase_view.show: on_finished is required");
    scene_args args;
    // A missing name and an empty one both become `default_city`.
    args.city = city && !city->empty() ? std::move(*city) : std::string(default_city);
    args.courier_tag = courier_tag;
    args.commodity_id = commodity_id;
    args.amount = amount;
    args.busted = busted;
    return core::show_dialog(core::view::builder<chase_view>().build(args), std::move(on_finished));
}

engine::widget_ptr chase_view::build_ui(const scene_args& args) {
    scene s = make_scene(args);
    util::ensure(s.widget != nullptr, "chase_view: the scene has no widget");
    ui.scene = s.widget;
    ui.scene->set_origin(0, 0);
    ui.scene->set_size(1, 1);  // full screen
    // Must be set before the timeline's first step below, which may already hand values to the
    // sink.
    scene_sink_ = std::move(s.set_property);

    // The handlers kept by the view capture it weakly; a shared pointer in them would make the
    // view own itself and never be freed. `shared_from_this` needs the view to be owned by a
    // shared pointer already.
    std::weak_ptr<chase_view> weak = std::static_pointer_cast<chase_view>(shared_from_this());
    if (s.connect_completed) {
        keep(s.connect_completed([weak] {
            if (auto self = weak.lock()) self->done(completed);
        }));
    }

    ui.skip = std::make_shared<engine::text_button>();
    ui.skip->set_id("skip");
    ui.skip->set_texture(std::string(skip_texture));
    ui.skip->set_text_style(text_styles().get("button_regular").build());
    ui.skip->set_text(engine::messages().lookup("KEY_CHASE_SKIP"));
    ui.skip->set_self_anchor({0.5, 1});
    ui.skip->set_parent_anchor({0.5, 0.95});
    ui.skip->hide();
    ui.skip->disable();
    keep(ui.skip->clicked.connect_scoped(
        util::bind_weak(weak, [](chase_view& self, engine::button&) { self.done(skipped); })));
    ui.scene->add_child(ui.skip);
    skip_timeline_ = skip_timeline(ui.skip);

    // The timeline's routines hold the view weakly: the view holds the timeline. Its first step
    // runs here, before the view has its native view (so before `valid()`): only the lock.
    timeline_ = animations::chase_screen(
        [weak](std::string_view name, double value) {
            auto self = weak.lock();
            if (!self) return;
            // The map's transparent comparison finds a `string_view` directly; a string is built
            // only for a name seen for the first time.
            auto it = self->scene_state_.find(name);
            if (it == self->scene_state_.end()) {
                self->scene_state_.emplace(std::string(name), value);
            } else {
                it->second = value;
            }
            if (self->scene_sink_) self->scene_sink_(name, value);
        },
        [] {}, args.busted);
    skip_timeline_->update(0);
    timeline_(0);
    return ui.scene;
}

void chase_view::update(double dt) {
    // The condition is tested again before the scene timeline, so a view that ended or became
    // invalid during the Skip step does not advance its scene.
    if (!valid() || result()) return;
    if (skip_timeline_) skip_timeline_->update(dt);
    if (timeline_ && valid() && !result()) timeline_(dt);
}

// Visibility alone is not enough: at about 1.2 s or 4.4 s the button is drawn but still disabled,
// and this returns false.
bool chase_view::skip_offered() const { return ui.skip && ui.skip->visible() && ui.skip->effectively_enabled(); }

void chase_view::back() { done(back_key); }

}  // namespace ui
