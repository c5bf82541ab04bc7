#pragma once
// `ui.fame_drop_view`: the fame drop notice, in outline until the quests and rank screens are
// built: a modal with the title, the fame lost, the time away and an OK button. OK and Back end it
// with RESULT_OK, its only result; `show` shows it as a dialog, so it is closed and then the
// handler hears the result (not after the full reset).

#include <cstdint>
#include <functional>
#include <memory>

#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class fame_drop_view_result { RESULT_OK = 0 };

class fame_drop_view : public core::dialog<fame_drop_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.fame_drop_view";

    using result_code = fame_drop_view_result;
    using enum result_code;

    static std::shared_ptr<fame_drop_view> show(std::int64_t fame, std::int64_t time_passed,
                                                core::result_handler<fame_drop_view> handler = {});

    engine::widget_ptr build_ui(std::int64_t fame, std::int64_t time_passed);
    void back() override;

    std::int64_t fame = 0;
    std::int64_t time_passed = 0;
};

}  // namespace ui
