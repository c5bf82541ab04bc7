// The news tab and the news page: the list from the archive with its unread marks and
// summaries, the one server load of an empty archive (its items marked read, nothing built for
// a closed inbox), taps that lower the status panel's unread count only for an item still
// unread, each row keeping its own item while news arrive in front of the archive, and the pages with and without a link, short and long texts, pictures that load or
// come from no web address. The archive's items come from scripted server answers.

#include "game/scripts/ui/widgets/inbox_news_tab.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/device/device_service.hpp"
#include "engine/download/download_service.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/ui/widgets/news_report.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "native/core/news_archive.hpp"
#include "native/core/server_time.hpp"
#include "native/network/network.hpp"
#include "native/network/news.hpp"
#include "tests/game/scripts/ui/inbox_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::widgets::inbox_news_tab;
using ui::widgets::news_report;
using velmora2::xml_node;

// Builds just the start of a PNG: the signature and the header chunk with the size. There is no
// pixel data, so the result serves for reading a picture's width and height, not for drawing it.
std::string png(std::uint32_t w, std::uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The length is passed explicitly because the text begins with zero bytes; without it the
    // string would end at the first one.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Width and height are written with the highest byte first, as PNG demands: 200 becomes 0, 0,
    // 0, 200.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    // Five zero bytes fill the header's remaining one-byte fields, which makes up its 13 bytes
    // together with the two four-byte sizes.
    return b + std::string(5, '\0');
}

// One news item as a test writes it. The tables fill it by position, so a new field belongs at the
// end or every table has to change.
struct scripted_item {
    std::string title;
    std::string description;
    std::string short_description;
    std::int64_t age = 0;  // seconds before the server's clock
    std::string icon_url;
    std::string image_url;
    std::string url;
};

class inbox_news_tab_test : public velmora_test::inbox_fixture {
protected:
    void SetUp() override {
        inbox_fixture::SetUp();
        native_session::log_in(login_reply(player_id));
        panel = ui::core::view::builder<ui::status_panel>().build();
        // The panel is put into the shared window frame, where the tab finds the count to lower;
        // the tests keep their own pointer to read the same count.
        velmora2::window_frame().status_panel = panel;
    }
    void TearDown() override {
        // The window frame outlives a single test, so the panel is taken out again before the base
        // fixture is torn down.
        velmora2::window_frame().status_panel.reset();
        inbox_fixture::TearDown();
    }

    velmora2::native::scripted_server& game_server() { return *native_session::server; }

    xml_node items_node(std::string_view name, const std::vector<scripted_item>& items) {
        std::vector<xml_node> out;
        // An age is turned into a time stamp against the server's clock: an age of 90 gives a
        // stamp 90 seconds before now. The cast drops fractions of a second, so the stamps are
        // whole numbers.
        const auto now = static_cast<std::int64_t>(velmora2::server_time());
        for (const auto& i : items)
            out.push_back(xml_node::element(
                std::string(proto::news_entry),
                {xml_node::leaf(std::string(proto::news_title), i.title),
                 xml_node::leaf(std::string(proto::news_description), i.description),
                 xml_node::leaf(std::string(proto::news_short_description), i.short_description),
                 xml_node::leaf(std::string(proto::news_timestamp), now - i.age),
                 xml_node::leaf(std::string(proto::news_icon_url), i.icon_url),
                 xml_node::leaf(std::string(proto::news_image_url), i.image_url),
                 xml_node::leaf(std::string(proto::news_url), i.url)}));
        // The node's name decides how the items are taken: under news_archive they are the whole
        // list, under news they are arrivals that go in front of the archive.
        return xml_node::element(std::string(name), std::move(out));
    }
    // The server's news list, as "/api/news.do" answers it next.
    void news_are(const std::vector<scripted_item>& items) {
        game_server().reply(std::string(proto::news_path), {items_node(proto::news_archive, items)});
    }
    // The archive filled by a load, unread (as news arriving on answers stand there).
    void archive_holds(const std::vector<scripted_item>& items) {
        news_are(items);
        // The load is made with an empty callback and without a tab, so nothing marks the items
        // and they stay unread. The network has to run before the archive holds them.
        velmora2::native::network::get_news({});
        run_network();
    }

