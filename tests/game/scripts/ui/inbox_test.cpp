/*
 * Drives the inbox window by taps, ticks and Back presses and checks what it shows, which tab or
 * submenu it calls and in what order. The earlier tests hand it recording tabs and submenus that
 * append to one shared log, so a whole run of calls can be compared as a list. The later tests
 * open it through its entry points with the game's own tabs, against contacts, room messages and
 * sent stanzas. The tabs exist only once the opening slide has been ticked through, so a test that
 * needs them calls slide() first and then clears the log of what the opening wrote.
 */
#include "game/scripts/ui/inbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/modal/confirm_window.hpp"
#include "game/scripts/ui/widgets/inbox_global_tab.hpp"
#include "game/scripts/ui/widgets/inbox_messages_tab.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "tests/game/scripts/ui/inbox_fixture.hpp"

namespace {

using ui::inbox;

// A tab or a submenu that writes what the inbox asks of it to a shared log.
class recording_tab final : public ui::widgets::inbox_tab {
public:
    // The log is held by reference, so it has to outlive the calls the inbox makes on this tab. In
    // these tests it is a member of the test object.
    recording_tab(std::vector<std::string>& log, std::string name, bool refreshes)
        : log_(log), name_(std::move(name)), refreshes_(refreshes) {}
    engine::widget_ptr root() const override { return page_; }
    void activated() override { log_.push_back(name_ + " activated"); }
    // Logs only for a tab made with refreshes set, so a refresh asked of one of the others leaves
    // no trace in the log.
    void refresh() override {
        if (refreshes_) log_.push_back(name_ + " refresh");
    }
    void on_close() override { log_.push_back(name_ + " closed"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool refreshes_;
    // Made once with the tab, so root() hands out the same widget each time and a test can read
    // the hidden flag the inbox set on it.
    std::shared_ptr<engine::widget> page_ = std::make_shared<engine::widget>();
};

// The submenu counterpart: it logs its closing and keeps one widget, whose parent and origin show
// where the inbox has put it.
class recording_menu final : public ui::widgets::inbox_submenu {
public:
    recording_menu(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    engine::widget_ptr widget() const override { return widget_; }
    void on_close() override { log_.push_back(name_ + " closed"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
    std::shared_ptr<engine::widget> widget_ = std::make_shared<engine::widget>();
};

class inbox_test : public velmora_test::inbox_fixture {
protected:
    // A step that is a power of two adds up without rounding, so a number of frames stands for an
    // exact stretch of time.
    static constexpr double frame = 1.0 / 64;  // binary exact
    // The slide and the two updates after it in which its end is taken in.
    static constexpr int slide_frames = static_cast<int>(inbox::slide_time / frame) + 4;

    // The names are in the order of the tab constants, and the loop reads one for each tab, so a
    // further tab needs a further name here. Only the messages tab is made to log its refreshes.
    inbox::tab_makers recording_tabs() {
        inbox::tab_makers makers;
        const char* names[] = {"news", "global", "messages"};
        for (int i = 0; i < inbox::tab_count; ++i) {
            // The maker runs when the slide has ended, long after this loop, so it owns a copy of
            // its name and index and reaches the log through the test object. The parent is
            // ignored, as a recording tab never calls back.
            makers[i] = [this, name = std::string(names[i]), i](const std::shared_ptr<ui::widgets::inbox_parent>&) {
                return std::make_shared<recording_tab>(log, name, i == inbox::TAB_RECENT);
            };
        }
        return makers;
    }
    // With no after_build routine the inbox settles on the news tab by itself. A routine passed
    // here can choose another one.
    std::shared_ptr<inbox> open(inbox::after_build_routine after_build = nullptr, bool hide_nav_bar = false) {
        return inbox::show(std::move(after_build), hide_nav_bar, recording_tabs());
    }
    void slide() { tick(frame, slide_frames); }
    // Looks at the direct parent only, so a widget counts as in view just while it hangs on the
    // root itself.
    static bool in_view(const inbox& v, const engine::widget& w) { return w.parent() == v.ui.root.get(); }
    static bool bar_shown(const inbox& v) { return !v.ui.navigation_bar->hidden(); }

    std::vector<std::string> log;
};

TEST_F(inbox_test, the_bars_slide_in_and_the_tabs_are_made_once_the_slide_has_ended) {
    auto v = open();
    ASSERT_EQ(modal_views().size(), 1u);
    EXPECT_EQ(modal_views().front()->get_type(), "ui.inbox");
    const double header_h = v->header_height();
    EXPECT_NEAR(v->ui.header->origin().y, -v->ui.header_size.y, 1e-12) << "out of sight above the screen";
    // The two bars move as one block. With a header 0.10 high and a tab bar of 0.08, the header
    // starts at -0.18 and the tab bar at 0.10 - 0.18 = -0.08, so both are hidden.
    EXPECT_NEAR(v->ui.navigation_bar->origin().y, header_h - v->ui.header_size.y, 1e-12);
    EXPECT_NEAR(v->ui.header_size.y, header_h + v->ui.navigation_bar->size().y, 1e-12);
    EXPECT_FALSE(v->tabs_built());
    EXPECT_EQ(count(*v->ui.root, "loading"), 1u) << "a busy spinner under the bars";

    // Follows the largest position over all the frames, because the resting place at 0 would not
    // show that the header had gone past it.
    double highest = -1;
    for (int i = 0; i < slide_frames; ++i) {
        tick(frame);
        highest = std::max(highest, v->ui.header->origin().y);
        // Halfway through there are no tabs yet. The button reports the tap as taken, and the log
        // further down proves that it was not kept for later.
        if (i == slide_frames / 2) {
            EXPECT_TRUE(tap(*v->ui.buttons[inbox::TAB_GLOBAL])) << "the buttons take taps while sliding";
        }
    }
    EXPECT_GT(highest, 0) << "the curve overshoots its end and settles back";
    EXPECT_NEAR(v->ui.header->origin().y, 0, 1e-12);
    EXPECT_NEAR(v->ui.navigation_bar->origin().y, header_h, 1e-12);
    ASSERT_TRUE(v->tabs_built());
    EXPECT_EQ(count(*v->ui.root, "loading"), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"news activated"})) << "a tap before the tabs existed did nothing";
    EXPECT_EQ(v->active_category, inbox::TAB_NEWS);
    EXPECT_EQ(v->ui.buttons[inbox::TAB_NEWS]->texture(), inbox::active_button_texture);
    EXPECT_EQ(v->ui.buttons[inbox::TAB_GLOBAL]->texture(), inbox::inactive_button_texture);
    // Exactly one page may be visible, and the pages of the other tabs exist but are hidden.
    for (int i = 0; i < inbox::tab_count; ++i) EXPECT_EQ(v->ui.tabs[i]->root()->hidden(), i != inbox::TAB_NEWS) << i;
}

TEST_F(inbox_test, tab_buttons_select_their_tab_and_the_selected_one_again_does_nothing) {
    auto v = open();
    slide();
    // Drops the "news activated" that the opening wrote, leaving only what the taps cause.
    log.clear();
    EXPECT_TRUE(tap(*v->ui.buttons[inbox::TAB_GLOBAL]));
    EXPECT_TRUE(tap(*v->ui.buttons[inbox::TAB_GLOBAL]));
    EXPECT_TRUE(tap(*v->ui.buttons[inbox::TAB_NEWS]));  // an inactive-looking button takes the tap
    v->setCurrentTab(inbox::TAB_RECENT);
    // 7 is not a tab index. The call has to leave the active tab and the log alone, which is why
    // five selections give three entries.
    v->set_active_category(7);
    EXPECT_EQ(log, (std::vector<std::string>{"global activated", "news activated", "messages activated"}));
    EXPECT_EQ(v->active_category, inbox::TAB_RECENT);
    EXPECT_EQ(v->ui.buttons[inbox::TAB_RECENT]->texture(), inbox::active_button_texture);
    EXPECT_EQ(v->ui.buttons[inbox::TAB_NEWS]->texture(), inbox::inactive_button_texture);
    EXPECT_FALSE(v->ui.tabs[inbox::TAB_RECENT]->root()->hidden());
    EXPECT_TRUE(v->ui.tabs[inbox::TAB_NEWS]->root()->hidden());
}

TEST_F(inbox_test, submenus_stack_over_the_tabs_and_pop_back_with_the_bar_rule) {
    // The routine runs once the tabs are built, so it can select one. The messages tab is chosen
    // because it is the one that logs its refreshes.
    auto v = open([](inbox& i) { i.set_active_category(inbox::TAB_RECENT); });
    slide();
    log.clear();
    auto main = v->menu_stack().front()->widget();
    // The stack never goes below its first entry: this pop finds a single one, closes nothing and
    // asks no tab to refresh.
    v->pop_submenu();
    EXPECT_EQ(v->menu_stack().size(), 1u) << "the main submenu stays";
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(bar_shown(*v));

    auto page = std::make_shared<recording_menu>(log, "page");
    // The flag says whether the submenu hides the tab bar. With true it starts right under the
    // header and takes the rest of the screen, as the next checks measure.
    v->push_submenu(page, true);
    EXPECT_FALSE(bar_shown(*v));
    EXPECT_FALSE(in_view(*v, *main)) << "the entry below leaves the view, kept";
    EXPECT_TRUE(in_view(*v, *page->widget()));
    EXPECT_NEAR(page->widget()->origin().y, v->header_height(), 1e-12) << "in the tab bar's place";
    EXPECT_NEAR(page->widget()->size().y, 1 - v->header_height(), 1e-12);
    auto under_bar = std::make_shared<recording_menu>(log, "under bar");
    v->push_submenu(under_bar, false);
    EXPECT_TRUE(bar_shown(*v));
    // With the bar kept, the submenu starts below both bars, at the height of the header and the
    // tab bar together.
    EXPECT_NEAR(under_bar->widget()->origin().y, v->ui.header_size.y, 1e-12);

    v->pop_submenu();
    // The order matters: the popped submenu is closed first and the active tab refreshed after it,
    // so the tab can show what changed while the submenu was open.
    EXPECT_EQ(log, (std::vector<std::string>{"under bar closed", "messages refresh"}));
    EXPECT_TRUE(in_view(*v, *page->widget()));
    v->pop_submenu();
    EXPECT_TRUE(in_view(*v, *main));
    // The bar follows the entry that comes to the top, so it was hidden again for the first page
    // and returns with the main submenu.
    EXPECT_TRUE(bar_shown(*v));
    EXPECT_EQ(log, (std::vector<std::string>{"under bar closed", "messages refresh", "page closed", "messages refresh"}));

    // The news tab has nothing to rebuild: popping over it leaves it as it is.
    v->set_active_category(inbox::TAB_NEWS);
    // Clears the entries of the pops above and the "news activated" of the switch.
    log.clear();
    v->push_submenu(std::make_shared<recording_menu>(log, "news page"), true);
    v->pop_submenu();
    EXPECT_EQ(log, (std::vector<std::string>{"news page closed"}));
}

TEST_F(inbox_test, closing_tells_every_submenu_and_every_tab_once) {
    struct row {
        std::string name;
        void (*close)(inbox&);
    };
    // Three ways to close, which must all lead to the same calls in the same order.
    for (row r : {row{"close button", [](inbox& v) { v.ui.close->click(); }},
                  row{"back", [](inbox&) { engine::views().back(); }},
                  row{"full reset", [](inbox& v) {
                      // shared_from_this() may give a pointer to a base class, and the cast turns
                      // it back into the inbox without a second owner count.
                      ui::core::view_controller().dismiss_modal_view(std::static_pointer_cast<inbox>(v.shared_from_this()));
                  }}}) {
        // The rows share one log, so what the previous inbox wrote has to go first.
        log.clear();
        auto v = open(nullptr, true);
        slide();
        auto page = std::make_shared<recording_menu>(log, "chat");
        v->push_submenu(page, true);
        log.clear();
        r.close(*v);
        EXPECT_FALSE(has_modal_views()) << r.name;
        EXPECT_TRUE(v->finalized()) << r.name;
        // The submenu on the stack is told first, then the tabs in index order, including those
        // that were never selected.
        EXPECT_EQ(log, (std::vector<std::string>{"chat closed", "news closed", "global closed", "messages closed"})) << r.name;
        // The local pointer keeps the closed inbox alive, so these calls reach a real object. The
        // log must stay at its four entries.
        v->pop_submenu();
        v->set_active_category(inbox::TAB_GLOBAL);
        EXPECT_EQ(log.size(), 4u) << r.name << ": a closed inbox does nothing more";
    }
}

TEST_F(inbox_test, closing_while_the_bars_slide_makes_no_tabs) {
    auto v = open();
    // Three frames are 3/64 of a second, well inside the slide.
    tick(frame, 3);
    v->ui.close->click();
    // Ticks past the moment at which the tabs would have been made, so a step still pending after
    // the close would show up in the log.
    slide();
    EXPECT_FALSE(v->tabs_built());
    EXPECT_TRUE(log.empty());
}

// --- the entry points, with the game's own tabs ---

TEST_F(inbox_test, each_entry_point_opens_its_tab_and_a_chat_with_a_known_chat_player) {
    // Player 41 can be chatted with. The profile p7 below is in the database and still gets no
    // chat, so being listed there is not enough.
    known(41, "Marlo");
    velmora2::profile_record npc;
    npc.id = "p7";
    npc.nickname = "Vex";
    velmora2::ProfileDatabase().add(npc);
    struct row {
        std::string name;
        // A plain function pointer, so the lambdas in the rows must capture nothing.
        std::shared_ptr<inbox> (*open)();
        int tab;
        bool bar;
        std::optional<std::string> chat_with;
        std::string recorded;
    };
    for (const row& r : {row{"news", &inbox::show_news, inbox::TAB_NEWS, true, std::nullopt, "ui.inbox news"},
                         row{"global", &inbox::show_global, inbox::TAB_GLOBAL, true, std::nullopt, "ui.inbox global"},
                         row{"recent", &inbox::show_recent, inbox::TAB_RECENT, true, std::nullopt, "ui.inbox messages"},
                         row{"chat", [] { return inbox::show_chat("41"); }, inbox::TAB_RECENT, false, "41", "ui.inbox chat 41"},
                         row{"unknown", [] { return inbox::show_chat("99"); }, inbox::TAB_RECENT, false, std::nullopt,
                             "ui.inbox messages"},
                         row{"no chat player", [] { return inbox::show_chat("p7"); }, inbox::TAB_RECENT, false, std::nullopt,
                             "ui.inbox messages"}}) {
        auto v = r.open();
        // Checked before the slide: the opening is recorded at once, with the tab or the chat it
        // was asked for, and "99" is already recorded as the messages tab.
        EXPECT_EQ(engine::views().events().back(), "opened " + r.recorded) << r.name;
        slide();
        EXPECT_EQ(v->active_category, r.tab) << r.name;
        // An entry through show_chat hides the tab bar even when no chat could be opened.
        EXPECT_EQ(bar_shown(*v), r.bar) << r.name;
        // The main submenu is always the first entry, so a chat makes it two.
        ASSERT_EQ(v->menu_stack().size(), r.chat_with ? 2u : 1u) << r.name;
        if (r.chat_with) {
            auto chat = std::dynamic_pointer_cast<ui::widgets::inbox_private_chat>(v->menu_stack().back());
            ASSERT_TRUE(chat) << r.name;
            EXPECT_EQ(chat->profile_id, *r.chat_with);
            EXPECT_FALSE(chat->ui.back) << "no way back but closing the inbox";
        }
        // One Back closes the whole inbox, even with a chat on the stack.
        engine::views().back();
        EXPECT_FALSE(has_modal_views()) << r.name;
    }
}

TEST_F(inbox_test, a_chat_opened_on_its_own_is_read_when_the_inbox_closes_and_the_room_is_left) {
    receive(41, "are you there?");
    receive(41, "hello?");
    // Both messages come from one sender and the count is 2, so it goes by messages and not by
    // senders.
    ASSERT_EQ(velmora2::inbox::new_conversations(), 2);
    auto v = inbox::show_chat("41");
    slide();
    v->set_active_category(inbox::TAB_GLOBAL);  // joins the room
    // Taken after the join, so that only what the closing sends is compared.
    const auto before = sent_count();
    engine::views().back();
    EXPECT_EQ(velmora2::inbox::new_conversations(), 0) << "the chat's close marked it read";
    EXPECT_FALSE(velmora2::inbox::silent());
    auto sent = sent_since(before);
    ASSERT_EQ(sent.size(), 1u);
    // An "unavailable" presence sent to one's own place in the room is how XMPP leaves a group
    // chat.
    EXPECT_EQ(sent[0], engine::stanza::element("presence", {{"to", std::string(room) + "/17"}, {"type", "unavailable"}}));
}

TEST_F(inbox_test, blocking_from_the_global_room_and_going_back_shows_its_history_without_that_player) {
    known(41, "Marlo");
    auto v = inbox::show_global();
    slide();
    auto global = std::dynamic_pointer_cast<ui::widgets::inbox_global_tab>(v->ui.tabs[inbox::TAB_GLOBAL]);
    ASSERT_TRUE(global && global->initialized);
    room_message("41", "cheap goods", std::string("Marlo"), std::string("2024-01-01T11:00:00Z"));
    room_message("63", "who has a runner?", std::string("Kima"), std::string("2024-01-01T11:01:00Z"));
    auto& rows = global->ui.messages_layout->items();
    ASSERT_EQ(rows.size(), 2u);
    // The first child of a row is the button with the sender's name, and a tap on it opens the
    // private chat over the global tab.
    auto marlo = std::dynamic_pointer_cast<engine::button>(rows[0].widget->children().front());
    ASSERT_TRUE(tap(*marlo));
    ASSERT_EQ(v->menu_stack().size(), 2u);
    auto chat = std::dynamic_pointer_cast<ui::widgets::inbox_private_chat>(v->menu_stack().back());
    ASSERT_TRUE(chat);
    EXPECT_FALSE(bar_shown(*v));
    ASSERT_TRUE(tap(*chat->ui.block));
    // The dialog lies over the inbox, so it is the last of the modal views.
    auto dialog = std::dynamic_pointer_cast<ui::confirm_window>(modal_views().back());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(tap(*dialog->ui.confirm));
    ASSERT_TRUE(velmora2::inbox::is_blocked(41));

    const auto before = sent_count();
    // Going back pops the chat, and the pop refreshes the global tab. That leaves the room and
    // joins it again, which brings the history once more.
    ASSERT_TRUE(tap(*chat->ui.back));
    EXPECT_EQ(v->menu_stack().size(), 1u);
    EXPECT_TRUE(bar_shown(*v));
    EXPECT_TRUE(global->ui.messages_layout->items().empty()) << "the list empties for the history";
    EXPECT_EQ(sent_since(before).size(), 2u) << "left and joined again";
    // Plays the same history again with the same times. The blocked player's line is dropped, so
    // one of the two rows remains.
    room_message("41", "cheap goods", std::string("Marlo"), std::string("2024-01-01T11:00:00Z"));
    room_message("63", "who has a runner?", std::string("Kima"), std::string("2024-01-01T11:01:00Z"));
    ASSERT_EQ(global->ui.messages_layout->items().size(), 1u);
    EXPECT_EQ(texts(*global->ui.messages_layout->items()[0].widget, "line"), (std::vector<std::string>{"who has a runner?"}));
    engine::views().back();
}

TEST_F(inbox_test, the_messages_tab_lists_known_contacts_newest_first_and_opens_their_chat) {
    known(41, "Marlo");
    receive(63, "first", std::string("2024-01-01T09:00:00Z"));
    receive(41, "later");
    // This sender is blocked below and so is missing from the list, although the message did
    // arrive.
    receive(70, "blocked one");
    velmora2::inbox::add_to_blacklist(70);
    auto v = inbox::show_recent();
    slide();
    auto tab = std::dynamic_pointer_cast<ui::widgets::inbox_messages_tab>(v->ui.tabs[inbox::TAB_RECENT]);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{41, 63}));
    EXPECT_EQ(texts(*tab->root(), "last_message"), (std::vector<std::string>{"later", "first"}));
    // Moves the clock on so that the next message is newer than "later" and its sender goes to the
    // top.
    engine::device_clock().advance(60);
    receive(63, "now newer");
    EXPECT_EQ(tab->listed(), (std::vector<std::int64_t>{63, 41})) << "the list follows the store";
    ASSERT_TRUE(tap(*tab->ui.messages.at(41)->ui.root));
    auto chat = std::dynamic_pointer_cast<ui::widgets::inbox_private_chat>(v->menu_stack().back());
    ASSERT_TRUE(chat);
    ASSERT_TRUE(chat->ui.back);
    EXPECT_EQ(chat->ui.back->text(), "Messages");
    // Opening the chat does not mark it read. The message stays pending until the way back closes
    // the chat.
    EXPECT_EQ(velmora2::inbox::contacts().at(41).pending, 1);
    ASSERT_TRUE(tap(*chat->ui.back));
    EXPECT_EQ(velmora2::inbox::contacts().at(41).pending, 0);
    EXPECT_EQ(texts(*tab->ui.messages.at(41)->ui.root, "last_message"), (std::vector<std::string>{"later"}));
    engine::views().back();
    // The test still holds the tab, so it can see that closing the inbox marked it as no longer
    // valid.
    EXPECT_FALSE(tab->valid);
}

}  // namespace
