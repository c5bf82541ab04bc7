/*
 * Shows a server failure in the advisor dialog, with text and buttons that depend on two flags.
 * `build_ui` first prepares the mail report, then picks the message, builds the dialog and adds
 * one of three button sets: report, retry with settings, or details. The close button and Back end
 * it through `done` with RESULT_CANCEL, while the action buttons call `finalize` and give no
 * result code. The report is filled in all three cases, but only the report button sends it.
 */
#include "game/scripts/ui/modal/server_error.hpp"

#include <utility>

#include "engine/core/build_info.hpp"
#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/shared.hpp"

namespace ui {

namespace {

using parts::hspacer;

constexpr std::string_view icon_texture = "ui/ico_warning_modal:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
constexpr std::string_view action_texture = "ui/btn_lower_normal:filtered";
constexpr double action_width = 0.5;
constexpr double action_height = 0.1;
constexpr double row_padding = 0.002;

std::shared_ptr<engine::text_button> action_button(std::string id, std::string_view key) {
    auto b = std::make_shared<engine::text_button>();
    b->set_id(std::move(id));
    b->set_texture(std::string(action_texture));
    b->set_text_style(text_styles().get("button_regular").build());
    b->set_text(engine::messages().lookup(key));
    b->set_tag(static_cast<int>(server_error::RESULT_GOTO_SHOP));
    return b;
}

// For a button that stands alone in its row. The retry and settings buttons share a row and skip
// this, as two of width 0.5 would already take up 1.
void wide(engine::button& b) {
    b.set_size(action_width, action_height);
    b.set_hsize_policy(engine::size_policy::fixed);
}

}  // namespace

// Four of the five arguments are string views, so swapping two of them still compiles; keep the
// order the same here, in the call from `build_ui` and in `feedback_body`.
std::string server_error::report_body(std::string_view device_id, std::string_view os_version, std::int64_t build,
                                      std::string_view player_tag, std::string_view error) {
    return velmora2::feedback_body(device_id, os_version, build, player_tag, error);
}

// Builds the view without showing it; that is left to the caller.
std::shared_ptr<server_error> server_error::create(bool server_dead, std::optional<std::string> error_message,
                                                   bool connection_failed) {
    return core::view::builder<server_error>().build(server_dead, std::move(error_message), connection_failed);
}

engine::widget_ptr server_error::build_ui(bool server_dead, std::optional<std::string> error_message,
                                          bool connection_failed) {
    const auto& device = engine::device();
    const auto& cfg = bundle().configuration;
    // Debug devices send their reports to the developers, the others to the support mailbox.
    if (device.debug()) {
        report.to = network::mail_recipients(cfg.developer_recipients);
    } else {
        report.to = network::mail_recipients(cfg.support_mailbox);
    }
    report.subject = std::string(report_subject);
    // There may be no player id, for instance when none has been set; the device's unique id then
    // stands in the body in its place.
    const auto player = velmora2::player_id();
    // The body is composed while the view is built, so it describes the state at that moment and
    // not at the click. A missing error message is reported as "unknown".
    report.body = report_body(device.device_id(), device.os_version(), engine::build().build_number,
                              player ? *player : device.unique_id(), error_message ? *error_message : "unknown");

    // A failed connection is tested first and wins over a dead server. With neither flag set, the
    // error counts as critical.
    std::string_view message_key = connection_failed ? "KEY_SERVER_ERROR_MODAL_CONNECTION_FAILED"
                                   : server_dead     ? "KEY_SERVER_ERROR_MODAL_SERVER_UNAVAILBALE"
                                                     : "KEY_SERVER_ERROR_MODAL_CRITICAL_ERROR";
    // Hidden in one case of four: the connection failed and the server isn't known to be dead. The
    // player then has the retry and settings buttons.
    const bool close_shown = server_dead || !connection_failed;

    advisor_dialog_look look;
    look.icon = icon_texture;
    look.backlight = backlight_texture;
    look.icon_between_spacers = true;
    look.title = engine::messages().lookup("KEY_SERVER_ERROR_MODAL_TITLE");
    look.title_rows = 1;
    // Requested in every case and hidden afterwards if need be, so the pointer used to connect the
    // click below is there whichever flags are set.
    look.close_button = true;
    look.speaker = engine::messages().lookup("KEY_ADVISOR_FULL");
    look.text = engine::messages().lookup(message_key);
    look.text_rows = 2;
    look.buttons = true;
    look.button_row_padding = row_padding;
    look.placement = advisor_placement::bottom;
    ui.dialog = build_advisor_dialog(look);
    ui.dialog.close_button->set_hidden(!close_shown);

    // Weak for the same reason as in the other prompts: the view keeps these subscriptions, so a
    // handler owning the view would keep it alive for good.
    std::weak_ptr<server_error> weak = std::static_pointer_cast<server_error>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](server_error& self, engine::button&) { self.done(RESULT_CANCEL); })));
    auto& row = *ui.dialog.button_row;

    // The critical case. The buttons test `server_dead` ahead of `connection_failed`, the reverse
    // of the message choice.
    if (!server_dead && !connection_failed) {
        ui.send_report = action_button("send_report", "KEY_SERVER_ERROR_MODAL_BUTTON_SEND_REPORT");
        wide(*ui.send_report);
        keep(ui.send_report->clicked.connect_scoped(util::bind_weak(weak, [](server_error& self, engine::button&) {
            const network::mail_request mail = self.report;  // the view is released by finalize
            self.finalize();
            network::mailto(mail);
        })));
        // Spacers on both sides keep the single button in the middle of the row.
        row.add_widget(hspacer());
        row.add_widget(ui.send_report);
        row.add_widget(hspacer());
    } else if (!server_dead) {
        // Reached only with `connection_failed` set, since the first branch took the case with
        // neither flag. This handler just ends the view and starts no request itself.
        ui.try_again = action_button("try_again", "KEY_SERVER_ERROR_MODAL_BUTTON_TRY_AGAIN");
        keep(ui.try_again->clicked.connect_scoped(
            util::bind_weak(weak, [](server_error& self, engine::button&) { self.finalize(); })));
        ui.settings = action_button("settings", "KEY_SERVER_ERROR_SETTINGS");
        keep(ui.settings->clicked.connect_scoped(util::bind_weak(weak, [](server_error& self, engine::button&) {
            // The settings are opened through the device service, which needs nothing from the
            // view, and the view ends afterwards.
            engine::device().open_network_settings();
            self.finalize();
        })));
        row.add_widget(ui.try_again);
        row.add_widget(ui.settings);
    } else {
        // The click handler is passed in at creation, so there is no `keep` here as there is for
        // the other buttons.
        auto share = velmora2::facebook_sharing::create_button(
            engine::messages().lookup("KEY_SERVER_ERROR_MODAL_BUTTON_DETAILS"), 0,
            util::bind_weak(weak, [](server_error& self, engine::button&) {
                // The page is opened by a free function after the view has ended, so nothing after
                // `finalize` touches `self`.
                self.finalize();
                velmora2::show_fb_page();
            }));
        ui.details = share.button;
        // This button doesn't come from `action_button`, so its id and tag are set here to match
        // the others.
        ui.details->set_id("details");
        ui.details->set_tag(static_cast<int>(RESULT_GOTO_SHOP));
        wide(*ui.details);
        row.add_widget(hspacer());
        row.add_widget(ui.details);
        row.add_widget(hspacer());
    }
    // Must follow the branches above, so that the dialog is placed with its buttons already in the
    // row.
    ui.dialog.place();
    return ui.dialog.root;
}

void server_error::back() { done(RESULT_CANCEL); }

}  // namespace ui
