#pragma once
// Small parts the crew screen with its tiles and rows, the equipment shop, the sound check
// window and the share buttons share: a name made from a printf-style pattern with one number
// (texture and sound ids such as "ui/crew/icons/ch_runner_%d:filtered"), a picture held at its
// own size, an icon as narrow as it allows, a one-line centred label, and the scrolling list of
// rows under a window's tabs.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "engine/widgets/layout.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/scroll_area.hpp"
#include "engine/widgets/text_label.hpp"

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

// A picture of a row that takes no more width than its own (minimum horizontal policy).
inline std::shared_ptr<engine::picture> min_width_picture(std::string texture, std::string id) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::move(texture));
    p->set_hsize_policy(engine::size_policy::minimum);
    return p;
}

// A label of one line without word wrap, centred both ways.
inline std::shared_ptr<engine::text_label> one_line_label(std::string text, engine::text_style_ptr style,
                                                          std::string id) {
    auto label = std::make_shared<engine::text_label>();
    label->set_id(std::move(id));
    label->set_text_style(std::move(style));
    label->set_word_wrap(false);
    label->set_rows(1);
    label->set_text_alignment(engine::align::hcenter | engine::align::vcenter);
    label->set_text(std::move(text));
    return label;
}

// A vertical scroll area (expanding both ways, with the "ui/scroll:filtered" bar) holding one
// widget "rows" whose column of rows has `spacing`.
struct scroll_list {
    std::shared_ptr<engine::scroll_area> scroll;
    std::shared_ptr<engine::vertical_layout> column;
};

inline scroll_list make_scroll_list(std::string id, double spacing) {
    scroll_list l;
    l.scroll = std::make_shared<engine::scroll_area>();
    l.scroll->set_id(std::move(id));
    l.scroll->set_scroll_type(engine::scroll_type::vertical);
    l.scroll->set_scroll_bar_texture("ui/scroll:filtered");
    l.scroll->set_size_policy(engine::size_policy::expanding, engine::size_policy::expanding);
    auto rows = std::make_shared<engine::widget>();
    rows->set_id("rows");
    l.column = std::make_shared<engine::vertical_layout>();
    l.column->set_spacing(spacing);
    rows->set_layout(l.column);
    l.scroll->add_child(rows);
    return l;
}

}  // namespace ui::screen_parts
