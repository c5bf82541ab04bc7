/*
 * Gives the game's two bars their lines in the widget dump and the kinds under which their
 * properties are set by name. The cash bar extends the engine's progress bar in both respects,
 * while the heat bar builds on the plain widget and takes its size from its texture.
 */
#include "native/widgets/bars.hpp"

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace velmora2::native {

namespace dump_text = engine::dump_text;

// The progress bar's own part comes first; a normal brightness of 1 is left out to keep the dump
// short.
void cash_bar::describe(std::string& line) const {
    progress_bar::describe(line);
    if (brightness_ != 1) dump_text::add(line, "brightness " + dump_text::number(brightness_));
}

// The kind is built at the first call and then shared. It points to the progress bar's kind as its
// base.
const engine::widget_kind& cash_bar::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"cash_bar", &progress_bar::registered_kind(), &make_kind<cash_bar>,
                                  {member_property<&cash_bar::set_color>("color"), member_property<&cash_bar::set_brightness>("brightness")}};
    return kind;
}

void police_exposure_bar::set_texture(std::string id) {
    texture_ = std::move(id);
    // The texture decides content_size(), so a new one has to invalidate the widget. Heat and text
    // do not enter into the size.
    invalidate();
}

engine::vec2 police_exposure_bar::content_size() const {
    // Without a texture the size is zero, and the toolkit is not asked for an empty id.
    return texture_.empty() ? engine::vec2{} : engine::widget_toolkit().texture(texture_).size;
}

void police_exposure_bar::describe(std::string& line) const {
    if (!text_.empty()) dump_text::add(line, dump_text::quoted(text_));
    // The heat is written even at 0, the preview only when there is one.
    dump_text::add(line, "heat " + dump_text::number(heat_));
    if (heat_delta_ != 0) dump_text::add(line, "delta " + dump_text::number(heat_delta_));
    dump_text::add_texture(line, texture_);
}

const engine::widget_kind& police_exposure_bar::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"police_exposure_bar", &widget::registered_kind(), &make_kind<police_exposure_bar>,
                                  {member_property<&police_exposure_bar::set_heat>("heat"),
                                   member_property<&police_exposure_bar::set_heat_delta>("heat_delta"),
                                   caption_property<&police_exposure_bar::set_text>("text"),
                                   member_property<&police_exposure_bar::set_texture>("texture"),
                                   member_property<&police_exposure_bar::set_text_style>("text_style")}};
    return kind;
}

}  // namespace velmora2::native
