/*
 * Turns touches into clicks, keeps the choice among grouped buttons, measures the button kinds and
 * writes their dump lines and property tables. A touch sets the pressed flag; its end clears the
 * flag and calls click(), which settles the checked state before the sound and the signal. Buttons
 * and groups hold each other weakly and work on each other's private state: checking a button
 * tells its group, which unchecks the others directly.
 */
#include "engine/widgets/button.hpp"

#include <algorithm>

#include "engine/core/recorder.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

// --- button ---

void button::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

void button::click() {
    // A refused click leaves no trace: the count, checked state, sound and signal all come after
    // this test.
    if (!effectively_enabled()) return;
    ++clicks_;
    if (checkable_) {
        // A group that has gone locks to null, so its former buttons toggle as lone ones again.
        auto g = group_.lock();
        set_checked(g && g->exclusive() ? true : !checked_);
    }
    if (!click_sound_.empty()) widget_toolkit().play_sound(click_sound_);
    // The button may be dropped by its own handler (a dialog closing itself): keep it alive.
    auto keep = weak_from_this().lock();
    clicked.notify(*this);
}

void button::set_checked(bool on) {
    if (!checkable_) return;
    // The flag is set before the group hears of it. Unchecking tells the group nothing, so even an
    // exclusive group can end up with no button checked.
    checked_ = on;
    if (on)
        if (auto g = group_.lock()) g->checked(*this);
    invalidate();
}

void button::touch_began(vec2) { pressed_ = true; }

void button::touch_ended(vec2, bool inside) {
    // Cleared before the click, so handlers find pressed() false. A touch end that follows a
    // cancel, or had no beginning, clicks nothing.
    bool was = pressed_;
    pressed_ = false;
    if (was && inside) click();
}

void button::touch_cancelled() { pressed_ = false; }

vec2 button::content_size() const {
    // The larger extent wins on each axis separately: a texture of 0.2 by 0.1 and a layout content
    // of 0.3 by 0.05 give 0.3 by 0.1.
    vec2 t = texture_.empty() ? vec2{} : widget_toolkit().texture(texture_).size;
    vec2 l = layout_content_size();
    return {std::max(t.x, l.x), std::max(t.y, l.y)};
}

edges button::kind_margins() const {
    if (texture_.empty()) return {};
    return widget_toolkit().texture(texture_).borders;
}

void button::describe(std::string& line) const {
    dump_text::add_texture(line, texture_);
    if (pressed_) dump_text::add(line, "(pressed)");
    if (checked_) dump_text::add(line, "(checked)");
}

// --- button group ---

void button_group::add(const std::shared_ptr<button>& b) {
    if (!b) return;
    // Leaving the old group's list first keeps the button in one group at a time. One already in
    // this group returns early, which keeps its place and avoids a second entry.
    if (auto old = b->group_.lock(); old && old.get() != this)
        std::erase_if(old->buttons_, [&](const std::weak_ptr<button>& w) { return w.lock() == b; });
    else if (old)
        return;  // already one of this group
    b->checkable_ = true;
    // Needs the group itself to be held by a shared_ptr; otherwise this link stays empty.
    b->group_ = weak_from_this();
    buttons_.push_back(b);
    // A button that arrives checked wins over the one checked before it in an exclusive group.
    if (b->checked_) checked(*b);
}

std::vector<std::shared_ptr<button>> button_group::buttons() const {
    std::vector<std::shared_ptr<button>> out;
    // Entries of buttons that are gone stay in the list and are skipped here.
    for (const auto& w : buttons_)
        if (auto b = w.lock()) out.push_back(std::move(b));
    return out;
}

std::shared_ptr<button> button_group::checked_button() const {
    for (const auto& b : buttons())
        if (b->checked()) return b;
    return nullptr;
}

void button_group::checked(const button& b) {
    if (!exclusive_) return;
    // Writes the flag rather than calling set_checked(), which would pass over a button that is no
    // longer checkable.
    for (const auto& other : buttons())
        if (other.get() != &b && other->checked_) {
            other->checked_ = false;
            other->invalidate();
        }
}

// --- tintable button ---