    // News that arrive on an answer (here to the state poll), as the shell counts them.
    void news_arrive(const std::vector<scripted_item>& items) {
        game_server().reply(std::string(proto::get_state_path), {items_node(proto::news, items)});
        velmora2::native::network::request_state();
        run_network();
        // The panel is raised by hand, by the number of items, as the state request made here is
        // not tied to it.
        panel->add_pending_notifications(static_cast<int>(items.size()));
    }
    // The archive's unread items, by title, in its order.
    static std::vector<std::string> unread_in_archive() {
        std::vector<std::string> out;
        // Positions in the archive start at 1, so the loop runs up to and including count().
        auto& archive = velmora2::archives::news();
        for (int i = 1; i <= archive.count(); ++i)
            if (archive.get(i)->unread()) out.push_back(archive.get(i)->title);
        return out;
    }

    std::shared_ptr<inbox_news_tab> open() {
        tab = inbox_news_tab::create(parent);
        return tab;
    }
    // The tab is built alone, off screen: its buttons are clicked as a finished touch does.
    static void press(engine::button& b) { b.click(); }
    std::shared_ptr<news_report> tap_row(std::size_t i) {
        const std::size_t pushed = parent->pushed.size();
        // Rows are counted from 0, archive positions from 1: row 0 stands for the archive's item 1
        // as long as nothing arrives in between.
        press(*tab->rows.at(i)->button);
        // Gives null unless the tap pushed exactly one page, and also when that page is not a news
        // page, so callers assert the result before using it.
        if (parent->pushed.size() != pushed + 1) return nullptr;
        EXPECT_TRUE(parent->pushed.back().hide_nav_bar);
        return std::dynamic_pointer_cast<news_report>(parent->pushed.back().menu);
    }
    // Reads one part of each row, top to bottom. For "unread" it gives "unread" or "-" by whether
    // the mark is visible; an unknown part gives an empty list and so fails the comparison.
    std::vector<std::string> row_texts(std::string_view part) const {
        std::vector<std::string> out;
        for (const auto& r : tab->rows) {
            if (part == "title") out.push_back(r->title->text());
            else if (part == "age") out.push_back(r->age->text());
            else if (part == "summary") out.push_back(r->summary->text());
            else if (part == "unread") out.push_back(r->unread->hidden() ? "-" : "unread");
        }
        return out;
    }

    std::shared_ptr<ui::status_panel> panel;
    std::shared_ptr<inbox_news_tab> tab;
};

// The ages cover the three forms of the time text: 90 seconds is "1m ago", as 90 / 60 is cut to 1,
// two hours is "2h ago", and five days shows a date. The second item has no short description and
// just the first has an icon.
const std::vector<scripted_item> three = {
    {"[b]Double[/b] respect", "Every deal pays double.", "Double respect!", 90, "https://pic/icon1.png", "", "https://news/1"},
    {"Dealers", "Three new dealers downtown. They pay well.", "", 2 * 3600, "", "", ""},
    {"Welcome", "Buy low, sell high.", "How it works", 5 * 86400, "", "", ""},
};

