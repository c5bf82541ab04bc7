#pragma once
// `ui.event_view`: the busy overlay, the modal waiting panel shown while a server request, a
// login, a location update or a share is under way, with a random game tip under the busy
// text.
//
// The shared overlay is counted. Each `show` adds a holder and gives back its ticket; the
// holder's work ends with `close(ticket)` (in the completion or the error callback), and the
// overlay stays up while any holder is left. The title shown is the one of the latest holder
// still open. `force_close` (expired token, critical server error, full reset) takes the
// overlay down at once and starts a new generation: tickets of the generation before it close
// nothing, so a late reply of a request that was pending before can never take down an
// overlay opened after.
//
//     auto busy = ui::event_view::show(engine::messages().lookup("KEY_LOGIN_PROCESSING"));
//     request.on_complete = ui::event_view::closer(busy);  // ignores its arguments
//
// A screen may also build a separate busy view (`create`), not counted and not shown, which it
// shows and closes as a modal view itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class event_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.event_view";
    // The holder of one `show`. A default ticket holds nothing.
    struct ticket {
        std::uint64_t generation = 0;
        std::uint64_t serial = 0;
        friend bool operator==(const ticket&, const ticket&) = default;
    };

    // Gives a whole number from `low` to `high`, both included, each equally likely.
    using random_source = std::function<int(int low, int high)>;

    // The tips are "KEY_GAME_TIP_1" to "KEY_GAME_TIP_18".
    static constexpr int first_tip = 1;
    static constexpr int last_tip = 18;

    // --- the shared overlay ---
    // Opens the shared overlay if it is not shown, counts one more holder and shows its title
    // (the text of "KEY_PROFILE_RENEW" when none is given).
    static ticket show(std::optional<std::string> title = std::nullopt);
    // Ends the ticket's holder: the title of the latest holder still open shows again; with no
    // holder left the overlay closes. A ticket of an earlier generation, one already closed and
    // a default ticket do nothing.
    static void close(const ticket& holder);
    // A completion callback that closes the ticket, whatever arguments it is called with.
    static auto closer(ticket holder) {
        return [holder](auto&&...) { close(holder); };
    }
    // No holder left; closes the shared overlay if it is shown. Starts a new generation.
    static void force_close();

    // The number of open holders (0 when the overlay is not shown).
    static std::size_t count();
    // The title of each open holder, the first holder's first.
    static std::vector<std::string> titles();
    // The shared overlay, or null when it is not shown.
    static std::shared_ptr<event_view> shared();
    // The generation now running: `force_close` starts the next one.
    static std::uint64_t generation();

    // Where busy views draw their tip number from (tests give a fixed one). Null restores the
    // default source, a generator seeded from the device's entropy.
    static void set_random_source(random_source source);

    // --- a separate busy view ---
    // Builds a busy view that is neither counted nor shown; with a text, shows that text.
    static std::shared_ptr<event_view> create(std::optional<std::string> text = std::nullopt);

    engine::widget_ptr build_ui(std::optional<std::string> text = std::nullopt);

    // Shows the text on this busy view and keeps it in `text`.
    void set_text(std::string text);

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> event_text;
        std::shared_ptr<engine::text_label> tip;
    } ui;

    // The text now shown.
    std::string text;
    // The tip drawn when the view was built, 1 to 18.
    int tip_number = first_tip;
};

}  // namespace ui
