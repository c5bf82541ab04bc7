/*
 * Compares the stored build number with the running one and, when they differ, queues the
 * migrations on the engine's update screen. The new number is written by the finished handler, not
 * by `run_updater` itself, so it changes only after the screen reports its end.
 */
#include "game/scripts/updater.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/build_info.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

namespace {

// A step of this module: removes what is at its paths, in order, in its first call.
class removal_step : public engine::update_step {
public:
    explicit removal_step(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    bool step() override {
        for (const auto& p : paths_) engine::files().remove(p);
        return false;
    }

private:
    std::vector<std::string> paths_;
};

// Answers a factory instead of a step: each call copies the kept paths into a new step, so the
// shared table stays unchanged between runs.
migration_step_factory remove(std::vector<std::string> paths) {
    return [paths = std::move(paths)] { return std::make_unique<removal_step>(paths); };
}

// The finished handler of the update screen, held for the process (a run connects anew).
struct updater_state {
    engine::scoped_connection finished;
};

}  // namespace

const std::map<std::int64_t, std::vector<migration_step_factory>>& known_migrations() {
    static const std::map<std::int64_t, std::vector<migration_step_factory>> migrations = {
        {795, {remove({"/home/cache/tiles"})}},
        {1368,
         {remove({"/home/inbox.db"}),
          [] { return TileDatabase().moveCache("/home/cache/tiles", "/public/cache/tiles"); },
          remove({"/home/db/profiles.db", "/home/profiles/"}),
          remove({"/home/db/profiles.db", "/home/cache/avatars/"})}},
        {2246, {remove({"/public/db/commodities.db"})}},
    };
    return migrations;
}

bool run_updater(std::function<void()> handler) {
    const std::int64_t running = engine::build().build_number;
    const util::value stored_value = settings().get("version", std::int64_t(0));
    // A stored value that is not a number counts as 0, like a missing one, so every known
    // migration is queued.
    const std::int64_t stored = stored_value.is_number() ? std::int64_t(stored_value.as_number()) : 0;
    // Only equality ends here. A stored 2300 with a running 2200 goes on, queues nothing and has
    // the lower number written at the finish.
    if (stored == running) return false;

    char line[96];
    std::snprintf(line, sizeof line, "Running updater cur: %lld; prev: %lld", static_cast<long long>(running),
                  static_cast<long long>(stored));
    engine::logs().debug(line);

    auto& screen = engine::updates();
    screen.open();
    // The connection lives in the process record because a scoped one disconnects when it goes; a
    // local would cut the handler as this function returns.
    process_record<updater_state>().finished = screen.finished.connect_scoped([running, handler = std::move(handler)] {
        engine::updates().close();
        settings().set("version", running);
        settings().flush();
        if (handler) handler();
    });
    for (const auto& [build, factories] : known_migrations()) {
        // With 1000 stored, 795 is skipped, then the four steps of 1368 and the one of 2246 are
        // added.
        if (build <= stored) continue;
        for (const auto& make : factories) screen.add_step(make());
    }
    return true;
}

}  // namespace velmora2