TEST_F(inbox_news_tab_test, the_archive_lists_its_items_with_marks_ages_and_summaries_and_marks_nothing) {
    archive_holds(three);
    // Position 3 is "Welcome", which the tab shows as row 2.
    velmora2::archives::news().mark(3);
    open();
    EXPECT_EQ(row_texts("title"), (std::vector<std::string>{"[b]Double[/b] respect", "Dealers", "Welcome"}));
    EXPECT_EQ(row_texts("summary"), (std::vector<std::string>{"Double respect!", "Three new dealers downtown. They pay well.",
                                                              "How it works"}))
        << "an empty short description shows the description";
    EXPECT_EQ(row_texts("unread"), (std::vector<std::string>{"unread", "unread", "-"}));
    const auto ages = row_texts("age");
    EXPECT_EQ(ages[0], "1m ago");
    EXPECT_EQ(ages[1], "2h ago");
    EXPECT_EQ(ages[2].find("ago"), std::string::npos) << "older than two days shows the date: " << ages[2];
    // The set still holds just the mark made above: building the list from a filled archive reads
    // nothing on the player's behalf.
    EXPECT_EQ(velmora2::archives::news().marks(), (std::set<int>{3})) << "listing marks nothing";
    ASSERT_TRUE(tab->rows[0]->icon.spinner) << "the icon loads";
    EXPECT_FALSE(tab->rows[1]->icon.spinner) << "no icon address, no spinner";
    EXPECT_EQ(engine::downloads().requested_urls(), (std::vector<std::string>{"https://pic/icon1.png"}));
    EXPECT_EQ(count(*tab->root(), "arrow"), 3u);
}

TEST_F(inbox_news_tab_test, an_item_lowers_the_unread_count_once_however_often_it_is_opened) {
    archive_holds(three);
    velmora2::archives::news().mark(3);
    // The panel starts at 2, the number of items still unread, so each first opening of one of
    // them should take off exactly one.
    panel->add_pending_notifications(2);
    open();
    ASSERT_TRUE(tap_row(0));
    EXPECT_EQ(panel->ui.new_pending_items, 1);
    EXPECT_TRUE(tab->rows[0]->unread->hidden());
    EXPECT_FALSE(velmora2::archives::news().get(1)->unread());
    ASSERT_TRUE(tap_row(0)) << "the same row again";
    EXPECT_EQ(panel->ui.new_pending_items, 1) << "read once, it lowers nothing more";
    // "Welcome" was marked before the tab opened, so its tap opens the page but leaves the count
    // alone.
    ASSERT_TRUE(tap_row(2)) << "an item read before";
    EXPECT_EQ(panel->ui.new_pending_items, 1);
    ASSERT_TRUE(tap_row(1));
    EXPECT_EQ(panel->ui.new_pending_items, 0);
}

TEST_F(inbox_news_tab_test, news_arriving_while_the_tab_is_open_leave_each_row_its_own_item) {
    archive_holds(three);
    velmora2::archives::news().mark(3);
    panel->add_pending_notifications(2);
    open();
    // Two arrivals push the older items back: "Hot" and "Cold" stand at 1 and 2, "[b]Double[/b]
    // respect" at 3, "Dealers" at 4 and "Welcome" at 5. The panel goes from 2 to 4.
    news_arrive({{"Hot", "Hot news.", "", 10, "", "", ""}, {"Cold", "Cold news.", "", 20, "", "", ""}});
    ASSERT_EQ(velmora2::archives::news().count(), 5);
    ASSERT_EQ(velmora2::archives::news().get(4)->title, "Dealers") << "the older items moved back";
    ASSERT_EQ(tab->rows.size(), 3u) << "the open list is not rebuilt";
    ASSERT_EQ(panel->ui.new_pending_items, 4);

    // Row 1 was built when "Dealers" stood at position 2, which "Cold" holds now. A row that
    // remembered its position would open and mark the wrong item.
    auto page = tap_row(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ui.title->text(), "Dealers") << "the row's own item opens";
    EXPECT_EQ(panel->ui.new_pending_items, 3);
    EXPECT_EQ(unread_in_archive(), (std::vector<std::string>{"Hot", "Cold", "[b]Double[/b] respect"}))
        << "only the tapped item is marked read";
    // The marks are positions at the time of marking: 3 was "Welcome" before the arrivals, 4 is
    // "Dealers" after them. The 3 does not mean that the item standing there now was read;
    // unread() on the item tells that.
    EXPECT_EQ(velmora2::archives::news().marks(), (std::set<int>{3, 4}));
    EXPECT_EQ(row_texts("unread"), (std::vector<std::string>{"unread", "-", "-"}));

    ASSERT_TRUE(tap_row(1)) << "the same row again";
    EXPECT_EQ(panel->ui.new_pending_items, 3) << "read once, it lowers nothing more";
    page = tap_row(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ui.title->text(), "Welcome");
    EXPECT_EQ(panel->ui.new_pending_items, 3) << "an item read before the news arrived";
    // Row 0 is the last of the listed items still unread, so the count goes from 3 to 2, which are
    // the two arrivals.
    page = tap_row(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ui.title->text(), "[b]Double[/b] respect");
    EXPECT_EQ(panel->ui.new_pending_items, 2);
    EXPECT_EQ(unread_in_archive(), (std::vector<std::string>{"Hot", "Cold"})) << "the news that arrived stay unread";
}

