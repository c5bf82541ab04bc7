/*
 * Checks how mail requests become "mailto:" links and what the device is asked to open. The
 * expected links are written out in full for the plain cases, while the longer feedback mails are
 * taken apart again with mail_field() and url_decode(). The device service records each opened
 * link, so no mail program is involved. The feedback tests also depend on the device facts and
 * build number set in the fixture, and on whether a player has logged in.
 */
#include "game/scripts/network/mailto.hpp"

#include <gtest/gtest.h>

#include "engine/core/build_info.hpp"
#include "engine/device/device_service.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace velmora_test {

// Decodes a percent-encoded text.
inline std::string url_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Two characters must follow the percent sign, so a cut-off "%2" at the end is copied as
        // it stands. In "a%20" the sign is at 1 and 1 + 2 < 4 holds, so "20" is read as hex and
        // gives a space. A plus sign is left alone, as form decoding is not wanted here.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A query item's value of a "mailto:" link, decoded; none when absent.
inline std::optional<std::string> mail_field(const std::string& link, const std::string& name) {
    const auto q = link.find('?');
    if (q == std::string::npos) return std::nullopt;
    std::size_t at = q + 1;
    // The bound includes size() because a link ending in "?" or "&" leaves at there, where find
    // and substr are still valid and give an empty item. After the last item at becomes size() + 1
    // and the loop ends.
    while (at <= link.size()) {
        std::size_t end = link.find('&', at);
        if (end == std::string::npos) end = link.size();
        const std::string item = link.substr(at, end - at);
        if (item.rfind(name + "=", 0) == 0) return url_decode(item.substr(name.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace velmora_test

namespace {

using network::mail_request;
using velmora_test::mail_field;

class mailto_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        // These values come back word for word in the system information of the feedback body, so
        // a change here needs the same change in the expected text.
        engine::device().set_facts({engine::network_wifi, "iPhone8,1", "iOS", "16.4", "uid-9"});
        engine::build().build_number = 2400;
    }
    static std::vector<std::string> opened_urls() {
        std::vector<std::string> out;
        for (const auto& o : engine::device().opened()) out.push_back(describe(o));
        return out;
    }
};

TEST_F(mailto_test, links_of_recipients_and_fields) {
    struct link_case {
        mail_request request;
        std::string link;
    };
    // Addresses keep their "@", "+" and separating commas, while subject and body are
    // percent-encoded: "&" becomes %26, "=" becomes %3D and a line break %0A, as they would
    // otherwise split or blur the fields. Empty fields are left out, and the first one present
    // follows the "?", as the body does in the last case.
    const link_case cases[] = {
        {{network::mail_recipients("a@x.com"), {}, {}, {}, {}}, "mailto:a@x.com"},
        {{network::mail_recipients(std::vector<std::string>{"a@x.com", "b+1@x.com", "c@x.com"}), {}, {}, {}, {}},
         "mailto:a@x.com,b+1@x.com,c@x.com"},
        {{"a@x.com", std::vector<std::string>{"c@x.com", "d@x.com"}, "e@x.com", "Hi & bye", "Line 1\nx=y&z"},
         "mailto:a@x.com?cc=c@x.com,d@x.com&bcc=e@x.com&subject=Hi%20%26%20bye&body=Line%201%0Ax%3Dy%26z"},
        {{"a@x.com", {}, {}, {}, "only body"}, "mailto:a@x.com?body=only%20body"},
    };
    for (const auto& c : cases) EXPECT_EQ(network::mailto_link(c.request), c.link);
    network::mailto(cases[2].request);
    EXPECT_EQ(opened_urls(), std::vector<std::string>{"url " + cases[2].link});
    EXPECT_EQ(mail_field(cases[2].link, "subject"), "Hi & bye");
    EXPECT_EQ(mail_field(cases[2].link, "body"), "Line 1\nx=y&z");
}

TEST_F(mailto_test, a_request_without_recipient_is_reported_and_opens_nothing) {
    // Subject and body are filled in, so the missing recipient alone is what stops the mail.
    network::mailto(mail_request{{}, {}, {}, "s", "b"});
    EXPECT_TRUE(engine::device().opened().empty());
    const auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("TO parameter is not provided to mailto"), std::string::npos);
    EXPECT_NE(errors[0].find("mailto_test.cpp"), std::string::npos) << "names the caller: " << errors[0];
}

TEST_F(mailto_test, feedback_mail_with_and_without_a_player) {
    const std::string body_unknown =
        "Please do not remove this system information:\n"
        "----------------------------------\n"
        "Device-Type: iPhone8,1\n"
        "Device-OS: 16.4\n"
        "Build: 2400\n"
        "Player ID: unknown\n"
        "----------------------------------\n"
        "\n"
        "Tell us how we can help you here. You can also add screenshots or other attachments to the message.\n";
    // Sent before the login on purpose: there is no player yet, so the body says "unknown". Called
    // without an argument, it uses the default subject ending in "Feedback".
    velmora2::send_feedback();
    log_in(login_reply("p-42"));
    velmora2::send_feedback(text("KEY_FB_SHARING_APP_NAME") + " support request: location issue");
    const auto& opened = engine::device().opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].url.rfind("mailto:support@example.com?subject=", 0), 0u) << opened[0].url;
    EXPECT_EQ(mail_field(opened[0].url, "subject"), "Velmora: Mint Rivals Feedback");
    EXPECT_EQ(mail_field(opened[0].url, "body"), body_unknown);
    EXPECT_EQ(mail_field(opened[1].url, "subject"), "Velmora: Mint Rivals support request: location issue");
    std::string with_player = body_unknown;
    // The 7 is the length of "unknown", which occurs once in the text, so only the player line
    // differs between the two mails.
    with_player.replace(with_player.find("unknown"), 7, "p-42");
    EXPECT_EQ(mail_field(opened[1].url, "body"), with_player);
}

TEST_F(mailto_test, fan_page) {
    velmora2::show_fb_page();
    EXPECT_EQ(opened_urls(), std::vector<std::string>{"url https://www.facebook.com/example.velmora"});
}

}  // namespace
