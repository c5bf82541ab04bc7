#pragma once
// Minimal stand-ins for the screens the main screen opens whose own subsystem has not been
// built yet: a window (pushed on the window stack) or a modal view (shown over everything)
// with the screen's kind name and a title, and nothing else. Each one opened is written, by its
// kind name, through `record_opened` (titled_view.hpp) like every first-form screen, so the
// game's flows can be followed before the real screens exist. Back finalizes a modal one without a result;
// `choose(result)` stands for the player's choice in one that reports a result.
//
// They live in their own namespace, so that a real screen of the same kind name can land
// beside them; its issue points the opener at it.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widget.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui::placeholder {

template <std::size_t N>
struct kind_text {
    char text[N];
    constexpr kind_text(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// A root widget with the title, and the record of the opening.
engine::widget_ptr build_placeholder(std::string_view kind, const std::string& title);

template <kind_text Name>
class window : public core::window {
public:
    static constexpr core::view_type kind_name{Name.text};
    engine::widget_ptr build_ui(std::string title = std::string(kind_name)) {
        title_ = title;
        return build_placeholder(kind_name, title);
    }
    std::string title() const override { return title_; }

private:
    std::string title_;
};

template <kind_text Name>
class modal : public core::dialog<int> {
public:
    static constexpr core::view_type kind_name{Name.text};
    engine::widget_ptr build_ui(std::string title = std::string(kind_name), std::optional<int> argument = std::nullopt) {
        this->argument = argument;
        return build_placeholder(kind_name, title);
    }
    void back() override { finalize(); }
    void choose(int r) { done(r); }
    std::optional<int> argument;  // what the opener passed (a level, a missing amount)
};

using crew_view = window<"ui.crew_view">;
using equipment_view = window<"ui.equipment_view">;
using crew_locked = modal<"ui.crew_locked">;
using runners_busy = modal<"ui.runners_busy">;

}  // namespace ui::placeholder
