#pragma once
// Small parts the crew tiles and rows and the sound check window share: a name made from a
// printf-style pattern with one number (texture and sound ids such as
// "ui/crew/icons/ch_runner_%d:filtered"), and a picture held at its own size.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "engine/widgets/picture.hpp"

namespace ui::screen_parts {

inline std::string numbered(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

inline std::shared_ptr<engine::picture> fixed_picture(std::string texture) {
    auto p = std::make_shared<engine::picture>();
    p->set_texture(std::move(texture));
    p->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    return p;
}

}  // namespace ui::screen_parts
