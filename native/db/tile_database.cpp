#include "native/db/databases.hpp"

#include <filesystem>
#include <system_error>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"

namespace velmora2 {

namespace {

class move_cache_step : public engine::update_step {
public:
    move_cache_step(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

    bool step() override {
        auto& files = engine::files();
        auto from = files.resolve(from_);
        auto to = files.resolve(to_);
        if (!from || !to) {
            engine::logs().error("tile cache: cannot move " + from_ + " to " + to_ + ": outside the data folder");
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(*from, ec)) return false;
        if (std::filesystem::exists(*to, ec)) {
            files.remove(from_);
            return false;
        }
        std::filesystem::create_directories(to->parent_path(), ec);
        std::filesystem::rename(*from, *to, ec);
        if (ec) engine::logs().error("tile cache: cannot move " + from_ + " to " + to_ + ": " + ec.message());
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
