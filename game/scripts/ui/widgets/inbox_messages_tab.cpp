/*
 * Shows one category of contact rows at a time and builds the list anew when the category changes
 * or refresh() is called. A rebuild runs through clear() and build_category(), which take their
 * players from the inbox store, the friends ranking or the blacklist and hand them to add_row(),
 * where the rows are made. The layout holds the order on screen while ui.messages finds a row by
 * player id, so both are filled and emptied together. Store updates come in through
 * conversation_updated() and change the rows in place. Callbacks hold the tab weakly, because a
 * tap or a reply may come after it is gone.
 */
#include "game/scripts/ui/widgets/inbox_messages_tab.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/social/facebook_friends.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"
#include "game/scripts/ui/widgets/inbox_private_chat.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/world.hpp"

namespace ui::widgets {

namespace {

// The order follows the CATEGORY_ constants (contacted 0, friends 1, blocked 2), so that a
// button's place agrees with the tag given to set_active_category().
constexpr std::array<category_button, inbox_messages_tab::category_count> category_buttons = {{
    {"contacted", "KEY_INBOX_NAVIGATION_CONTACTED"},
    {"friends", "KEY_INBOX_NAVIGATION_FRIENDS"},
    {"blocked", "KEY_INBOX_NAVIGATION_BLOCKED"},
}};

// A player id of the chat: a decimal number without sign or leading blanks.
std::optional<std::int64_t> player_id_of(const std::string& id) {
    // Eighteen digits is the longest length whose every number fits in 64 signed bits, so the
    // stoll below cannot overflow and throw. "1024" gives 1024; "", "-5", " 7" and a 19-digit id
    // give nothing.
    if (id.empty() || id.size() > 18 || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stoll(id);
}

// The result may hold no profile; add_row() and open_chat() check for that.
velmora2::ProfilePtr known_profile(std::int64_t player_id) {
    return velmora2::ProfileDatabase().get(std::to_string(player_id));
}

// Used for a freshly built row and for a live update, so that both show a contact's message, time
// and pending count alike.
void show_message_of(recent_contact_button& row, const velmora2::inbox::inbox_contact& contact) {
    row.set_message(contact.last_msg, social::xmpp_ext::time(contact.when), contact.pending);
}

}  // namespace

// The steps depend on each other: build() needs weak_from_this(), which works once make_shared has
// returned, and the rows need the layout that build() makes. An update that came before the first
// category is set would be ignored, as active_category is still empty.
std::shared_ptr<inbox_messages_tab> inbox_messages_tab::create(const std::shared_ptr<inbox_parent>& parent) {
    auto tab = std::make_shared<inbox_messages_tab>();
    tab->parent_ = parent;
    std::weak_ptr<inbox_messages_tab> weak = tab;
    tab->delegate_.conversation_updated = [weak](std::int64_t id, const velmora2::inbox::inbox_contact& contact) {
        if (auto t = weak.lock()) t->conversation_updated(id, contact);
    };
    tab->build();
    tab->listening_ = velmora2::inbox::add_delegate(&tab->delegate_);
    tab->set_active_category(CATEGORY_CONTACTED);
    return tab;
}

void inbox_messages_tab::build() {
    const auto& cfg = config();
    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id("messages_tab");
    auto page = std::make_shared<engine::vertical_layout>();

    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("contacts");
    ui.scroll->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll->set_scroll_bar_texture(std::string(chat_parts::scroll_bar_texture));
    ui.scroll->set_hsize_policy(engine::size_policy::maximum);
    ui.messages_layout = std::make_shared<engine::vertical_layout>();
    ui.messages_layout->set_spacing(0.5 * cfg.vspacing);
    ui.scroll->set_layout(ui.messages_layout);
    page->add_widget(ui.scroll);

    // The category bar, under the list.
    std::weak_ptr<inbox_messages_tab> weak = weak_from_this();
    auto bar = build_category_bar("categories", bar_texture, category_buttons, [weak](int tag) {
        if (auto self = weak.lock()) self->set_active_category(tag);
    });
    ui.navigation_bar = bar.frame;
    std::copy(bar.buttons.begin(), bar.buttons.end(), ui.buttons.begin());
    taps_ = std::move(bar.taps);
    ui.navigation_bar->set_hsize_policy(engine::size_policy::maximum);
    page->add_widget(ui.navigation_bar);

    // The list takes what the inbox's header and tab bar and the category bar leave.
    double header = 0;
    // Without a parent the header counts as 0 and the list simply gets taller.
    if (auto parent = parent_.lock()) header = parent->header_size().y;
    const double bar_h = ui.navigation_bar->preferred_size().y;
    ui.navigation_bar->set_height(bar_h);
    // Heights are fractions of a whole of 1. With a bar of 0.12, a header of 0.2 and a vspacing of
    // 0.02 the list gets 1 - 0.12 - 0.2 - 0.06 = 0.62; the max keeps a crowded screen from giving
    // a negative height.
    ui.scroll->set_height(std::max(0.0, 1 - bar_h - header - 3 * cfg.vspacing));
    ui.scroll->set_vsize_policy(engine::size_policy::fixed);
    ui.root->set_layout(page);
}

void inbox_messages_tab::set_active_category(int tag) {
    // Tapping the category already shown changes nothing. On the first call active_category is
    // empty and equals no tag, so the list is built.
    if (tag < 0 || tag >= category_count || active_category == tag) return;
    // Needs the previous category as well as the new one, so it runs before active_category is
    // overwritten.
    show_selected_category(ui.buttons, active_category, tag);
    clear();
    active_category = tag;
    build_category(tag);
}

void inbox_messages_tab::refresh() {
    if (!active_category) return;
    clear();
    build_category(*active_category);
}

void inbox_messages_tab::build_category(int tag) {
    switch (tag) {
    case CATEGORY_CONTACTED:
        add_contacted();
        break;
    case CATEGORY_FRIENDS:
        // Friends kept from an earlier load are listed without asking the network or checking the
        // login again.
        if (!friends.empty()) add_friends(friends);
        else if (velmora2::social_ids().logged_in()) load_friends();
        else append_facebook_row();
        break;
    default:
        add_blocked();
        break;
    }
}

// Also drops the busy item and the Facebook row, but not the friends vector, which has to survive
// a switch of category. The row map is emptied with the layout; a leftover entry would make
// add_row() refuse that player in the next list.
void inbox_messages_tab::clear() {
    parts::take_widgets(*ui.messages_layout);
    ui.messages.clear();
    ui.loading.reset();
    ui.facebook.reset();
    ui.scroll->scroll_to_top();
}

void inbox_messages_tab::set_loading() {
    ui.loading = std::make_shared<engine::widget>();
    ui.loading->set_id("loading");
    ui.loading->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    auto spinner = std::make_shared<engine::busy_spinner>();
    spinner->set_id("spinner");
    spinner->set_self_anchor({0.5, 0.5});
    spinner->set_parent_anchor({0.5, 0.5});
    ui.loading->add_child(spinner);
    ui.messages_layout->add_widget(ui.loading);
}

// Returns null when no row was added, whether for a missing profile, an id that is no number or a
// player already listed, so callers test the result before using it.
std::shared_ptr<recent_contact_button> inbox_messages_tab::add_row(const velmora2::ProfilePtr& profile) {
    if (!profile.get()) return nullptr;
    auto id = player_id_of(profile->id());
    if (!id) {
        engine::logs().error("messages tab: a player without a chat id (" + std::to_string(profile->id().size()) +
                             " bytes); left out");
        return nullptr;
    }
    if (ui.messages.count(*id)) return nullptr;  // listed once
    std::weak_ptr<inbox_messages_tab> weak = weak_from_this();
    auto row = recent_contact_button::create(profile, [weak](recent_contact_button& tapped) {
        if (auto self = weak.lock()) self->open_chat(tapped.player_id);
    });
    ui.messages_layout->add_widget(row->ui.root);
    ui.messages[*id] = row;
    return row;
}

void inbox_messages_tab::add_contacted() {
    std::vector<std::pair<double, std::int64_t>> order;
    // The stamps are turned into numbers once here, so the sort compares doubles and does not
    // parse text at each comparison.
    for (const auto& [id, contact] : velmora2::inbox::contacts()) order.emplace_back(social::xmpp_ext::time(contact.when), id);
    // Largest time first: contacts last heard at 100, 300 and 200 are listed as 300, 200, 100.
    // Equal times keep the store's own order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto& contacts = velmora2::inbox::contacts();
    for (const auto& [when, id] : order) {
        if (velmora2::inbox::is_blocked(id)) continue;
        if (auto row = add_row(known_profile(id))) show_message_of(*row, contacts.at(id));
    }
}

// Rows follow the order of the list given. A friend who is also a contact of the store shows the
// last message; others have a row without one.
void inbox_messages_tab::add_friends(const std::vector<velmora2::ProfilePtr>& list) {
    auto own = velmora2::Player_GetInstance();
    const std::string own_id = own.get() ? own->id() : std::string();
    const auto& contacts = velmora2::inbox::contacts();
    for (const auto& holder : list) {
        if (!holder.get() || holder->id() == own_id) continue;
        auto id = player_id_of(holder->id());
        // A friend whose id is no chat id passes this check and is then logged and left out by
        // add_row().
        if (id && velmora2::inbox::is_blocked(*id)) continue;
        auto row = add_row(holder);
        if (!row) continue;
        if (auto c = contacts.find(row->player_id); c != contacts.end()) show_message_of(*row, c->second);
    }
    append_facebook_row();
}

void inbox_messages_tab::add_blocked() {
    const util::value& blocked = velmora2::inbox::blocked_contacts();
    if (!blocked.is_table()) return;
    for (const auto& [key, on] : blocked.as_table()) {
        // An entry counts as blocked when its key is an integer and its value is true; a player
        // set to false is not listed.
        if (!key.is_integer() || !on.bool_or(false)) continue;
        add_row(known_profile(key.integer()));
    }
}

void inbox_messages_tab::load_friends() {
    // The busy item goes in before the request, so that even an immediate reply finds it there and
    // friends_arrived() can clear it away.
    set_loading();
    velmora2::facebook_friends::request_ranking(
        util::bind_weak(weak_from_this(), [](inbox_messages_tab& self, velmora2::friends_ranking ranking) {
            self.friends_arrived(ranking);
        }));
}

void inbox_messages_tab::friends_arrived(const velmora2::friends_ranking& ranking) {
    // The request cannot be called back, so the reply checks whether its list is still wanted.
    // Switching to Blocked while it runs, for example, leaves the blocked list untouched.
    if (!valid || active_category != CATEGORY_FRIENDS) return;
    friends.clear();
    for (const auto& entry : ranking.rows) friends.push_back(entry.player);
    clear();
    add_friends(friends);
}

void inbox_messages_tab::append_facebook_row() {
    ui.facebook = build_facebook_row(0, util::bind_weak(weak_from_this(), [](inbox_messages_tab& self) { self.refresh(); }));
    ui.messages_layout->add_widget(ui.facebook->widget);
}

// Empties the layout and adds the same widgets again with this row in front: A, B, C with C moved
// becomes C, A, B. No row is built anew, so ui.messages stays valid.
void inbox_messages_tab::move_to_top(const recent_contact_button& row) {
    const auto rows = parts::take_widgets(*ui.messages_layout);
    ui.messages_layout->add_widget(row.ui.root);
    for (const auto& w : rows)
        if (w != row.ui.root) ui.messages_layout->add_widget(w);
}

void inbox_messages_tab::conversation_updated(std::int64_t player_id, const velmora2::inbox::inbox_contact& contact) {
    if (!active_category || *active_category == CATEGORY_BLOCKED) return;
    auto it = ui.messages.find(player_id);
    if (*active_category == CATEGORY_FRIENDS) {
        if (it != ui.messages.end()) show_message_of(*it->second, contact);
        return;
    }
    // A player not listed yet gets a row at the end first, which move_to_top() then brings to the
    // front.
    std::shared_ptr<recent_contact_button> row = it != ui.messages.end() ? it->second : add_row(known_profile(player_id));
    if (!row) return;
    move_to_top(*row);
    show_message_of(*row, contact);
}

// Walks the layout, since the map is sorted by id and not by place. The busy item and the Facebook
// row match no entry and are passed over.
std::vector<std::int64_t> inbox_messages_tab::listed() const {
    std::vector<std::int64_t> out;
    for (const auto& item : ui.messages_layout->items()) {
        if (!item.widget) continue;
        for (const auto& [id, row] : ui.messages)
            if (row->ui.root == item.widget) out.push_back(id);
    }
    return out;
}

void inbox_messages_tab::open_chat(std::int64_t player_id) {
    auto parent = parent_.lock();
    auto profile = known_profile(player_id);
    if (!parent || !profile.get()) return;
    parent->push_submenu(
        inbox_private_chat::create(parent, profile, engine::messages().lookup("KEY_INBOX_NAVIGATION_MESSAGES")), true);
}

// Clearing valid makes a friends reply still on its way fall through in friends_arrived();
// releasing the registration ends the store's updates.
void inbox_messages_tab::on_close() {
    valid = false;
    listening_.release();
}

}  // namespace ui::widgets
