#pragma once
// `ui.titled_view`: the plain modal form of the screens whose own look comes later (the vault,
// the heat modal, the runners list, the respect modal, the inbox...). It shows a title, a few
// lines of text and a close button; the close button and Back end it with RESULT_CANCEL, its only
// result. Each kind derives
// from it with its own `kind_name`, so callers, delegates and the view controller see the
// real kind, and a later screen of the same kind replaces it without changing its callers.
//
// Every opening is written to the engine's record of what happened on screen (the view
// controller's events, kept only while the engine records) as "opened <kind> <what it was
// opened with>", so that tests can tell what was opened and with which arguments.

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/button.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class titled_view_result { RESULT_CANCEL = 0 };

class titled_view : public core::dialog<titled_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.titled_view";

    using result_code = titled_view_result;
    using enum result_code;

    // `title` and `lines` are finished texts.
    engine::widget_ptr build_ui(std::string title, std::vector<std::string> lines = {});

    void back() override;

    struct ui_record {
        std::shared_ptr<engine::text_label> title;
        std::vector<std::shared_ptr<engine::text_label>> lines;
        std::shared_ptr<engine::button> close;
    } ui;
};

// The prefix of an opening in the engine's record.
inline constexpr std::string_view opened_prefix = "opened ";
void record_opened(std::string_view entry);

}  // namespace ui
