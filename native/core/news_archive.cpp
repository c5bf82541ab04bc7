#include "native/core/news_archive.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace velmora2::archives {

void news_archive::mark(int index) {
    if (index < 1) {
        engine::logs().error("news archive: no item " + std::to_string(index) + " (items count from 1)");
        return;
    }
    marked_.insert(index);
}

news_archive& news() { return engine::service<news_archive>(); }

}  // namespace velmora2::archives
