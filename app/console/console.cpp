#include "app/console/console.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <span>
#include <system_error>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/boot/boot.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/init.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/login.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/chase_runaway_view.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "game/scripts/ui/placeholder_screens.hpp"
#include "game/scripts/ui/quests_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "native/widgets/commodities.hpp"

namespace velmora_app {

namespace {

constexpr double frame_seconds = 1.0 / 60;
constexpr double settle_seconds = 0.5;
// How often the core asks the simulated server for the player's state.
constexpr double state_poll_seconds = 5;
// How far east the scripted session walks: more than one map tile at the game's zoom.
constexpr double walk_east_degrees = 0.03;
constexpr std::string_view location_setting = "app.location";
// The longest the session waits for runners still on their way (a trip is world.json
// "runs"/"trip_seconds"; a chase on the way lengthens it).
constexpr double runner_wait_limit_seconds = 600;
// The longest an outcome screen of a deal (chase, runaway, bust) is waited for to take input.
constexpr double outcome_screen_limit_seconds = 30;
// The goods bought and sold in the session: a little more is bought than sold, so the storage
// neither runs dry nor fills up over many runs on the same data folder.
constexpr std::int64_t bought_amount = 3;
constexpr std::int64_t sold_amount = 2;
// Long enough for the first quest the server offers to show (world.json "quests").
constexpr double quest_shows_after_seconds = 35;
// Longer than two windows of the world's private messages (native/data/chat.json: one message
// at a drawn moment of each window, so two can lie up to two windows apart).
constexpr double private_message_wait_seconds = 200;
constexpr std::string_view simulated_facebook_user = "100001";
constexpr std::string_view simulated_facebook_token = "simulated-facebook-token";

// What the app plays of the platform: the device's location at start, and a Facebook that
// logs in the one simulated user.
class platform_simulation {
public:
    explicit platform_simulation(engine::location start) : start_(start) {
        frame_ = engine::frames().connect_scoped([this](double) { step(); });
    }

private:
    void step() {
        if (!reported_) {
            reported_ = true;
            engine::locations().report_location(start_);
        }
        auto& fb = engine::facebook();
        if (fb.login_count() > logins_answered_) {
            logins_answered_ = fb.login_count();
            fb.report_login_state(1, std::string(simulated_facebook_token), std::nullopt);
        }
        const auto& requests = fb.graph_requests();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].answered) continue;
            engine::graph_reply reply;
            reply.data = util::value::make_table();
            reply.data["id"] = std::string(simulated_facebook_user);
            reply.data["picture"]["data"]["url"] = "https://graph.facebook.com/" + std::string(simulated_facebook_user) + "/picture";
            fb.answer_graph(i, reply);
        }
    }

    engine::location start_;
    bool reported_ = false;
    std::size_t logins_answered_ = 0;
    engine::scoped_connection frame_;
};

struct found {
    engine::widget* widget = nullptr;
    engine::vec2 shift;
};

std::string shown_text(const engine::widget& w) {
    if (auto b = dynamic_cast<const engine::text_button*>(&w)) return b->text();
    if (auto l = dynamic_cast<const engine::text_label*>(&w)) return l->text();
    return {};
}

// A name as `tap` takes it, split once into its parts: "parent/child" is the child of that
// name (or text) below the widget named parent, for names that stand in several places (the
// status panel's "more" buttons); a slash at either end is part of a plain name.
std::vector<std::string> name_path(std::string wanted) {
    std::vector<std::string> parts;
    for (auto slash = wanted.find('/'); slash != std::string::npos && slash > 0 && slash + 1 < wanted.size();
         slash = wanted.find('/')) {
        parts.push_back(wanted.substr(0, slash));
        wanted.erase(0, slash + 1);
    }
    parts.push_back(std::move(wanted));
    return parts;
}

