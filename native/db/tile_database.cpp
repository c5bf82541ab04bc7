#include "native/db/databases.hpp"

#include "engine/core/file_store.hpp"

namespace velmora2 {

namespace {

class move_cache_step : public engine::update_step {
public:
    move_cache_step(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

    bool step() override {
        // Through the file store, as every other change of the data folder: no link is followed
        // on the way, and nothing at the new place is replaced.
        auto& files = engine::files();
        if (files.kind(from_) != engine::file_kind::folder) return false;
        if (files.kind(to_) != engine::file_kind::none) {
            files.remove(from_);
            return false;
        }
        files.rename(from_, to_);  // a failure is logged by the store
        return false;
    }

private:
    std::string from_;
    std::string to_;
};

}  // namespace

std::unique_ptr<engine::update_step> TileDatabaseImpl::moveCache(std::string from_folder, std::string to_folder) const {
    return std::make_unique<move_cache_step>(std::move(from_folder), std::move(to_folder));
}

}  // namespace velmora2
