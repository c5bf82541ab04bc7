#pragma once
// Button kinds. A button takes touches: a touch that begins on it and ends on it clicks it,
// which plays its click sound and notifies `clicked` with the button. Connections answer a
// connection id, by which they are disconnected, or a scoped handle (`connect_scoped`).
//
// Toggles: a checkable button flips its checked state at each click, before `clicked` is
// notified. Buttons added to an exclusive `button_group` form one choice: checking one
// unchecks the others, and a click on the checked one leaves it checked. A checked tintable
// button shows its pressed colours.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class button_group;

class button : public widget {
public:
    const char* kind() const override { return "button"; }
    static const widget_kind& registered_kind();

    native_signal<button&> clicked;

    // The state texture (drawn with its borders, which give the default margins).
    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }
    void set_tag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void set_click_sound(std::string sound) { click_sound_ = std::move(sound); }
    const std::string& click_sound() const { return click_sound_; }

    // Clicks it as a finished touch does: sound, then the click signal. A disabled button
    // (or one inside a disabled widget) ignores it.
    void click();
    bool pressed() const { return pressed_; }
    int click_count() const { return clicks_; }

    // --- toggles ---
    void set_checkable(bool on) { checkable_ = on; }
    bool checkable() const { return checkable_; }
    // Sets the state without a click (no sound, no signal); in an exclusive group checking
    // unchecks the others. A button that is not checkable stays unchecked.
    void set_checked(bool on);
    bool checked() const { return checked_; }
    // The group the button was added to, or null.
    std::shared_ptr<button_group> group() const { return group_.lock(); }

    bool accepts_touches() const override { return true; }
    void touch_began(vec2 point) override;
    void touch_ended(vec2 point, bool inside) override;
    void touch_cancelled() override;

    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;
    edges kind_margins() const override;

private:
    friend class button_group;

    std::string texture_;
    std::string click_sound_;
    int tag_ = 0;
    bool pressed_ = false;
    int clicks_ = 0;
    bool checkable_ = false;
    bool checked_ = false;
    std::weak_ptr<button_group> group_;
};

// A named set of checkable buttons; exclusive by default. The group keeps its buttons weakly:
// a button that goes leaves it.
class button_group : public std::enable_shared_from_this<button_group> {
public:
    explicit button_group(std::string name, bool exclusive = true) : name_(std::move(name)), exclusive_(exclusive) {}

    const std::string& name() const { return name_; }
    bool exclusive() const { return exclusive_; }
    // Makes the button checkable and one of the group (taking it from a group it was in).
    void add(const std::shared_ptr<button>& b);
    // The buttons that are still there, in the order added.
    std::vector<std::shared_ptr<button>> buttons() const;
    // The first checked button, or null.
    std::shared_ptr<button> checked_button() const;

private:
    friend class button;
    void checked(const button& b);

    std::string name_;
    bool exclusive_ = true;
    std::vector<std::weak_ptr<button>> buttons_;
};

// A button drawn with a stretchable greyscale state texture (the universal button pictures)
// coloured by a primary and a secondary colour per state. A colour never set leaves the
// texture's own look for that state.
class tintable_button : public button {
public:
    enum class state { normal, pressed };

    void set_primary_color(state s, color c);
    void set_secondary_color(state s, color c);
    const std::optional<color>& primary_color(state s) const { return primary_[index(s)]; }
    const std::optional<color>& secondary_color(state s) const { return secondary_[index(s)]; }
    // The state whose colours show now: pressed while held down or checked.
    state current_state() const { return pressed() || checked() ? state::pressed : state::normal; }

    // Every colour call while the record switch is on, in order: "primary normal #26E460FF",
    // "secondary pressed #0FA817FF".
    const std::vector<std::string>& color_history() const { return color_history_; }

    // Adds "tint normal #P/#S pressed #P/#S" for the states given a colour ("-" for the one of
    // the two not set).
    void describe(std::string& line) const override;

protected:
    tintable_button() = default;

private:
    static std::size_t index(state s) { return s == state::pressed ? 1 : 0; }

    std::array<std::optional<color>, 2> primary_;
    std::array<std::optional<color>, 2> secondary_;
    std::vector<std::string> color_history_;
};

class text_button : public tintable_button {
public:
    const char* kind() const override { return "text_button"; }
    static const widget_kind& registered_kind();
    void set_text(std::string text);
    const std::string& text() const { return text_; }
    void set_text_style(text_style_ptr style);
    const text_style_ptr& text_style() const { return style_; }
    void describe(std::string& line) const override;

protected:
    vec2 content_size() const override;

private:
    std::string text_;
    text_style_ptr style_;
};

class image_button : public button {
public:
    const char* kind() const override { return "image_button"; }
    static const widget_kind& registered_kind();
};

// A button whose look is its children (laid out by its layout) over the state texture.
class container_button : public tintable_button {
public:
    const char* kind() const override { return "container_button"; }
    static const widget_kind& registered_kind();
    void set_animation(std::string animation) { animation_ = std::move(animation); }
    const std::string& animation() const { return animation_; }

private:
    std::string animation_;
};

// A button carrying a count badge: the count of pending things, drawn on the badge texture
// with or without the number.
class badge_button : public button {
public:
    const char* kind() const override { return "badge_button"; }
    static const widget_kind& registered_kind();
    void set_badge_texture(std::string id) { badge_texture_ = std::move(id); }
    const std::string& badge_texture() const { return badge_texture_; }
    void set_badge_style(text_style_ptr style) { badge_style_ = std::move(style); }
    const text_style_ptr& badge_style() const { return badge_style_; }
    void set_number_display(bool on) { number_display_ = on; }
    bool number_display() const { return number_display_; }
    void set_badge_alignment(alignment_flags a) { badge_alignment_ = a; }
    alignment_flags badge_alignment() const { return badge_alignment_; }
    void set_pending_count(int count) { count_ = count; }
    int pending_count() const { return count_; }
    void describe(std::string& line) const override;

private:
    std::string badge_texture_;
    text_style_ptr badge_style_;
    bool number_display_ = true;
    alignment_flags badge_alignment_ = align::top | align::right;
    int count_ = 0;
};

}  // namespace engine