engine::widget* find_in_tree(engine::widget& w, std::span<const std::string> path) {
    if (!w.visible()) return nullptr;
    const auto& wanted = path.front();
    if (path.size() > 1) {
        const auto below = w.id() == wanted ? path.subspan(1) : path;
        for (const auto& c : w.children())
            if (auto* f = find_in_tree(*c, below)) return f;
        return nullptr;
    }
    if (w.id() == wanted || (!wanted.empty() && shown_text(w) == wanted)) return &w;
    for (const auto& c : w.children())
        if (auto* f = find_in_tree(*c, path)) return f;
    return nullptr;
}

// Searches the widget trees of a view and of the views it shows, in the order a touch meets
// them, for the first widget `search` finds in a tree.
using tree_search = std::function<engine::widget*(engine::widget&)>;
void find_in_view(const engine::native_view_ptr& v, const tree_search& search, engine::vec2 shift, found& out) {
    if (!v || out.widget) return;
    // Subviews lie over the view's own content: they are searched first, the last one first.
    for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) find_in_view(*it, search, shift, out);
    if (auto side = std::dynamic_pointer_cast<engine::side_menu_window>(v)) {
        if (side->is_open()) find_in_view(side->menu(), search, shift, out);
        find_in_view(side->window(), search, shift + side->window_offset(), out);
    } else if (auto stack = std::dynamic_pointer_cast<engine::window_stack>(v)) {
        find_in_view(stack->top(), search, shift, out);
    }
    if (out.widget || !v->root_widget()) return;
    if (auto* w = search(*v->root_widget())) out = {w, shift};
}

found find_widget(const std::string& wanted) {
    const auto path = name_path(wanted);
    const tree_search by_name = [&path](engine::widget& w) { return find_in_tree(w, path); };
    found out;
    auto& views = engine::views();
    const auto& modals = views.modal_views();
    for (auto it = modals.rbegin(); it != modals.rend() && !out.widget; ++it) {
        find_in_view(it->view, by_name, {}, out);
        if (!out.widget) return out;  // the top modal view takes every touch
    }
    if (modals.empty()) find_in_view(views.root_view(), by_name, {}, out);
    return out;
}

