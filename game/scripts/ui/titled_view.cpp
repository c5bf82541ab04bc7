/*
 * Lays out a plain modal window from finished texts: a head row with the title and the close
 * button, then one wrapped label per line. The close button and back() take the same way out,
 * done(RESULT_CANCEL). record_opened stands apart from the class and is also used by windows that
 * do not derive from it.
 */
#include "game/scripts/ui/titled_view.hpp"

#include <utility>

#include "engine/views/view_controller.hpp"
#include "engine/widgets/frame.hpp"
#include "engine/widgets/layout.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
constexpr std::string_view close_sound = "ui/UI_Back.wav";

}  // namespace

engine::widget_ptr titled_view::build_ui(std::string title, std::vector<std::string> lines) {
    const auto& cfg = config();
    auto root = std::make_shared<engine::frame>();
    root->set_id("root");
    root->set_texture(std::string(frame_texture));
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);

    auto head = std::make_shared<engine::horizontal_layout>();
    head->set_spacing(cfg.hspacing);
    ui.title = std::make_shared<engine::text_label>();
    ui.title->set_id("title");
    ui.title->set_text(std::move(title));
    ui.title->set_text_style(text_styles().get("modal_window_title").build());
    // The title takes the spare width of the row, which pushes the close button to the right edge.
    ui.title->set_hsize_policy(engine::size_policy::maximum);
    ui.close = std::make_shared<engine::image_button>();
    ui.close->set_id("close");
    ui.close->set_texture(std::string(close_texture));
    ui.close->set_click_sound(std::string(close_sound));
    head->add_widget(ui.title);
    head->add_widget(ui.close);
    column->add_layout(head);

    for (auto& line : lines) {
        auto label = std::make_shared<engine::text_label>();
        label->set_text(std::move(line));
        label->set_text_style(text_styles().get("small").build());
        label->set_word_wrap(true);
        label->set_hsize_policy(engine::size_policy::maximum);
        column->add_widget(label);
        // The layout already holds the label; this second reference lets code reach the lines by
        // position later. The move comes last because label is empty afterwards.
        ui.lines.push_back(std::move(label));
    }
    root->set_layout(column);
    root->set_origin(0.1, 0.25);
    root->set_width(0.8);

    // The button belongs to the view, so a strong pointer in its handler would form a cycle and
    // keep a closed window alive.
    std::weak_ptr<titled_view> weak = std::static_pointer_cast<titled_view>(shared_from_this());
    keep(ui.close->clicked.connect_scoped(util::bind_weak(weak, [](titled_view& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return root;
}

void titled_view::back() { done(RESULT_CANCEL); }

// The entry follows the prefix directly, so "ui.store_view gold_packs" is recorded as "opened
// ui.store_view gold_packs".
void record_opened(std::string_view entry) { engine::views().record(std::string(opened_prefix).append(entry)); }

}  // namespace ui
