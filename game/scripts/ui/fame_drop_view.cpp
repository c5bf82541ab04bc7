#include "game/scripts/ui/fame_drop_view.hpp"

#include "engine/l10n/messages.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

std::shared_ptr<fame_drop_view> fame_drop_view::show(std::int64_t fame, std::int64_t time_passed,
                                                     core::result_handler<fame_drop_view> handler) {
    return core::show_dialog(core::view::builder<fame_drop_view>().build(fame, time_passed), std::move(handler));
}

engine::widget_ptr fame_drop_view::build_ui(std::int64_t fame_lost, std::int64_t seconds) {
    fame = fame_lost;
    time_passed = seconds;
    auto& m = engine::messages();
    auto ok = std::make_shared<engine::text_button>();
    ok->set_id("ok");
    ok->set_texture("ui/btn_lower_normal:filtered");
    ok->set_text(m.lookup("KEY_FAME_DROP_BTN_OK_TEXT"));
    std::weak_ptr<fame_drop_view> weak = std::static_pointer_cast<fame_drop_view>(shared_from_this());
    keep(ok->clicked.connect_scoped(
        util::bind_weak(weak, [](fame_drop_view& self, engine::button&) { self.done(RESULT_OK); })));
    auto label = [](std::string id, std::string text) {
        auto l = std::make_shared<engine::text_label>();
        l->set_id(std::move(id));
        l->set_text(std::move(text));
        return l;
    };
    auto column = std::make_shared<engine::vertical_layout>();
    column->add_widget(label("title", m.lookup("KEY_FAME_DROP_MODAL_TITLE")));
    column->add_widget(label("fame", "-" + std::to_string(fame_lost)));
    column->add_widget(label("time", m.lookup("KEY_FAME_DROP_MODAL_TIME") + m.lookup("{0,time_span}", {double(seconds)})));
    column->add_widget(ok);
    auto root = std::make_shared<engine::frame>();
    root->set_id("fame_drop");
    root->set_texture("ui/modal_wide_window:filtered");
    root->set_layout(column);
    root->set_origin(0.1, 0.3);
    root->set_size(0.8, 0.4);
    return root;
}

void fame_drop_view::back() { done(RESULT_OK); }

}  // namespace ui