// The deal editor on screen: the stand-in card draws it without buttons of its own.
velmora2::native::deal_editor* shown_deal_editor(engine::widget& w) {
    if (!w.visible()) return nullptr;
    if (auto* e = dynamic_cast<velmora2::native::deal_editor*>(&w)) return e;
    for (const auto& c : w.children())
        if (auto* e = shown_deal_editor(*c)) return e;
    return nullptr;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool data_folder_usable(const std::filesystem::path& dir, std::string& problem) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    auto probe = dir / ".velmora-write-check";
    {
        std::ofstream f(probe);
        if (!(f << "ok") || !f.flush()) {
            problem = "it cannot be written";
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

std::optional<engine::location> setting_location() {
    auto v = velmora2::settings().get(location_setting);
    if (!v.is_table() || !v.get("latitude").is_number() || !v.get("longitude").is_number()) return std::nullopt;
    return engine::location{v.get("latitude").as_number(), v.get("longitude").as_number(), true};
}

bool main_window_shown() { return velmora2::game_started() && !velmora2::current_login_screen(); }

void settle_network(double limit_seconds) {
    double waited = 0;
    do {
        console::advance(settle_seconds);
        waited += settle_seconds;
    } while (waited < limit_seconds &&
             (velmora2::network::has_running_request() || velmora2::network::queued_count() > 0));
}

using step_fn = std::function<void(const std::string&)>;

std::shared_ptr<ui::core::view> top_modal() {
    auto modals = ui::core::view_controller().modal_views();
    return modals.empty() ? nullptr : modals.back();
}

// Whether a modal view of that kind is on top.
template <class View>
std::shared_ptr<View> top_modal_of() {
    auto top = top_modal();
    if (!top || top->get_type() != ui::core::type_of<View>()) return nullptr;
    return std::dynamic_pointer_cast<View>(top);
}

// Advances the clock in small steps until `done` holds or `limit` seconds have passed.
template <class Pred>
bool advance_until(Pred done, double limit) {
    for (double waited = 0; !done(); waited += settle_seconds) {
        if (waited >= limit || engine::frames().stop_requested()) return false;
        console::advance(settle_seconds);
    }
    return true;
}

// Whether a button of a modal view takes a tap now: a character dialog takes none while its
// entry plays.
bool takes_taps(const ui::core::view& v, const std::shared_ptr<engine::widget>& w) {
    return v.pdata() && v.pdata()->enabled() && w && w->visible() && w->enabled();
}

// The runners that are on a deal whose end the server clock has not reached yet.
std::vector<int> runners_on_their_way() {
    std::vector<int> ids;
    auto player = velmora2::Player_GetInstance();
    if (!player) return ids;
    const double now = velmora2::server_time();
    for (int i = 0; i < player->getCouriersCount(); ++i)
        if (auto r = player->getCourierAt(i); r && r->isBusy() && r->getProgressValue(now) < 1) ids.push_back(r->getId());
    return ids;
}

bool runner_busy(int id) {
    auto player = velmora2::Player_GetInstance();
    auto r = player ? player->getCourier(id) : nullptr;
    return r && r->isBusy();
}

int finished_runner_count() {
    auto player = velmora2::Player_GetInstance();
    int n = 0;
    for (int i = 0; player && i < player->getCouriersCount(); ++i)
        if (auto r = player->getCourierAt(i); r && r->isBusy()) ++n;
    return n - static_cast<int>(runners_on_their_way().size());
}

// Waits until every runner's trip has ended, then for the next state poll, so the player holds
// what the server has.
void wait_for_runners() {
    advance_until([] { return runners_on_their_way().empty(); }, runner_wait_limit_seconds);
    console::advance(state_poll_seconds + settle_seconds);
}

// Plays the screens a deal's reply may bring up until the market is back: a chase ends by
// itself or with Skip, the runaway screen with its Collect button, a bust screen with Back
// (the load is given up, so the session goes on without a bribe). A level-up screen is closed
// with Back. Any other screen is named and left open.
void answer_deal_outcome(console& c, const step_fn& step) {
    for (int shown = 0; shown < 8; ++shown) {
        auto top = top_modal();
        if (!top) return;
        if (auto chase = top_modal_of<ui::chase_view>()) {
            step("a chase");
            advance_until([&] { return chase->skip_offered() || top_modal() != chase; }, outcome_screen_limit_seconds);
            if (top_modal() == chase && chase->skip_offered()) c.execute("tap skip");
            advance_until([&] { return top_modal() != chase; }, outcome_screen_limit_seconds);
        } else if (auto runaway = top_modal_of<ui::chase_runaway_view>()) {
            advance_until([&] { return takes_taps(*runaway, runaway->ui.btn_ok); }, outcome_screen_limit_seconds);
            step("the runner got away");
            c.execute("tap btn_ok");
        } else if (auto bust = top_modal_of<ui::busted_modal>()) {
            advance_until([&] { return takes_taps(*bust, bust->ui.bribe_button); }, outcome_screen_limit_seconds);
            step("busted");
            c.execute("back");
        } else if (top->get_type() == ui::core::type_of<ui::placeholder::levelup>()) {
            step("level up");
            c.execute("back");
        } else {
            return;
        }
        if (top_modal() == top) return;  // it did not close: leave it to be seen in the next dump
    }
}

// Opens the runners list from the status panel's runners counter.
std::shared_ptr<ui::couriers> open_runners_list() {
    auto panel = velmora2::window_frame().status_panel;
    if (!panel || !panel->ui.couriers_more) return nullptr;
    engine::views().tap(panel->ui.couriers_more->screen_rect().center());
    console::advance(settle_seconds);
    return top_modal_of<ui::couriers>();
}

// Collects every finished runner from its row of the open list; answers how many.
int collect_from_list(std::shared_ptr<ui::couriers> list) {
    int collected = 0;
    for (std::size_t i = 0; list && i < list->courier_wrappers.size(); ++i) {
        auto row = list->courier_wrappers[i];
        if (row->state != ui::widgets::courier_widget_wrapper::STATE_COMPLETE || !row->ui.button) continue;
        engine::views().tap(row->ui.button->screen_rect().center());
        settle_network(5);
        ++collected;
        list = top_modal_of<ui::couriers>();  // a level-up closes the list
    }
    return collected;
}

// One deal from the open market: taps the card's row, ends the deal editor at `amount`, plays
// its outcome; answers the runner that took it, or 0 when none went. A deal the server refuses
// (the dealer's prices moved on since the card showed them) is confirmed with OK and tried once
// more after the next state poll has brought the market as it is now.
int trade(console& c, const step_fn& step, const std::string& row, std::int64_t amount, const std::string& name) {
    for (int attempt = 0;; ++attempt) {
        auto player = velmora2::Player_GetInstance();
        auto free = player ? player->getFirstFreeCourier() : nullptr;
        const int runner = free ? free->getId() : 0;
        c.execute("tap " + row);
        c.execute("deal " + std::to_string(amount));
        console::advance(4);
        if (attempt == 0 && top_modal_of<ui::information_view>()) {
            step("the dealer refused the deal");
            c.execute("tap OK");
            console::advance(state_poll_seconds + settle_seconds);
            continue;
        }
        step(name);
        answer_deal_outcome(c, step);
        return runner && runner_busy(runner) ? runner : 0;
    }
}

// The trade part of the scripted session: runners still out from an earlier run are waited for
// and collected from the runners list, so that the trades find free runners; then a sale and a
// purchase; once their trips are over, the bought runner's pin is tapped on the map and its
// drops collected, and the other runner is collected from the runners list.
void play_trades(console& c, const step_fn& step) {
    if (finished_runner_count() > 0 || !runners_on_their_way().empty()) {
        wait_for_runners();
        auto list = open_runners_list();
        if (collect_from_list(list) > 0) step("runners back from an earlier run collected from the runners list");
        answer_deal_outcome(c, step);
        if (top_modal_of<ui::couriers>()) c.execute("back");
    }
    // The sale goes first: pins of runners at the same dealer lie one over the other, the
    // latest on top, so the bought runner's pin is the one a tap on the map reaches.
    c.execute("tap switch_to_selling");
    const int sold = trade(c, step, "order_0", sold_amount, "sold to a dealer");
    c.execute("tap switch_to_buying");
    const int bought = trade(c, step, "offer_0", bought_amount, "bought from a dealer");

    wait_for_runners();
    c.execute("tap btn_show_map");
    step("runners back, their pins on the map");
    // The bought runner (else the sold one) is collected from its pin, the other from the
    // runners list.
    const int on_map = bought ? bought : sold;
    auto view = velmora2::main_screen();
    if (auto pin = on_map && view ? view->dealers_overlay->marker_of_courier(on_map) : nullptr) {
        engine::views().tap(pin->screen_rect().center());
        console::advance(1);
        step("a finished deal tapped on the map");
        answer_deal_outcome(c, step);
        settle_network(5);
        step("its drops collected");
    }
    auto list = open_runners_list();
    step("runners list");
    if (collect_from_list(list) > 0) step("a finished deal collected from the runners list");
    answer_deal_outcome(c, step);
    if (top_modal_of<ui::couriers>()) c.execute("back");
}
}  // namespace

std::optional<engine::location> parse_location(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        auto comma = text.find(',', from);
        parts.push_back(trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    std::vector<double> numbers;
    try {
        for (const auto& part : parts) {
            std::size_t used = 0;
            double v = std::stod(part, &used);
            if (used != part.size() || !std::isfinite(v)) return std::nullopt;
            numbers.push_back(v);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    double lat = numbers[0], lon = numbers[1], accuracy = numbers.size() > 2 ? numbers[2] : 0;
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180 || accuracy < 0) return std::nullopt;
    return engine::location{lat, lon, true, accuracy};
}

std::string screen() {
    std::string s = engine::views().screen_dump();
    if (s.empty() || s.back() != '\n') s += '\n';
    return s;
}

void console::advance(double seconds) {
    int frames = int(std::ceil(seconds / frame_seconds - 1e-9));
    for (int i = 0; i < frames && !engine::frames().stop_requested(); ++i) engine::frames().tick(frame_seconds);
}

bool console::execute(const std::string& raw) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    auto space = line.find(' ');
    std::string command = line.substr(0, space);
    std::string argument = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
    if (command == "quit") return false;
    if (command == "screen") {
        out_ << screen();
    } else if (command == "back") {
        engine::views().back();
        advance(settle_seconds);
    } else if (command == "wait") {
        char* end = nullptr;
        double seconds = std::strtod(argument.c_str(), &end);
        if (argument.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400) {
            out_ << "error: wait needs a number of seconds from 0 to 86400, got '" << argument << "'\n";
        } else {
            advance(seconds);
        }
    } else if (command == "move") {
        auto where = parse_location(argument);
        if (!where) {
            out_ << "error: move needs <lat>,<lon>[,<accuracy in metres>], got '" << argument << "'\n";
        } else {
            engine::locations().report_location(*where);
            settle_network(5);
        }
    } else if (command == "tap") {
        auto f = find_widget(argument);
        if (!f.widget) {
            out_ << "error: no widget named or showing '" << argument << "' on screen\n";
        } else if (!engine::views().tap(f.widget->screen_rect().center() + f.shift)) {
            out_ << "error: the tap on '" << argument << "' reached nothing that takes touches\n";
        } else {
            advance(settle_seconds);
        }
    } else if (command == "deal") {
        // deal <amount> ends the open deal editor with OK at that amount; deal cancel ends it.
        char* end = nullptr;
        long long amount = std::strtoll(argument.c_str(), &end, 10);
        found shown;
        find_in_view(engine::views().root_view(), [](engine::widget& w) -> engine::widget* { return shown_deal_editor(w); },
                     {}, shown);
        auto* editor = static_cast<velmora2::native::deal_editor*>(shown.widget);
        if (!editor) {
            out_ << "error: no deal editor is open\n";
        } else if (argument == "cancel") {
            editor->finish(velmora2::native::deal_editor::RESULT_CANCEL);
            advance(settle_seconds);
        } else if (argument.empty() || *end != '\0' || amount < 1) {
            out_ << "error: deal needs an amount from 1 or 'cancel', got '" << argument << "'\n";
        } else {
            editor->set_amount(amount);
            editor->finish(velmora2::native::deal_editor::RESULT_OK);
            settle_network(5);
        }
    } else if (command == "background") {
        engine::views().enter_background();
        advance(settle_seconds);
    } else if (command == "foreground") {
        engine::views().enter_foreground();
        advance(settle_seconds);
    } else if (command == "raise") {
        auto condition = velmora2::native::raised_condition_named(argument);
        if (!server_ || !condition) {
            out_ << "error: raise needs one of session_expired, connection_failure, http_error, not_recognized, "
                    "update, forced_update, fame_drop, news; got '"
                 << argument << "'\n";
        } else {
            server_->raise(*condition);
        }
    } else {
        out_ << "error: unknown command '" << command
             << "' (tap <name or text>, deal <amount>|cancel, back, wait <seconds>, move <lat>,<lon>[,<metres>], screen, background, foreground, "
                "raise <condition>, quit)\n";
    }
    return !engine::frames().stop_requested();
}

int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string problem;
    if (!data_folder_usable(o.data_dir, problem)) {
        err << "velmora: the data folder '" << o.data_dir.string() << "' cannot be created or written: " << problem << "\n";
        return 1;
    }
    auto& logs = engine::logs();
    if (o.interactive) logs.install_stderr();
    else logs.install([](engine::log_level, std::string_view) {});
    logs.start_recording();

    engine::files().set_root(o.data_dir);
    auto report = velmora2::boot(o.game_dir);
    auto databases = velmora2::native::load_databases();
    auto server = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
    velmora2::network::set_server(server);
    auto chat = std::make_unique<app_chat>(o.chat, o.chat_ca);
    velmora2::network::set_device_id("velmora-app-" + std::filesystem::weakly_canonical(o.data_dir).string());
    velmora2::native::clock_driver clock_driver;
    // The native features service of this build takes the build record's switches, and the
    // core asks the server now and then for what it changed on its own (runners on their way).
    const auto& features = bundle().client_features;
    velmora2::ClientFeatures().setState("map_scroll_lock", features.map_scroll_lock);
    velmora2::ClientFeatures().setState("map_dealer_focus_on_deal", features.map_dealer_focus_on_deal);
    velmora2::ClientFeatures().setState("map_disable_hd_tiles", features.map_disable_hd_tiles);
    velmora2::network::set_state_poll_interval(state_poll_seconds);

    auto start = o.location ? o.location : setting_location();
    platform_simulation platform(start.value_or(default_location));
    velmora2::run_entry();

    int code = report.ok() && databases.ok() ? 0 : 1;
    console c(out, server);
    if (o.interactive) {
        console::advance(settle_seconds);
        std::string line;
        while (std::getline(in, line) && c.execute(line)) {
        }
    } else {
        step_fn step = [&out](const std::string& name) { out << "== " << name << "\n" << screen(); };
        console::advance(frame_seconds);
        step("entry");
        if (velmora2::current_login_screen()) {
            c.execute("tap facebook");
            step("login");
        }
        settle_network(5);
        step("main window");
        if (!main_window_shown()) code = 1;
        c.execute("tap profile");
        step("side menu open");
        c.execute("back");
        step("side menu closed");
        // The player walks east into the next tile of the map: the pin, the location bar and
        // the dealers follow; the camera goes to the player when the market opens again.
        auto here = engine::locations().current();
        c.execute("move " + std::to_string(here.latitude) + "," + std::to_string(here.longitude + walk_east_degrees));
        step("walked into the next tile");
        c.execute("tap btn_show_map");
        c.execute("tap btn_market");
        step("market opened where the player stands");
        play_trades(c, step);
        // A quest the server offered at the login stands on the map once it is on show; its pin
        // is tapped and its reward collected.
        if (ui::quests_on_show(velmora2::server_time()).empty()) console::advance(quest_shows_after_seconds);
        auto view = velmora2::main_screen();
        if (auto on_show = ui::quests_on_show(velmora2::server_time()); view && !on_show.empty()) {
            c.execute("tap btn_show_map");
            view->dealers_overlay->QuestSelected.notify(on_show.front()->getId());
            console::advance(settle_seconds);
            step("a quest tapped on the map");
            for (const auto& modal : ui::core::view_controller().modal_views())
                if (auto carousel = std::dynamic_pointer_cast<ui::quests_view>(modal)) carousel->collect_reward();
            settle_network(5);
            console::advance(settle_seconds);
            step("its reward dropped");
        }
        // The world's players write now and then: the inbox badge counts the message.
        const int unread = velmora2::inbox::new_conversations();
        if (advance_until([unread] { return velmora2::inbox::new_conversations() > unread; }, private_message_wait_seconds))
            step("a private message arrived: the inbox badge counts it");
        out << "== log\n";
        for (const auto& e : logs.entries()) out << engine::log_level_name(e.level) << ": " << e.text << "\n";
    }
    logs.stop_recording();
    // The game's records go before the platform services they may still use.
    velmora2::reset_process_records();
    chat.reset();
    return code;
}

}  // namespace velmora_app
