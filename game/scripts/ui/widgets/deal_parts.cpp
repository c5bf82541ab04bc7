/*
 * Makes single widgets with their ids already set and hands them back unattached, so the caller
 * decides which layout takes them.
 */
#include "game/scripts/ui/widgets/deal_parts.hpp"

#include "game/scripts/ui/text_styles.hpp"

namespace ui::widgets::deal_parts {

std::shared_ptr<engine::text_label> label(std::string id, std::string text, std::string_view style) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text_style(text_styles().get(style).build());
    l->set_text(std::move(text));
    return l;
}

std::shared_ptr<engine::picture> picture(std::string id, std::string texture) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::move(texture));
    return p;
}

std::shared_ptr<velmora2::native::avatar_widget> avatar(const velmora2::ProfilePtr& profile) {
    auto a = std::make_shared<velmora2::native::avatar_widget>();
    a->set_id("avatar");
    a->setAvatarSize(avatar_normal_size);
    // With a null profile the widget still has its id and normal size but gets no picture address,
    // so callers need no null check of their own.
    if (profile) a->setUrl(profile->getAvatarUrl());
    return a;
}

}  // namespace ui::widgets::deal_parts
