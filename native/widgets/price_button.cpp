/*
 * Keeps a button's caption, currency icon and price, measures the room they need and sways the
 * button on request. The setters store their value and call invalidate(), since new content can
 * change the measured size. The sway is a per-frame callback held in shake_frame_ from
 * startShaking() until stopShaking().
 */
#include "native/widgets/price_button.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_loop.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace velmora2::native {

using engine::dump_text::add;
using engine::dump_text::quoted;
using engine::widget_toolkit;

void price_button::set_currency(std::string texture) {
    currency_ = std::move(texture);
    invalidate();
}

void price_button::set_price(std::string price) {
    price_ = std::move(price);
    invalidate();
}

void price_button::set_text(std::string text) {
    text_ = std::move(text);
    invalidate();
}

void price_button::set_text_style(engine::text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

engine::vec2 price_button::content_size() const {
    const auto& m = widget_toolkit().metrics;
    engine::vec2 base = button::content_size();
    engine::edges e = margins();
    engine::vec2 icon = currency_.empty() ? engine::vec2{} : widget_toolkit().texture(currency_).size;
    double caption = m.width(text_, style_.get());
    double price_row = icon.x + m.width(price_, style_.get());
    // The price takes one line and a caption adds a second. At a line height of 0.03 the text with
    // a caption needs 0.06, so an icon 0.08 high decides the height before the margins are added.
    double h = m.line_height(style_.get()) * (text_.empty() ? 1 : 2);
    return {std::max(base.x, std::max(caption, price_row) + e.horizontal()), std::max(base.y, std::max(h, icon.y) + e.vertical())};
}

void price_button::startShaking() {
    // A second start would set the time back to 0 and make the running sway jump.
    if (shaking_) return;
    shaking_ = true;
    shake_time_ = 0;
    shake_frame_ = engine::frames().connect_scoped([this](double dt) {
        shake_time_ += dt;
        // Three sways a second, 0.004 to either side: after 1/12 s the sine is 1 and the offset is
        // at its full 0.004.
        set_offset({0.004 * std::sin(shake_time_ * 2 * 3.14159265358979 * 3), 0});
    });
}

void price_button::stopShaking() {
    shaking_ = false;
    shake_frame_.disconnect();
    // Without this the button would stay where the last frame of the sway left it.
    set_offset({0, 0});
}

void price_button::describe(std::string& line) const {
    if (!text_.empty()) add(line, quoted(text_));
    if (shaking_) add(line, "shaking");
    add(line, "price " + quoted(price_));
    engine::dump_text::add_texture(line, currency_);
    button::describe(line);
}

const engine::widget_kind& price_button::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"price_button", &button::registered_kind(), &make_kind<price_button>,
                                  {member_property<&price_button::set_currency>("currency"),
                                   member_property<&price_button::set_price>("price"),
                                   caption_property<&price_button::set_text>("text"),
                                   member_property<&price_button::set_text_style>("text_style")}};
    return kind;
}

}  // namespace velmora2::native
