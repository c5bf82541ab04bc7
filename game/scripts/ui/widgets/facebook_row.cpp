/*
 * Builds one of two forms of a row, chosen by whether the player is logged in at that moment, and
 * wires its button to the matching action. The hint, the button's text and its tap all follow that
 * one flag, so a login made later changes nothing in a row already built. Widths are worked out
 * from the screen inwards, and the height from the content outwards.
 */
#include "game/scripts/ui/widgets/facebook_row.hpp"

#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/ui/modal_parts.hpp"

namespace ui::widgets {

namespace {

std::string text(std::string_view key) { return engine::messages().lookup(key); }

void invite_friends() {
    util::value parameters = util::value::make_table();
    parameters["message"] = text("KEY_FB_SHARING_APP_NAME");
    engine::facebook().show_dialog(std::string(facebook_request_dialog), std::move(parameters));
}

void connect(const std::function<void()>& login_function) {
    // The callback takes its own copy of login_function, because the login can answer after the
    // reference passed in here is gone.
    velmora2::social_ids().login(velmora2::facebook_network,
                                 [login_function](bool successful, const std::optional<std::string>& error) {
                                     // A failed login is only logged, with the reason added when
                                     // there is one; login_function is not told.
                                     if (!successful) {
                                         engine::logs().info("facebook row: no connection to Facebook" +
                                                             (error ? ": " + *error : std::string()));
                                         return;
                                     }
                                     if (login_function) login_function();
                                 });
}

}  // namespace

// Both heights have to change together: the list sees only the widget, and the frame, a plain
// child of it, does not follow its size. The method can be const because the row's pointers stay
// the same.
void facebook_row::set_height(double height) const {
    frame->set_height(height);
    widget->set_height(height);
}

facebook_row build_facebook_row(double h_margin, std::function<void()> login_function) {
    facebook_row row;
    row.invites = velmora2::social_ids().logged_in();
    // The margin is taken off both sides: an h_margin of 0.05 leaves 0.9, which makes the hint
    // 0.72 wide and the button 0.54.
    const double width = 1 - 2 * h_margin;

    row.frame = std::make_shared<engine::frame>();
    row.frame->set_id("facebook_row");
    row.frame->set_texture(std::string(facebook_row_frame_texture));
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_alignment(engine::align::center);
    row.frame->set_layout(column);

    row.hint = parts::label("facebook_hint", "normal_hl",
                            text(row.invites ? "TOP_HUSTLERS_INVITE_FRIENDS" : "TOP_HUSTLERS_CONNECT_WITH_FACEBOOK"), true);
    row.hint->set_text_alignment(engine::align::center);
    // The hint wraps, so its number of lines depends on its width; the width must be fixed before
    // the frame's height is measured below.
    row.hint->set_width(facebook_row::hint_width * width);
    row.hint->set_hsize_policy(engine::size_policy::fixed);
    row.hint->set_alignment(engine::align::hcenter);
    column->add_widget(row.hint);

    std::function<void(engine::button&)> tap;
    if (row.invites) tap = [](engine::button&) { invite_friends(); };
    else tap = [login_function = std::move(login_function)](engine::button&) { connect(login_function); };
    auto share = velmora2::facebook_sharing::create_button(
        text(row.invites ? "TOP_HUSTLERS_FACEBOOK_INVITE" : "TOP_HUSTLERS_FACEBOOK_CONNECT"), std::nullopt, std::move(tap));
    row.button = share.button;
    row.button->set_id("facebook_button");
    row.button->set_width(facebook_row::button_width * width);
    row.button->set_hsize_policy(engine::size_policy::fixed);
    row.button->set_alignment(engine::align::hcenter);
    column->add_widget(row.button);

    // Measured only now that the hint and the button are both in the column. A preferred height of
    // 0.14 gives a row of 0.2.
    const double height = row.frame->preferred_size().y + facebook_row::extra_height;
    row.frame->set_origin(h_margin, 0);
    row.frame->set_size(width, height);
    row.widget = std::make_shared<engine::widget>();
    row.widget->set_id("facebook_row_item");
    row.widget->add_child(row.frame);
    row.widget->set_size(width, height);
    // Fixed policies keep a list from stretching the item away from the frame's size.
    row.widget->set_hsize_policy(engine::size_policy::fixed);
    row.widget->set_vsize_policy(engine::size_policy::fixed);
    return row;
}

}  // namespace ui::widgets
