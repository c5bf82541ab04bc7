#pragma once
// A text field typed through the device's text prompt (engine/device/text_prompt.hpp), as a
// phone brings up its keyboard for a field: when the field starts an edit (a tap), the prompt
// opens with the field's hint as its prompt text and the field's text prefilled.
//
// - An answer becomes the field's text (within the field's format and length limit) and ends
//   the edit, which notifies `editing_finished` with it.
// - A cancel ends the edit, keeps the text and notifies nothing.
// - An answer that comes when the field is gone, or has been disabled meanwhile, only ends the
//   edit: nothing is typed and nothing notified.
// The connection answered is the field's subscription: once it goes, a tap on the field opens
// no prompt any more (a prompt already open still ends its edit as above).

#include <memory>

#include "engine/core/connections.hpp"
#include "engine/widgets/line_edit.hpp"

namespace ui::widgets {

engine::scoped_connection type_through_prompt(const std::shared_ptr<engine::line_edit>& field);

}  // namespace ui::widgets