TEST_F(inbox_news_tab_test, a_row_whose_item_the_archive_no_longer_holds_opens_its_page_and_lowers_nothing) {
    archive_holds(three);
    panel->add_pending_notifications(3);
    open();
    // The server's whole list takes the archive's place while the inbox is open.
    archive_holds({{"Dealers", "Three new dealers downtown. They pay well.", "", 2 * 3600, "", "", ""}});
    // The row opens its page from the item it holds itself, since the archive was replaced and no
    // longer knows that item's id.
    auto page = tap_row(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ui.title->text(), "Dealers");
    EXPECT_TRUE(tab->rows[1]->unread->hidden());
    // The replacement has the same title but a new id. Matching by title would mark it read and
    // lower the count for an item the player never saw in this list.
    EXPECT_EQ(panel->ui.new_pending_items, 3) << "an item the archive took anew is another item";
    EXPECT_TRUE(velmora2::archives::news().marks().empty());
    EXPECT_EQ(unread_in_archive(), (std::vector<std::string>{"Dealers"}));
}

TEST_F(inbox_news_tab_test, an_empty_archive_loads_once_and_lists_the_news_read) {
    // Scripted before the tab opens, because an empty archive makes the tab ask the server at
    // once.
    news_are(three);
    panel->add_pending_notifications(1);
    open();
    EXPECT_TRUE(tab->rows.empty());
    run_network();
    ASSERT_EQ(tab->rows.size(), 3u);
    // News loaded by the tab itself are listed and marked read in one step, so a later tap has
    // nothing to take off the panel's count.
    EXPECT_EQ(row_texts("unread"), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(velmora2::archives::news().marks(), (std::set<int>{1, 2, 3}));
    ASSERT_TRUE(tap_row(0));
    EXPECT_EQ(panel->ui.new_pending_items, 1) << "loaded news leave the badge alone";
    std::size_t loads = 0;
    // Each comparison adds 0 or 1, which counts the requests for the news path.
    for (const auto& r : game_server().requests()) loads += r.wire.path == proto::news_path;
    EXPECT_EQ(loads, 1u);
}

TEST_F(inbox_news_tab_test, a_load_that_ends_after_the_inbox_closed_builds_nothing_and_the_next_inbox_lists_it) {
    news_are(three);
    open();
    // Closed before the network runs, so the answer comes to a closed tab. The archive still takes
    // the items, but no row is built and nothing is marked.
    tab->on_close();
    run_network();
    EXPECT_TRUE(tab->rows.empty());
    EXPECT_TRUE(velmora2::archives::news().marks().empty());
    // The second tab has its rows without the network running again: it reads the archive that the
    // late answer filled, and lists the items as unread.
    open();
    EXPECT_EQ(tab->rows.size(), 3u);
    EXPECT_EQ(row_texts("unread"), (std::vector<std::string>{"unread", "unread", "unread"}));
}

TEST_F(inbox_news_tab_test, news_arriving_later_stand_first_and_a_mark_reads_the_item) {
    archive_holds({three[2]});
    velmora2::news_item latest{"Hot", "New.", "", ""};
    latest.timestamp = 100;
    // The arrival goes in front, so "Hot" is at position 1 and "Welcome" moves to 2.
    velmora2::archives::news().take_latest({latest});
    auto& archive = velmora2::archives::news();
    ASSERT_EQ(archive.count(), 2);
    EXPECT_EQ(archive.get(1)->title, "Hot");
    EXPECT_TRUE(archive.get(1)->unread());
    archive.mark(1);
    EXPECT_FALSE(archive.get(1)->unread());
    // Positions outside 1 to count() give nothing: with two items, both 3 and 0 are refused.
    EXPECT_FALSE(archive.get(3));
    EXPECT_FALSE(archive.get(0));
    // Each item keeps its own id wherever it moves; a replaced archive numbers its items anew.
    const auto welcome = archive.get(2)->id;
    EXPECT_NE(welcome, 0u);
    EXPECT_NE(archive.get(1)->id, welcome);
    archive.take_latest({latest});
    // The archive now holds "Hot", "Hot" and "Welcome". The id still finds "Welcome", now at
    // position 3.
    EXPECT_EQ(archive.index_of(welcome), 3);
    EXPECT_NE(archive.get(1)->id, archive.get(2)->id) << "the same news twice are two items";
    archive.take_all({latest});
    // The replaced archive has dropped "Welcome", and 0 is the answer for an id it does not hold,
    // which cannot be mistaken for a position because those start at 1. The id 0 itself is not
    // found either.
    EXPECT_EQ(archive.index_of(welcome), 0);
    EXPECT_EQ(archive.index_of(0), 0);
    EXPECT_NE(archive.get(1)->id, welcome);
}

// --- the news page ---------------------------------------------------------------------------

struct page_case {
    std::string name;
    scripted_item item;
    std::vector<std::string> opened;  // what Read On opens
    bool scrolls = false;             // the text is longer than its area
};

TEST_F(inbox_news_tab_test, pages_open_their_link_or_the_fan_page_and_fit_their_text) {
    std::string long_text;
    // Eighty lines make the text far higher than its area, so the long case is sure to scroll.
    for (int i = 0; i < 80; ++i) long_text += "A long line of news text that goes on and on.[br/]";
    const std::string fan = velmora2::fan_page_link();
    for (const auto& c : {
             page_case{"link_short", {"Linked", "Short text.", "", 60, "", "", "https://news.example/1"}, {"https://news.example/1"}},
             page_case{"no_link_short", {"Plain", "Short text.", "", 60, "", "", ""}, {fan}},
             page_case{"link_long", {"Long", long_text, "", 60, "", "", "http://news.example/2"}, {"http://news.example/2"}, true},
             page_case{"no_web_link", {"Odd", "Short text.", "", 60, "", "", "javascript:alert(1)"}, {}},
         }) {
        SCOPED_TRACE(c.name);
        // The archive is emptied first, so row 0 is this case's item and nothing is left over from
        // the case before.
        velmora2::archives::news().take_all({});
        archive_holds({c.item});
        open();
        auto page = tap_row(0);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->ui.back);
        EXPECT_EQ(page->ui.back->text(), "News");
        EXPECT_EQ(page->ui.caption->text(), "Message");
        EXPECT_EQ(page->ui.title->text(), c.item.title);
        EXPECT_EQ(page->ui.age->text(), "1m ago");
        // The area is the height the page asked for its scroll, the text is the height the whole
        // text would need. They are equal for a short text; for a long one the area is smaller and
        // the report grows to h_max.
        const double area = page->ui.scroll->requested_height().value_or(-1);
        const double text = page->ui.text->preferred_size().y;
        if (c.scrolls) {
            EXPECT_LT(area, text) << "a long text scrolls";
            EXPECT_NEAR(page->ui.report->preferred_size().y, page->h_max, 1e-9) << "the report fills its limit";
        } else {
            EXPECT_DOUBLE_EQ(area, text) << "a short text takes its own height";
            EXPECT_LE(page->ui.report->preferred_size().y, page->h_max + 1e-9);
        }
        // Links opened in earlier cases are cleared, so the list holds what this press opens.
        engine::device().clear_opened();
        press(*page->ui.read_on);
        std::vector<std::string> opened;
        for (const auto& o : engine::device().opened()) opened.push_back(o.url);
        // An empty link leads to the fan page, but a link that is no web address opens nothing at
        // all, not even the fan page.
        EXPECT_EQ(opened, c.opened);
        const std::size_t pops = parent->pops;
        // The pops are compared with the count before the press, as the parent is shared by the
        // cases and keeps adding them up.
        press(*page->ui.back);
        EXPECT_EQ(parent->pops, pops + 1);
    }
}

