// The framed notices: the news modal, the game update notice and the server error modal.

#include <gtest/gtest.h>

#include "engine/core/build_info.hpp"
#include "engine/device/device_service.hpp"
#include "engine/download/download_service.hpp"
#include "game/scripts/ui/modal/game_update.hpp"
#include "game/scripts/ui/modal/news_modal.hpp"
#include "game/scripts/ui/modal/server_error.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::game_update;
using ui::news_modal;
using ui::server_error;

// The trace entry for the fan page, in the "url <address>" form that the tests expect for an
// opened link. Two dialogs lead there: the news modal when its link is empty or absent, and the
// server error through its details button.
const std::string fan_page = "url https://www.facebook.com/example.velmora";

// Builds only the start of a PNG: the signature, the length and type of the IHDR chunk, the width
// and height, then five zero bytes for the remaining header fields. There is no checksum and no
// pixel data, so it serves code that reads the dimensions but could not be decoded as an image.
std::string png(std::uint32_t w, std::uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The explicit length of 4 keeps the leading zero bytes; a std::string made from the bare
    // literal would end at the first of them. 0x0d is 13, the size of the IHDR data: two 4-byte
    // integers and five single bytes.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores integers with the most significant byte first, so the shift runs 24, 16, 8, 0. A
    // width of 100 becomes the bytes 00 00 00 64 in hexadecimal.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    return b + std::string(5, '\0');
}

// Turns %XX into the byte it names and copies other characters unchanged, so a plus sign stays a
// plus sign. std::stoi throws when no number can be read after the percent sign, which makes the
// test fail rather than compare a half-decoded text.
std::string url_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string. In "a%20" the sign is at 1 and 3 < 4 holds; in
        // "a%2" 3 < 3 fails, and the percent sign is copied as it is.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            // Passes over the two digits; the loop's own increment then passes over the last
            // character of the escape.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Adds a running session to the dialog fixture and merges two sources into one list: what the
// device was asked to open, and when the dialog's handler ran. Openings do not enter the list by
// themselves; note_openings() has to be called at the moments whose order matters.
class notices_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        // Fixed facts that the report mail test finds again in the mail body: the device type, the
        // system version, and "uid-9" as the player ID as long as nobody has logged in.
        engine::device().set_facts({engine::network_wifi, "iPhone8,1", "iOS", "16.4", "uid-9"});
    }
    // What was opened, and the caller's handler, in one order.
    std::vector<std::string> trace() {
        std::vector<std::string> out = events;
        return out;
    }
    // Copies the openings recorded since the last call, with seen_ as the number already copied:
    // with two recorded and seen_ at 1, only the second is added. Whoever clears the device's list
    // must also set seen_ back to 0, or the next openings are taken for old ones.
    void note_openings() {
        for (std::size_t i = seen_; i < engine::device().opened().size(); ++i)
            events.push_back(describe(engine::device().opened()[i]));
        seen_ = engine::device().opened().size();
    }
    // A delegate as the callers install it: closes the view, and notes what was opened before.
    void install_tracing_delegate(const ui::core::view_ptr& v) {
        ui::core::view_delegate d;
        d.finished = [this](ui::core::view& view) {
            // Collecting the openings before "finished" is added makes the order visible: a link
            // opened ahead of the handler lands before the entry, and one opened later is picked
            // up by press() and lands behind it.
            note_openings();
            events.push_back("finished");
            ui::core::view_controller().close_modal_view(view);
        };
        ui::core::delegate_builder(std::move(d)).build(v);
    }
    // Taps the button, then collects what the tap opened after the handler had run. A failed
    // ASSERT_TRUE returns from this helper alone; the calling test is marked as failed but carries
    // on.
    void press(const engine::button& b) {
        ASSERT_TRUE(tap(b)) << b.id();
        note_openings();
    }

    std::vector<std::string> events;
    std::size_t seen_ = 0;
};

// --- news modal -------------------------------------------------------------------------------

