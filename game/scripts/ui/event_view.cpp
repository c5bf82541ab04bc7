#include "game/scripts/ui/event_view.hpp"

#include <algorithm>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/random_source.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view default_title_key = "KEY_PROFILE_RENEW";
constexpr std::string_view tip_key_pattern = "KEY_GAME_TIP_%d";
// The empty band above the busy row, as a fraction of the screen height.
constexpr double top_band_height = 0.015;

// What the busy overlay keeps for the whole process: the last generation given out, so that a
// ticket kept from before a full reset never matches a holder of the game after it, and where
// the tips are drawn from.
struct busy_overlay_process {
    std::uint64_t last_generation = 0;
    util::random_picker random;
};

busy_overlay_process& process() { return velmora2::process_record<busy_overlay_process>(); }

std::uint64_t next_generation() { return ++process().last_generation; }

// A session record: the full reset force-closes the overlay and then drops it.
struct busy_overlay_state {
    std::shared_ptr<event_view> overlay;
    struct holder {
        std::uint64_t serial;
        std::string title;
    };
    std::vector<holder> holders;  // in show order
    std::uint64_t generation = next_generation();
    std::uint64_t next_serial = 1;
};

busy_overlay_state& state() { return velmora2::session_record<busy_overlay_state>(); }

int draw(int low, int high) { return process().random.pick(low, high); }

std::string default_title() { return engine::messages().lookup(default_title_key); }

}  // namespace

// --- the shared overlay ---

event_view::ticket event_view::show(std::optional<std::string> title) {
    auto& s = state();
    if (s.overlay && !core::view_controller().is_modal(*s.overlay)) {
        // Someone took the overlay down behind its holders' backs (closing every modal view
        // without a force close first): its holders are gone with it, as after a force close.
        s.holders.clear();
        s.generation = next_generation();
        s.overlay.reset();
    }
    if (!s.overlay) {
        s.overlay = create(default_title());
        core::view_controller().show_modal_view(s.overlay, true);
    }
    ticket t{s.generation, s.next_serial++};
    s.holders.push_back({t.serial, title ? std::move(*title) : default_title()});
    s.overlay->set_text(s.holders.back().title);
    return t;
}

void event_view::close(const ticket& holder) {
    auto& s = state();
    if (holder.generation != s.generation) return;
    auto it = std::find_if(s.holders.begin(), s.holders.end(),
                           [&](const busy_overlay_state::holder& h) { return h.serial == holder.serial; });
    if (it == s.holders.end()) return;
    s.holders.erase(it);
    if (!s.holders.empty()) {
        if (s.overlay) s.overlay->set_text(s.holders.back().title);
        return;
    }
    if (auto overlay = std::exchange(s.overlay, nullptr)) core::view_controller().close_modal_view(*overlay);
}

void event_view::force_close() {
    auto& s = state();
    s.holders.clear();
    s.generation = next_generation();
    if (auto overlay = std::exchange(s.overlay, nullptr)) core::view_controller().close_modal_view(*overlay);
}

std::size_t event_view::count() { return state().holders.size(); }

std::vector<std::string> event_view::titles() {
    std::vector<std::string> out;
    for (const auto& h : state().holders) out.push_back(h.title);
    return out;
}

std::shared_ptr<event_view> event_view::shared() { return state().overlay; }

std::uint64_t event_view::generation() { return state().generation; }

void event_view::set_random_source(random_source source) { process().random.set(std::move(source)); }

// --- a busy view ---

std::shared_ptr<event_view> event_view::create(std::optional<std::string> text) {
    return core::view::builder<event_view>().build(std::move(text));
}

engine::widget_ptr event_view::build_ui(std::optional<std::string> initial_text) {
    const auto& cfg = config();
    const auto& styles = text_styles();

    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("event_view");
    ui.frame->set_texture(std::string(frame_texture));
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    ui.frame->set_layout(column);

    auto band = std::make_shared<engine::widget>();
    band->set_height(top_band_height);
    band->set_vsize_policy(engine::size_policy::fixed);
    column->add_widget(band);

    // Spinner and text stand together in the middle of the row.
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    auto left = std::make_shared<engine::widget>();
    left->set_hsize_policy(engine::size_policy::maximum);
    row->add_widget(left);
    auto spinner = std::make_shared<engine::busy_spinner>();
    spinner->set_id("spinner");
    spinner->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(spinner);
    ui.event_text = std::make_shared<engine::text_label>();
    ui.event_text->set_id("event_text");
    ui.event_text->set_text_style(styles.get("normal_hl").build());
    ui.event_text->set_text_alignment(engine::align::center);
    ui.event_text->set_hsize_policy(engine::size_policy::minimum);
    ui.event_text->set_word_wrap(false);
    row->add_widget(ui.event_text);
    auto right = std::make_shared<engine::widget>();
    right->set_hsize_policy(engine::size_policy::maximum);
    row->add_widget(right);
    column->add_layout(row);

    // One tip per busy view, drawn now.
    tip_number = std::clamp(draw(first_tip, last_tip), first_tip, last_tip);
    ui.tip = std::make_shared<engine::text_label>();
    ui.tip->set_id("tip");
    ui.tip->set_text_style(styles.get("hint_grey_normal").build());
    ui.tip->set_rows(3);
    ui.tip->set_word_wrap(true);
    ui.tip->set_text_alignment(engine::align::center);
    ui.tip->set_text(engine::messages().lookup(engine::message_key(tip_key_pattern, tip_number)));
    column->add_widget(ui.tip);

    if (initial_text) set_text(std::move(*initial_text));

    // Full width at its preferred height, centred vertically.
    ui.frame->set_width(1);
    const double h = ui.frame->preferred_size().y;
    ui.frame->set_size(1, h);
    ui.frame->set_origin(0, (1 - h) / 2);
    return ui.frame;
}

void event_view::set_text(std::string t) {
    text = std::move(t);
    if (ui.event_text) ui.event_text->set_text(text);
}

}  // namespace ui
