/*
 * Gives the window and modal templates one shared builder, which notes the kind name and then
 * returns a full-size root picture with the title as its child.
 */
#include "game/scripts/ui/placeholder_screens.hpp"

#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/titled_view.hpp"

namespace ui::placeholder {

engine::widget_ptr build_placeholder(std::string_view kind, const std::string& title) {
    record_opened(std::string(kind));
    auto root = std::make_shared<engine::picture>();
    root->set_id("root");
    root->set_size(1, 1);
    auto label = std::make_shared<engine::text_label>();
    label->set_id("title");
    label->set_text(title);
    root->add_child(label);
    return root;
}

}  // namespace ui::placeholder