namespace {

const char* state_name(tintable_button::state s) { return s == tintable_button::state::pressed ? "pressed" : "normal"; }

}  // namespace

void tintable_button::set_primary_color(state s, color c) {
    primary_[index(s)] = c;
    if (recording()) color_history_.push_back(std::string("primary ") + state_name(s) + " " + color_hex(c));
}

void tintable_button::set_secondary_color(state s, color c) {
    secondary_[index(s)] = c;
    if (recording()) color_history_.push_back(std::string("secondary ") + state_name(s) + " " + color_hex(c));
}

void tintable_button::describe(std::string& line) const {
    button::describe(line);
    std::string tint;
    for (state s : {state::normal, state::pressed}) {
        const auto& p = primary_[index(s)];
        const auto& q = secondary_[index(s)];
        if (!p && !q) continue;
        // Each state brings its own leading blank, so "tint" is joined on directly. With just the
        // normal primary colour set, the part reads "tint normal #26E460FF/-".
        tint += std::string(" ") + state_name(s) + " " + (p ? color_hex(*p) : "-") + "/" + (q ? color_hex(*q) : "-");
    }
    if (!tint.empty()) dump_text::add(line, "tint" + tint);
}

// --- text button ---

void text_button::set_text(std::string text) {
    text_ = std::move(text);
    invalidate();
}

void text_button::set_text_style(text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

vec2 text_button::content_size() const {
    const auto& m = widget_toolkit().metrics;
    vec2 base = button::content_size();
    edges e = margins();
    // The height is that of a single line. A text 0.10 wide with margins of 0.02 on both sides
    // asks for 0.14, which beats a texture 0.12 wide.
    vec2 text{m.width(text_, style_.get()) + e.horizontal(), m.line_height(style_.get()) + e.vertical()};
    return {std::max(base.x, text.x), std::max(base.y, text.y)};
}

void text_button::describe(std::string& line) const {
    // The caption goes in before the inherited parts, so the line reads text, texture, state,
    // tint.
    dump_text::add(line, dump_text::quoted(text_));
    tintable_button::describe(line);
}

// --- badge button ---

void badge_button::describe(std::string& line) const {
    button::describe(line);
    // A count of 0 or less adds nothing; 3 gives "badge 3", or "(marked)" with the number switched
    // off.
    if (count_ > 0) dump_text::add(line, number_display_ ? "badge " + std::to_string(count_) : std::string("(marked)"));
}

// --- properties ---

const widget_kind& button::registered_kind() {
    // Built at the first call and kept until the program ends, so kinds that name it as their
    // parent can hold its address. The null stands where the concrete kinds pass a make_kind
    // function.
    static const widget_kind kind{"button", &widget::registered_kind(), nullptr,
                                  {member_property<&button::set_texture>("texture"), member_property<&button::set_tag>("tag"),
                                   member_property<&button::set_click_sound>("click_sound")}};
    return kind;
}

const widget_kind& text_button::registered_kind() {
    static const widget_kind kind{"text_button", &button::registered_kind(), &make_kind<text_button>,
                                  {caption_property<&text_button::set_text>("text"), member_property<&text_button::set_text_style>("text_style")}};
    return kind;
}

const widget_kind& image_button::registered_kind() {
    static const widget_kind kind{"image_button", &button::registered_kind(), &make_kind<image_button>, {}};
    return kind;
}

const widget_kind& container_button::registered_kind() {
    static const widget_kind kind{"container_button", &button::registered_kind(), &make_kind<container_button>,
                                  {member_property<&container_button::set_animation>("animation")}};
    return kind;
}

const widget_kind& badge_button::registered_kind() {
    static const widget_kind kind{"badge_button", &button::registered_kind(), &make_kind<badge_button>,
                                  {member_property<&badge_button::set_badge_texture>("badge_texture"),
                                   member_property<&badge_button::set_badge_style>("badge_style"),
                                   member_property<&badge_button::set_number_display>("number_display"),
                                   member_property<&badge_button::set_badge_alignment>("badge_alignment"),
                                   member_property<&badge_button::set_pending_count>("count")}};
    return kind;
}

}  // namespace engine
