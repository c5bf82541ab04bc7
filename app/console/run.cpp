// The app's run: the platform stand-ins and the game started on a data folder, then the
// commands of a command file or of standard input played through the console.

#include <chrono>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/console/console.hpp"
#include "engine/chat/chat_connection.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/adverts/offer_wall.hpp"
#include "engine/adverts/video_adverts.hpp"
#include "engine/core/log.hpp"
#include "engine/device/image_picker.hpp"
#include "engine/store/purchase_service.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "game/boot/boot.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/init.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_chat.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora_app {

namespace {

constexpr double frame_seconds = 1.0 / 60;
// What a person at the console gets before the first command: the entry settled.
constexpr double interactive_start_seconds = 0.5;
// How often the core asks the simulated server for the player's state.
constexpr double state_poll_seconds = 5;
constexpr std::string_view location_setting = "app.location";
constexpr std::string_view simulated_facebook_user = "100001";
constexpr std::string_view simulated_facebook_token = "simulated-facebook-token";
// The simulated user's Facebook friends ("me/friends"): most of them play, as players of the
// simulated world's crowd (their Facebook ids follow native/data/world.json's
// "players"/"first_facebook_id"), the last one does not.
constexpr std::string_view friends_path = "me/friends";
constexpr std::pair<std::string_view, std::string_view> simulated_facebook_friends[] = {
    {"200004", "Anna Lind"}, {"200019", "Ben Ortiz"},  {"200042", "Cleo Marsh"},
    {"200077", "Dev Patel"}, {"200120", "Eva Novak"}, {"900001", "Finn Walsh"},
};

// What the app plays of the platform: the device's location at start, a Facebook that logs in
// the one simulated user, lists its friends and sends every request dialog, a store that
// answers each purchase on the next frame (as the console planned), and advert networks that
// have a video and offers to show.
class platform_simulation {
public:
    explicit platform_simulation(engine::location start) : start_(start) {
        frame_ = engine::frames().connect_scoped([this](double) { step(); });
        engine::video_adverts().set_available(true);
        engine::offer_wall().set_available(true);
    }
    store_answers& store() { return store_; }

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
            fb.answer_graph(i, requests[i].path == friends_path ? friends_reply() : me_reply());
        }
        // The player sends every request dialog (an invitation to friends).
        const auto& dialogs = fb.dialogs();
        for (std::size_t i = 0; i < dialogs.size(); ++i)
            if (!dialogs[i].answered) fb.answer_dialog(i, true);
        auto& purchases = engine::store();
        while (!purchases.waiting().empty() && purchases.waiting().front().frame < engine::frames().frame_count()) {
            store_answers::answer a;
            if (!store_.planned.empty()) {
                a = store_.planned.front();
                store_.planned.pop_front();
            }
            purchases.answer_purchase(a.state, a.error);
        }
    }

    static engine::graph_reply me_reply() {
        engine::graph_reply reply;
        reply.data = util::value::make_table();
        reply.data["id"] = std::string(simulated_facebook_user);
        reply.data["picture"]["data"]["url"] = "https://graph.facebook.com/" + std::string(simulated_facebook_user) + "/picture";
        return reply;
    }

    static engine::graph_reply friends_reply() {
        engine::graph_reply reply;
        reply.data = util::value::make_table();
        auto& list = reply.data["data"];
        list = util::value::make_table();
        std::int64_t n = 0;
        for (auto [id, name] : simulated_facebook_friends) {
            auto& entry = list[++n];
            entry["id"] = std::string(id);
            entry["name"] = std::string(name);
        }
        return reply;
    }

    engine::location start_;
    store_answers store_;
    bool reported_ = false;
    std::size_t logins_answered_ = 0;
    engine::scoped_connection frame_;
};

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

// The lines of a command file; none when it cannot be read.
std::optional<std::vector<std::string>> command_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream f(path);
    if (!f) return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    if (f.bad()) return std::nullopt;
    return lines;
}

std::optional<engine::location> setting_location() {
    auto v = velmora2::settings().get(location_setting);
    if (!v.is_table() || !v.get("latitude").is_number() || !v.get("longitude").is_number()) return std::nullopt;
    return engine::location{v.get("latitude").as_number(), v.get("longitude").as_number(), true};
}

}  // namespace

std::filesystem::path gallery_folder(const options& o) {
    if (o.gallery) return *o.gallery;
    std::error_code ec;
    if (!o.interactive && !o.session.empty()) {
        auto beside = o.session.parent_path() / "gallery";
        if (std::filesystem::is_directory(beside, ec)) return beside;
    }
    return o.data_dir / "gallery";
}

double system_clock_seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int run(const options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string problem;
    if (!data_folder_usable(o.data_dir, problem)) {
        err << "velmora: the data folder '" << o.data_dir.string() << "' cannot be created or written: " << problem << "\n";
        return 1;
    }
    std::vector<std::string> session;
    if (!o.interactive) {
        auto lines = command_file(o.session);
        if (!lines) {
            err << "velmora: the command file '" << o.session.string() << "' cannot be read\n";
            return 1;
        }
        session = std::move(*lines);
    }
    auto& logs = engine::logs();
    if (o.interactive) logs.install_stderr();
    else logs.install([](engine::log_level, std::string_view) {});
    logs.start_recording();

    engine::files().set_root(o.data_dir);
    engine::image_picker().set_folder(gallery_folder(o));
    auto report = velmora2::boot(o.game_dir);
    auto databases = velmora2::native::load_databases();
    auto server = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir(), o.real_clock);
    if (!o.initial_tutorial) server->set_new_player_trigger("");
    velmora2::native::network::set_server(server);
    // The platform store signs its receipts with the key it shares with the game server.
    engine::store().set_receipt_key(server->receipt_key());
    // The world's in-process chat, or a real chat server when one is configured.
    auto chat = std::make_unique<app_chat>(o.chat, o.chat_ca);
    velmora2::native::network::set_device_id("velmora-app-" + std::filesystem::weakly_canonical(o.data_dir).string());
    velmora2::native::clock_driver clock_driver;
    // The native features service of this build takes the build record's switches, and the
    // core asks the server now and then for what it changed on its own (runners on their way).
    const auto& features = bundle().client_features;
    velmora2::ClientFeatures().setState("map_scroll_lock", features.map_scroll_lock);
    velmora2::ClientFeatures().setState("map_dealer_focus_on_deal", features.map_dealer_focus_on_deal);
    velmora2::ClientFeatures().setState("map_disable_hd_tiles", features.map_disable_hd_tiles);
    velmora2::native::network::set_state_poll_interval(state_poll_seconds);

    auto start = o.location ? o.location : setting_location();
    platform_simulation platform(start.value_or(default_location));
    velmora2::run_entry();

    int code = report.ok() && databases.ok() ? 0 : 1;
    {
        console c(out, server, &platform.store());
        if (o.interactive) {
            console::advance(interactive_start_seconds);
            for (std::string line; std::getline(in, line) && c.execute(line);) {
            }
        } else {
            // The first frame puts the entry on the screen.
            console::advance(frame_seconds);
            for (const auto& line : session)
                if (!c.execute(line)) break;
        }
        c.finish();
        // A command file is a session that is meant to play through: a failed command fails it.
        if (!o.interactive && c.failures() > 0) code = 1;
    }
    logs.stop_recording();
    // The game's records go before the platform services they may still use.
    velmora2::reset_process_records();
    chat.reset();
    return code;
}

}  // namespace velmora_app
