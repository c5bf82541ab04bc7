#pragma once
// `ui.error`: a plain framed message without picture, title or button. Back is the only way
// out: it closes the modal view through the view controller and finalizes it, so an error
// modal shown without a delegate (`show`) never stays on screen, finalized, holding back every
// game event that waits for the modal views to clear. A delegate's `finished` handler that
// closes the view as well does no harm (closing twice is nothing).
//
// A message that must not be left (the refused user: the game stays on it) is made with
// `set_closable(false)`: Back then does nothing, and only the full reset's close takes it down.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class error : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.error";

    // Not yet shown; shows the text when one is given.
    static std::shared_ptr<error> create(std::optional<std::string> text = std::nullopt);
    // Creates an error modal with the text and shows it over a blurred background, with no
    // delegate. Gives the view.
    static std::shared_ptr<error> show(std::string text);

    engine::widget_ptr build_ui();

    // Replaces the shown text.
    void set_text(std::string text);

    void back() override;

    // Whether Back closes the modal; true unless set otherwise.
    void set_closable(bool closable) { closable_ = closable; }
    bool closable() const { return closable_; }

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> label;
    } ui;

private:
    bool closable_ = true;
};

}  // namespace ui