TEST_F(notices_test, news_modal_layout) {
    // The colour markup has to vanish from plain_text(). The third argument is the picture URL and
    // the fourth the link, both left out here.
    auto v = news_modal::show("[color v='#00FF00']Big[/color] news", "Body text", std::nullopt, std::nullopt);
    const auto& f = v->ui.frame;
    EXPECT_EQ(f.incoming->text(), text("KEY_NEWS_INCOMING_TRANSMISSION"));
    EXPECT_EQ(f.title->plain_text(), "Big news") << "the title is rich text";
    ASSERT_TRUE(f.close_button);
    EXPECT_EQ(f.close_button->click_sound(), "ui/UI_Back.wav");
    EXPECT_EQ(f.picture->texture(), "ui/messaging/modal_news_empty:filtered");
    EXPECT_EQ(f.spinner, nullptr) << "no picture URL: no download";
    EXPECT_TRUE(engine::downloads().requests().empty());
    EXPECT_EQ(f.text->plain_text(), "Body text");
    EXPECT_EQ(f.scroll->scroll_bar_texture(), "ui/scroll:filtered");
    EXPECT_EQ(f.text_frame->texture(), "ui/frame_modal_light:filtered");
    EXPECT_EQ(v->ui.comment->find<engine::text_label>("text")->text(), text("KEY_NEWS_COMMENT"));
    EXPECT_EQ(v->ui.comment->find_child("gold_icon"), nullptr);
    // The edges compared below are read after a layout pass, so they describe the finished
    // arrangement.
    f.root->update_layout();
    const engine::rect fr = f.frame->screen_rect();
    // Vertical positions run from 0 at the top to 1 at the bottom, so equal margins mean top = 1 -
    // bottom: a frame from 0.2 to 0.8 leaves 0.2 on both sides. The upper strip must end where the
    // frame begins, and the lower one must reach from the frame's end to 1.
    EXPECT_NEAR(fr.top(), 1 - fr.bottom(), 1e-9) << "centred vertically";
    EXPECT_NEAR(f.strip_top->screen_rect().bottom(), fr.top(), 1e-9);
    EXPECT_NEAR(f.strip_bottom->screen_rect().top(), fr.bottom(), 1e-9);
    EXPECT_NEAR(f.strip_bottom->screen_rect().bottom(), 1, 1e-9);
    EXPECT_EQ(f.strip_bottom->effect(), "transmission direction=1");
    EXPECT_NEAR(v->ui.comment->screen_rect().size.x, 0.4, 1e-9);
}

