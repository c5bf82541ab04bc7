/*
 * Links a field's edit signal to the device prompt through two nested callbacks, each holding the
 * field weakly because it may be gone when they run.
 */
#include "game/scripts/ui/widgets/text_entry.hpp"

#include <optional>
#include <string>

#include "engine/device/text_prompt.hpp"

namespace ui::widgets {

engine::scoped_connection type_through_prompt(const std::shared_ptr<engine::line_edit>& field) {
    std::weak_ptr<engine::line_edit> weak = field;
    return field->editing_started.connect_scoped([weak] {
        auto f = weak.lock();
        if (!f) return;
        engine::text_prompt().show(f->hint(), f->text(), [weak](const std::optional<std::string>& text) {
            auto f = weak.lock();
            if (!f) return;
            // No value means a cancel; an empty string is still an answer and is typed.
            if (!text || !f->effectively_enabled()) {
                f->cancel_editing();
                return;
            }
            // The text goes in first because finishing the edit notifies listeners with it.
            f->type(*text);
            f->finish_editing();
        });
    });
}

}  // namespace ui::widgets
