#include "game/scripts/ui/store_view.hpp"

#include "game/scripts/ui/titled_view.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/core/player.hpp"

namespace ui {

std::shared_ptr<store_view> store_view::create(std::function<void()> restore_callback, std::optional<mode_type> mode) {
    auto m = mode.value_or(mode_type::gold_packs);
    record_opened(std::string(kind_name) + (m == mode_type::gold_packs ? " gold_packs" : " premium_items"));
    return core::view::builder<store_view>().build(std::move(restore_callback), m);
}

engine::widget_ptr store_view::build_ui(std::function<void()> restore_callback, mode_type m) {
    restore_callback_ = std::move(restore_callback);
    mode = m;
    auto root = std::make_shared<engine::widget>();
    root->set_origin(0, 0);
    root->set_size(1, 1);
    auto label = std::make_shared<engine::text_label>();
    label->set_id("mode");
    label->set_text_style(text_styles().get("large_hl").build());
    label->set_text(engine::messages().lookup(mode == mode_type::gold_packs ? "KEY_BANK_INAPPS_TAB_TITLE"
                                                                            : "KEY_BANK_PREMIUMS_TAB_TITLE"));
    root->add_child(label);
    return root;
}

std::string store_view::title() const { return engine::messages().lookup("IAPP_STORE_TITLE"); }

void store_view::on_destroy() {
    auto callback = std::exchange(restore_callback_, nullptr);
    if (callback && velmora2::Player_IsCreated()) callback();
}

}  // namespace ui