TEST_F(inbox_news_tab_test, a_page_without_back_text_has_no_back_button) {
    // The missing back text, not an empty one, is what leaves the button out; the search of the
    // tree confirms that no hidden button remains.
    auto page = news_report::create(parent, std::nullopt, velmora2::news_item{"T", "D", "", ""});
    EXPECT_FALSE(page->ui.back);
    EXPECT_EQ(count(*page->widget(), "back"), 0u);
}

TEST_F(inbox_news_tab_test, the_large_picture_takes_the_loaded_aspect_and_keeps_the_placeholder_for_width_0) {
    // A picture of 200 by 100 gives the ratio 100 / 200 = 0.5, so the height becomes half the
    // content's width. The -1.0 marks the case where no ratio can be formed, as dividing by a
    // width of 0 must not happen.
    for (const auto& [w, h, expected_ratio] : {std::tuple{200u, 100u, 0.5}, std::tuple{0u, 100u, -1.0}}) {
        velmora2::news_item item{"T", "D", "https://pic/large.png", ""};
        auto page = news_report::create(parent, std::string("News"), item);
        ASSERT_TRUE(page->ui.picture.spinner);
        // Both heights are read before the download ends, so the later checks can tell a kept
        // height from a changed one.
        const double placeholder_h = page->ui.picture.picture->requested_height().value_or(0);
        const double area_before = page->ui.scroll->requested_height().value_or(0);
        // A picture reporting a width of 0 is one whose size the core could not give.
        if (w > 0) engine::downloads().complete(engine::downloads().waiting().back(), png(w, h));
        else page->ui.picture.picture->downloaded.notify(*page->ui.picture.picture);
        tick(1.0 / 60);
        // The spinner goes away in both cases: a picture without a usable size has still finished
        // loading.
        EXPECT_TRUE(page->ui.picture.spinner->hidden());
        const double now_h = page->ui.picture.picture->requested_height().value_or(0);
        if (expected_ratio > 0) EXPECT_DOUBLE_EQ(now_h, news_report::content_width * expected_ratio);
        else EXPECT_DOUBLE_EQ(now_h, placeholder_h) << "a width of 0 keeps the placeholder's height";
        EXPECT_DOUBLE_EQ(page->ui.scroll->requested_height().value_or(0), area_before) << "a short text keeps its height";
    }
}

TEST_F(inbox_news_tab_test, pictures_from_no_web_address_are_ignored) {
    velmora2::news_item item{"T", "D", "file:///etc/passwd", ""};
    // The picture's address is given in the item above and the icon's is set here, so both ways to
    // a download are tried with something other than a web address.
    item.icon_url = "ftp://pic/icon.png";
    auto page = news_report::create(parent, std::string("News"), item);
    EXPECT_FALSE(page->ui.picture.spinner);
    EXPECT_FALSE(page->ui.icon.spinner);
    // The missing spinners alone could hide a request made in silence, so the download service is
    // asked as well.
    EXPECT_TRUE(engine::downloads().requested_urls().empty());
}

}  // namespace
