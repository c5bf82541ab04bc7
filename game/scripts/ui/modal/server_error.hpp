#pragma once
// `ui.server_error` (module scripts/ui/modal/server_error): the advisor modal with which the
// shell reports a failure of the game server or of the connection to it. Forms:
//
//   server_dead  connection_failed  message                                     close  actions
//   false        false              "KEY_SERVER_ERROR_MODAL_CRITICAL_ERROR"     shown  Send report
//   false        true               "KEY_SERVER_ERROR_MODAL_CONNECTION_FAILED"  hidden Try again, Settings
//   true         true               "KEY_SERVER_ERROR_MODAL_CONNECTION_FAILED"  shown  Details
//   true         false              "KEY_SERVER_ERROR_MODAL_SERVER_UNAVAILBALE" shown  Details
//
// The close button and Back store RESULT_CANCEL and finalize, in every form; the action buttons
// finalize without a result. The caller shows it as a dialog and carries on when it ends (re-login
// and reset, or the last request again). Send report and
// Details finalize first, so the caller's handler runs before the mail program or the fan page
// opens; Settings opens the network settings first, then finalizes.
//
// The report mail goes to the developer recipients in a debug build and to the support mailbox
// otherwise (both configuration values of the build record); its body is taken when the modal
// is built: device, OS version, build, the player's id (the device's unique id without a
// player object) and the error text ("unknown" without one).

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/network/mailto.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class server_error_result { RESULT_GOTO_SHOP = 0, RESULT_CANCEL = 1 };

class server_error : public core::dialog<server_error_result> {
public:
    static constexpr core::view_type kind_name = "ui.server_error";

    using result_code = server_error_result;
    using enum result_code;

    static constexpr std::string_view report_subject = "Velmora Support Request";

    static std::shared_ptr<server_error> create(bool server_dead, std::optional<std::string> error_message,
                                                bool connection_failed = false);

    engine::widget_ptr build_ui(bool server_dead, std::optional<std::string> error_message, bool connection_failed);

    void back() override;

    // The report's body for these values, each of its ten lines ended by a line break.
    static std::string report_body(std::string_view device_id, std::string_view os_version, std::int64_t build,
                                   std::string_view player_tag, std::string_view error);

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::text_button> send_report;  // the critical error form
        std::shared_ptr<engine::text_button> try_again;    // the connection-failed form
        std::shared_ptr<engine::text_button> settings;     // the connection-failed form
        std::shared_ptr<engine::container_button> details; // the dead-server forms
    } ui;

    // The report mail, made when the modal was built.
    network::mail_request report;
};

}  // namespace ui