TEST_F(notices_test, news_modal_ways_out) {
    enum class way { close, back, read_on };
    // One way to leave the modal: what is pressed, the link it was given, and the events expected
    // in order.
    struct out_case {
        way how;
        std::optional<std::string> link;
        std::vector<std::string> trace;
    };
    // Closing and Back open nothing, even with a good link. Reading on opens an https link before
    // the handler runs, and falls back to the fan page when the link is empty or absent. A link
    // with another scheme gets no such fallback: nothing is opened, yet the result is still
    // RESULT_COMMENT.
    const out_case cases[] = {
        {way::close, "https://news.example.com/1", {"exit"}},
        {way::back, "https://news.example.com/1", {"exit"}},
        {way::read_on, "https://news.example.com/1", {"url https://news.example.com/1", "exit"}},
        {way::read_on, "", {fan_page, "exit"}},
        {way::read_on, std::nullopt, {fan_page, "exit"}},
        {way::read_on, "javascript:alert(1)", {"exit"}},
    };
    for (const auto& c : cases) {
        events.clear();
        // The device's list and seen_ are reset together. With seen_ left at 1 from the row
        // before, the first opening of the next row would be skipped and its trace would come out
        // too short.
        engine::device().clear_opened();
        seen_ = 0;
        // The handler collects the openings first, so a link opened before it ran stands ahead of
        // "exit". The row is captured by reference, which holds because the handler is expected to
        // run within the same turn of the loop.
        auto v = news_modal::show("T", "X", std::nullopt, c.link, [this, &c](std::optional<news_modal::result_code> r) {
            note_openings();
            events.push_back("exit");
            EXPECT_FALSE(has_modal_views()) << "closed before the link opens and the caller acts";
            EXPECT_EQ(r, c.how == way::read_on ? news_modal::RESULT_COMMENT : news_modal::RESULT_CANCEL);
        });
        std::optional<news_modal::result_code> result;
        if (c.how == way::close) press(*v->ui.frame.close_button);
        if (c.how == way::back) v->pdata()->back();
        if (c.how == way::read_on) press(*v->ui.comment);
        EXPECT_EQ(events, c.trace);
        // The result can still be read from the view after it has closed, and must agree with what
        // the handler received.
        EXPECT_EQ(v->result(), c.how == way::read_on ? news_modal::RESULT_COMMENT : news_modal::RESULT_CANCEL);
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(notices_test, news_picture_download_resizes_the_frame) {
    auto v = news_modal::show("T", "X", "https://news.example.com/p.png", std::nullopt);
    const auto& f = v->ui.frame;
    ASSERT_TRUE(f.spinner);
    EXPECT_FALSE(f.spinner->hidden());
    EXPECT_EQ(engine::downloads().requested_urls(), std::vector<std::string>{"https://news.example.com/p.png"});
    // Both values are taken before the download completes: the width gives the picture's expected
    // height, and the old frame height is the mark the resized frame has to pass.
    const double width = f.picture->requested_width().value();
    const double before = f.frame->requested_height().value();
    engine::downloads().complete(engine::downloads().waiting().at(0), png(100, 80));
    EXPECT_TRUE(f.spinner->hidden());
    // The picture is fitted to its width and takes the image's proportions. An image of 100 by 80
    // gives 0.8 times the width, so a width of 0.5 would lead to a height of 0.4.
    EXPECT_NEAR(f.picture->requested_height().value(), 80 * width / 100, 1e-12);
    f.root->update_layout();
    EXPECT_GT(f.frame->requested_height().value(), before);
    // A taller frame stays centred only if its position is worked out again, and the upper strip
    // has to follow the new top edge.
    const engine::rect fr = f.frame->screen_rect();
    EXPECT_NEAR(fr.top(), 1 - fr.bottom(), 1e-9) << "still centred";
    EXPECT_NEAR(f.strip_top->screen_rect().bottom(), fr.top(), 1e-9);
}

TEST_F(notices_test, news_pictures_that_are_not_web_urls_are_not_fetched) {
    // Each of these is turned down while the view is being created, so create() is enough and
    // nothing has to be shown. A refusal leaves no spinner and no request, and logs one error,
    // which makes three for the loop.
    for (std::string url : {"file:///home/settings.sv", "ftp://x/y.png", "not a url"}) {
        auto v = news_modal::create("T", "X", url, std::nullopt);
        EXPECT_EQ(v->ui.frame.spinner, nullptr);
    }
    EXPECT_TRUE(engine::downloads().requests().empty());
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 3u);
    // A failed download stops the spinner and keeps the placeholder.
    auto v = news_modal::create("T", "X", "https://news.example.com/gone.png", std::nullopt);
    // The first waiting request is this one, as the refused URLs never reached the download
    // service.
    engine::downloads().fail(engine::downloads().waiting().at(0), "404");
    EXPECT_TRUE(v->ui.frame.spinner->hidden());
    EXPECT_EQ(v->ui.frame.picture->texture(), "ui/messaging/modal_news_empty:filtered");
}

// --- game update ------------------------------------------------------------------------------

TEST_F(notices_test, optional_update_notice) {
    // create() only builds the notice; showing it and installing the delegate are separate steps
    // for the caller. The buttons stand from left to right in the order given here, but their tags
    // belong to the choice and not to the position: the first button has tag 1, the second tag 0.
    auto v = game_update::create("A new version is out", "https://store.example.com/app",
                                 {game_update::BTN_LATER, game_update::BTN_UPDATE_NOW});
    ui::core::view_controller().show_modal_view(v);
    install_tracing_delegate(v);
    EXPECT_EQ(v->ui.frame.close_button, nullptr);
    EXPECT_EQ(v->ui.frame.title->plain_text(), text("KEY_APP_UPDATE_TITLE"));
    ASSERT_EQ(v->ui.buttons.size(), 2u);
    EXPECT_EQ(v->ui.buttons[0]->text(), text("KEY_APP_UPDATE_POSTPONE"));
    EXPECT_EQ(v->ui.buttons[0]->texture(), "ui/btn_ditch:filtered");
    EXPECT_EQ(v->ui.buttons[0]->tag(), 1);
    EXPECT_EQ(v->ui.buttons[1]->text(), text("KEY_APP_UPDATE_UPDATE_NOW"));
    EXPECT_EQ(v->ui.buttons[1]->texture(), "ui/btn_lower_normal:filtered");
    EXPECT_EQ(v->ui.buttons[1]->tag(), 0);
    EXPECT_LT(v->ui.buttons[0]->screen_rect().right(), v->ui.buttons[1]->screen_rect().left());
    press(*v->ui.buttons[1]);
    // A "finished" entry here would mean that opening the store had ended the notice.
    EXPECT_EQ(events, std::vector<std::string>{"url https://store.example.com/app"});
    EXPECT_TRUE(has_modal_views()) << "Update now leaves the notice open";
    v->pdata()->back();
    EXPECT_TRUE(has_modal_views()) << "Back does nothing";
    press(*v->ui.buttons[0]);
    EXPECT_EQ(events, (std::vector<std::string>{"url https://store.example.com/app", "finished"}));
    EXPECT_FALSE(has_modal_views());
}

TEST_F(notices_test, forced_update_notice_has_no_way_out) {
    // The single button opens the link and does not end the notice, so nothing offered here
    // dismisses it. The last argument is a picture URL, which is requested from the download
    // service as in the news modal.
    auto v = game_update::create("Update now", "market://details?id=x", {game_update::BTN_UPDATE_NOW},
                                 "https://news.example.com/u.png");
    ui::core::view_controller().show_modal_view(v);
    install_tracing_delegate(v);
    ASSERT_EQ(v->ui.buttons.size(), 1u);
    EXPECT_EQ(engine::downloads().requested_urls(), std::vector<std::string>{"https://news.example.com/u.png"});
    press(*v->ui.buttons[0]);
    v->pdata()->back();
    // The empty list covers two things: the press opened no link, and neither the press nor Back
    // reached the "finished" handler.
    EXPECT_TRUE(events.empty()) << "a link that is not http or https is not opened";
    EXPECT_TRUE(has_modal_views());
    EXPECT_FALSE(v->finalized());
}

// --- server error -----------------------------------------------------------------------------

TEST_F(notices_test, server_error_forms) {
    struct form_case {
        bool server_dead;
        bool connection_failed;
        std::string message_key;
        bool close_shown;
        std::vector<std::string> actions;
    };
    // connection_failed picks the message whenever it is set, whatever server_dead says.
    // server_dead picks the button: when set it gives details alone; otherwise a failed connection
    // gives try_again and settings, and any other error gives send_report. The close button is
    // missing in one form only, a failed connection to a server that is not dead.
    const form_case cases[] = {
        {false, false, "KEY_SERVER_ERROR_MODAL_CRITICAL_ERROR", true, {"send_report"}},
        {false, true, "KEY_SERVER_ERROR_MODAL_CONNECTION_FAILED", false, {"try_again", "settings"}},
        {true, true, "KEY_SERVER_ERROR_MODAL_CONNECTION_FAILED", true, {"details"}},
        {true, false, "KEY_SERVER_ERROR_MODAL_SERVER_UNAVAILBALE", true, {"details"}},
    };
    for (const auto& c : cases) {
        auto v = server_error::create(c.server_dead, "HTTP 500", c.connection_failed);
        const auto& d = v->ui.dialog;
        EXPECT_EQ(d.text->text(), text(c.message_key));
        EXPECT_EQ(d.title->text(), text("KEY_SERVER_ERROR_MODAL_TITLE"));
        EXPECT_EQ(d.speaker->text(), text("KEY_ADVISOR_FULL"));
        EXPECT_EQ(d.text->rows(), 2);
        EXPECT_EQ(!d.close_button->hidden(), c.close_shown);
        std::vector<std::string> actions;
        // Row items without a widget, or whose widget has no id, are passed over. What remains are
        // the action buttons in row order.
        for (const auto& item : d.button_row->items())
            if (item.widget && !item.widget->id().empty()) actions.push_back(item.widget->id());
        EXPECT_EQ(actions, c.actions);
        d.root->update_layout();
        // The lower edge of the frame stays at 0.95 of the screen height in each form, with one
        // button or two.
        EXPECT_NEAR(d.frame->screen_rect().bottom(), 0.95, 1e-9);
    }
    auto details = server_error::create(true, std::nullopt, false);
    EXPECT_EQ(details->ui.details->find<engine::text_label>("text")->text(), text("KEY_SERVER_ERROR_MODAL_BUTTON_DETAILS"));
    EXPECT_EQ(details->ui.details->find_child("gold_icon"), nullptr);
    EXPECT_NEAR(details->ui.details->screen_rect().size.x, 0.5, 1e-9);
    // The numeric values are pinned, so reordering the enumerators makes this test fail.
    EXPECT_EQ(static_cast<int>(server_error::RESULT_GOTO_SHOP), 0);
    EXPECT_EQ(static_cast<int>(server_error::RESULT_CANCEL), 1);
}

TEST_F(notices_test, server_error_buttons_and_what_they_open_after_the_handler) {
    enum class press_what { send_report, try_again, settings, details, close, back };
    struct press_case {
        bool server_dead, connection_failed;
        press_what what;
        std::vector<std::string> trace;
        std::optional<server_error::result_code> result;
    };
    // The place of "finished" is what differs: the network settings open before the handler runs,
    // the mail and the fan page after it. Only closing and Back set a result; the action buttons
    // leave it empty. The last row shows that Back works even in the form that hides its close
    // button.
    const press_case cases[] = {
        {false, false, press_what::send_report, {"finished", "mail"}, std::nullopt},
        {false, true, press_what::try_again, {"finished"}, std::nullopt},
        {false, true, press_what::settings, {"network settings", "finished"}, std::nullopt},
        {true, true, press_what::details, {"finished", fan_page}, std::nullopt},
        {true, false, press_what::close, {"finished"}, server_error::RESULT_CANCEL},
        {false, true, press_what::back, {"finished"}, server_error::RESULT_CANCEL},
    };
    for (const auto& c : cases) {
        events.clear();
        engine::device().clear_opened();
        seen_ = 0;
        auto v = server_error::create(c.server_dead, "boom", c.connection_failed);
        ui::core::view_controller().show_modal_view(v);
        install_tracing_delegate(v);
        switch (c.what) {
            case press_what::send_report: press(*v->ui.send_report); break;
            case press_what::try_again: press(*v->ui.try_again); break;
            case press_what::settings: press(*v->ui.settings); break;
            case press_what::details: press(*v->ui.details); break;
            case press_what::close: press(*v->ui.dialog.close_button); break;
            case press_what::back:
                v->pdata()->back();
                // Back does not go through press(), so the openings are collected by hand.
                note_openings();
                break;
        }
        // Only the place of the mail in the order counts here, so the long link is cut down to one
        // word. Its contents are compared in server_error_report_mail.
        for (auto& e : events)
            if (e.rfind("url mailto:", 0) == 0) e = "mail";
        EXPECT_EQ(events, c.trace);
        EXPECT_EQ(v->result(), c.result);
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(notices_test, server_error_report_mail) {
    engine::build().build_number = 2400;
    // The marker "&body=" is six characters long, hence at + 6. It must be present and be the last
    // parameter, because everything behind it is decoded as the body.
    auto decoded_body = [](const std::string& link) {
        const auto at = link.find("&body=");
        return url_decode(link.substr(at + 6));
    };
    const std::string expected_unknown =
        "Please do not remove this system information:\n"
        "----------------------------------\n"
        "Device-Type: iPhone8,1\n"
        "Device-OS: 16.4\n"
        "Build: 2400\n"
        "Player ID: uid-9\n"
        "Error: unknown\n"
        "----------------------------------\n"
        "\n"
        "Tell us how we can help you here. You can also add screenshots or other attachments to the message.\n";
    // With no error text the report says "Error: unknown", and before the login it names the
    // device's "uid-9" as the player. The connection flag is left at its default, which must give
    // the form with send_report.
    auto before_login = server_error::create(false, std::nullopt);
    ui::core::view_controller().show_modal_view(before_login);
    install_tracing_delegate(before_login);
    press(*before_login->ui.send_report);
    const std::string link = engine::device().opened().back().url;
    EXPECT_EQ(link.rfind("mailto:support@example.com?subject=Velmora%20Support%20Request&body=", 0), 0u) << link;
    EXPECT_EQ(decoded_body(link), expected_unknown);

    // Two things change for the second mail: the login replaces the device's id with "p-77" as the
    // player ID, and the debug flag sends the mail to the developer address instead of support.
    log_in(login_reply("p-77"));
    engine::build().debug = true;
    // An ampersand separates parameters in a link, and this error text contains one; the decoded
    // body has to carry it unbroken.
    auto debug = server_error::create(false, "Database & cache: lost");
    ui::core::view_controller().show_modal_view(debug);
    install_tracing_delegate(debug);
    press(*debug->ui.send_report);
    const std::string dlink = engine::device().opened().back().url;
    EXPECT_EQ(dlink.rfind("mailto:developer@example.com?", 0), 0u) << dlink;
    std::string expected = expected_unknown;
    // The second text is the first with two pieces exchanged. The counts 5 and 14 are the lengths
    // of "uid-9" and "Error: unknown", so the rest of the mail has to stay the same.
    expected.replace(expected.find("uid-9"), 5, "p-77");
    expected.replace(expected.find("Error: unknown"), 14, "Error: Database & cache: lost");
    EXPECT_EQ(decoded_body(dlink), expected);
}

}  // namespace
