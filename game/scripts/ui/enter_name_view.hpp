#pragma once
// `ui.enter_name_view`: the change-name modal. The player types a name into the device's
// native text prompt; the modal checks it against the name rules, shows it for confirmation,
// and on Confirm runs a change routine, which calls `set_completed()` (or `set_failed`) when
// the change is done. Layout file "ui/change_name.ui".
//
// States: entry (after building) -> confirmation (New with a name that passes; Change stays
// there) -> updated (`set_completed`). Cancel sets `name` back to `default_name` and ends it with
// RESULT_CANCEL; Back ends it with RESULT_CANCEL as it is; both from every state.
//
// The name rules, tested in this order on the UTF-8 bytes (not characters):
//   empty -> "KEY_ENTER_NAME_ERROR_EMPTY"; more than 15 bytes -> "KEY_ENTER_NAME_ERROR_TOO_LONG";
//   a byte 0..31 or 127 -> "KEY_ENTER_NAME_ERROR_BR_OR_TAB"; first byte a space ->
//   "KEY_ENTER_NAME_ERROR_LEADING_SPACE"; last byte a space -> "KEY_ENTER_NAME_ERROR_TRAILING_SPACE".
// A refused name shows its message in "error" and keeps the previous name; a cancelled
// prompt changes nothing.
//
// The built-in change routine opens the busy overlay and queues "/api/changeprofile.do" with
// <request><nickname>name</nickname></request> on the native request queue; on completion it
// calls `set_completed()` and closes the overlay. A refusal by the server closes the overlay
// and shows the server's description in the modal (`set_failed`), so the player is never left
// behind the overlay, and the modal stays in the confirmation state.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class enter_name_view_result { RESULT_CANCEL = 0 };

class enter_name_view : public core::dialog<enter_name_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.enter_name_view";
    static constexpr std::string_view layout_file = "ui/change_name.ui";
    static constexpr std::size_t max_name_bytes = 15;

    using result_code = enter_name_view_result;
    using enum result_code;
    using change_routine = std::function<void(enter_name_view&)>;
    enum class state { entry, confirmation, updated };

    // A view not yet shown; without a routine the built-in one is used.
    static std::shared_ptr<enter_name_view> create(std::optional<std::string> default_name = std::nullopt,
                                                   change_routine routine = {});
    // Creates it and shows it as a dialog.
    static std::shared_ptr<enter_name_view> show(std::optional<std::string> default_name = std::nullopt,
                                                 change_routine routine = {},
                                                 core::result_handler<enter_name_view> on_result = {});
    // The message key of the first rule the name breaks, or none when it passes.
    static std::optional<std::string_view> name_problem(std::string_view name);
    // The built-in routine: "/api/changeprofile.do".
    static void change_profile(enter_name_view& view);

    engine::widget_ptr build_ui(std::optional<std::string> default_name, change_routine routine);

    void set_completed();
    void set_failed(std::optional<std::string> message = std::nullopt);
    void back() override;

    // Operations of the buttons (what their clicks do).
    void ask_new_name();
    void ask_changed_name();
    void confirm();
    void cancel();

    state current_state() const { return state_; }

    std::string name;
    std::optional<std::string> default_name;

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::text_label> title, hint, text, error;
        engine::widget_ptr new_name_pane, confirm_name_pane, separator;
        std::shared_ptr<engine::button> new_button, change, confirm, cancel;
    } ui;

private:
    void ask_name(bool from_new);
    void place();

    change_routine routine_;
    state state_ = state::entry;
};

}  // namespace ui
