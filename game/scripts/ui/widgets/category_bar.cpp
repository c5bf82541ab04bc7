/*
 * Builds a strip of equally wide category buttons and switches their looks. A button's index is
 * its tag, its place in `buttons` and the number passed to `on_tap`, so the caller can hand a
 * tapped tag straight to `show_selected_category`. The bar remembers no selection: the caller
 * keeps it and passes in the previous one.
 */
#include "game/scripts/ui/widgets/category_bar.hpp"

#include <cstddef>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui::widgets {

category_bar build_category_bar(std::string id, std::string_view texture, std::span<const category_button> buttons,
                                std::function<void(int tag)> on_tap) {
    const auto& cfg = config();
    category_bar bar;
    bar.frame = std::make_shared<engine::frame>();
    bar.frame->set_id(std::move(id));
    bar.frame->set_texture(std::string(texture));
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    row->set_alignment(engine::align::hcenter);
    // The divisor is 3 whatever the number of buttons. With an `hspacing` of 0.01 each is 0.92 /
    // 3, about 0.307 wide, and three with their two gaps take 0.94.
    const double button_width = (1 - 8 * cfg.hspacing) / 3;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto b = std::make_shared<engine::text_button>();
        b->set_id(std::string(buttons[i].id));
        b->set_tag(static_cast<int>(i));
        b->set_texture(std::string(category_inactive_texture));
        b->set_text_style(text_styles().get("button_regular").build());
        b->set_text(engine::messages().lookup(buttons[i].text_key));
        b->set_width(button_width);
        b->set_hsize_policy(engine::size_policy::fixed);
        // Each handler owns a copy of `on_tap`, which must not be empty, as calling an empty
        // function throws. The connections are scoped, so taps work only while the caller keeps
        // `taps`.
        bar.taps.push_back(b->clicked.connect_scoped([on_tap](engine::button& button) { on_tap(button.tag()); }));
        row->add_widget(b);
        bar.buttons.push_back(b);
    }
    bar.frame->set_layout(row);
    return bar;
}

// Both indexes must lie within `buttons`, as nothing checks them. The previous button is reset
// first, so when both are the same the button ends up active.
void show_selected_category(std::span<const std::shared_ptr<engine::text_button>> buttons, std::optional<int> previous,
                            int selected) {
    if (previous) buttons[static_cast<std::size_t>(*previous)]->set_texture(std::string(category_inactive_texture));
    buttons[static_cast<std::size_t>(selected)]->set_texture(std::string(category_active_texture));
}

}  // namespace ui::widgets
