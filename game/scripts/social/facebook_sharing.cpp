#include "game/scripts/social/facebook_sharing.hpp"

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace velmora2::facebook_sharing {

namespace {

engine::widget_ptr flexible_spacer() {
    auto spacer = std::make_shared<engine::widget>();
    spacer->set_hsize_policy(engine::size_policy::maximum);
    return spacer;
}

std::shared_ptr<engine::picture> icon(std::string_view texture, std::string id) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::string(texture));
    p->set_hsize_policy(engine::size_policy::minimum);
    return p;
}

std::shared_ptr<engine::text_label> one_line(std::string text, std::string id) {
    auto label = std::make_shared<engine::text_label>();
    label->set_id(std::move(id));
    label->set_text_style(ui::text_styles().get("button_regular").build());
    label->set_word_wrap(false);
    label->set_rows(1);
    label->set_text_alignment(engine::align::hcenter | engine::align::vcenter);
    label->set_text(std::move(text));
    return label;
}

}  // namespace

share_button create_button(std::string text, std::optional<std::int64_t> reward,
                           std::function<void(engine::button&)> handler) {
    auto button = std::make_shared<engine::container_button>();
    button->set_id("share");
    button->set_texture(std::string(share_button_texture));
    button->set_vsize_policy(engine::size_policy::minimum);
    if (handler) button->keep(button->clicked.connect_scoped(std::move(handler)));

    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(ui::config().hspacing);
    row->add_widget(flexible_spacer());
    row->add_widget(icon(facebook_icon, "facebook_icon"));
    row->add_widget(one_line(std::move(text), "text"));
    if (reward && *reward > 0) {
        row->add_widget(flexible_spacer());
        row->add_widget(icon(gold_icon, "gold_icon"));
        row->add_widget(one_line(std::to_string(*reward), "reward"));
    }
    row->add_widget(flexible_spacer());
    button->set_layout(row);
    return {button, button->preferred_size().y};
}

}  // namespace velmora2::facebook_sharing
