#include "game/scripts/ui/quests_view.hpp"

#include <cmath>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

using velmora2::quests::QuestPtr;

std::shared_ptr<engine::text_label> label(std::string id, std::string text = {}) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text(std::move(text));
    return l;
}

std::shared_ptr<engine::text_button> button(std::string id, std::string text) {
    auto b = std::make_shared<engine::text_button>();
    b->set_id(std::move(id));
    b->set_texture("ui/btn_lower_normal:filtered");
    b->set_text(std::move(text));
    return b;
}

// "Reward: Cash 120, Respect 15, Pills 5, Gold 2": the reward's parts above 0.
std::string reward_text(const velmora2::quests::Quest& q) {
    auto& m = engine::messages();
    std::string out = m.lookup("KEY_QUESTS_MODAL_REWARD_TITLE") + ":";
    auto r = q.getReward();
    if (!r) return out;
    bool first = true;
    auto part = [&](std::string name, std::int64_t amount) {
        if (amount <= 0) return;
        out += (first ? " " : ", ") + name + " " + std::to_string(amount);
        first = false;
    };
    part(m.lookup("KEY_CASH"), r->getCash());
    part(m.lookup("KEY_RESPECT"), r->getRespectPoints());
    if (auto c = velmora2::CommoditiesDatabase().get(r->getCommodityId()))
        part(velmora2::StringsDatabase().get(c->getNameKey()), r->getCommoditiesAmount());
    part(m.lookup("KEY_GOLD"), r->getGold());
    return out;
}

double expiry_of(const velmora2::quests::Quest& q) {
    if (q.getClass().getName() != velmora2::quests::timed_quest_class) return INFINITY;
    return static_cast<const velmora2::quests::TimedQuest&>(q).getExpiresAt();
}

}  // namespace

std::vector<QuestPtr> quests_on_show(double now) {
    std::vector<QuestPtr> out;
    auto player = velmora2::Player_GetInstance();
    if (!player) return out;
    auto list = player->getQuests();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& q = list.at(i);
        if (q && !q->isCompleted() && q->getAvailableFrom() <= now) out.push_back(q);
    }
    return out;
}

std::shared_ptr<quests_view> quests_view::show(navigator& nav, std::optional<std::string> quest_id, finished_fn on_finished) {
    auto list = quests_on_show(velmora2::server_time());
    if (list.empty()) {
        nav.show_message(std::string(no_quests_message), {});
        return nullptr;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; quest_id && i < list.size(); ++i)
        if (list[i]->getId() == *quest_id) start = i;
    auto v = core::view::builder<quests_view>().build(std::move(list), start);
    // The carousel itself is handed over: its caller reads the quest it ends with. It lives
    // while it finishes.
    core::show_dialog(v, [weak = std::weak_ptr<quests_view>(v), on_finished = std::move(on_finished)](auto) {
        if (auto self = weak.lock(); self && on_finished) on_finished(*self);
    });
    return v;
}

engine::widget_ptr quests_view::build_ui(std::vector<QuestPtr> list, std::size_t start) {
    record_opened(std::string(kind_name));
    quests = std::move(list);
    current = start < quests.size() ? start : 0;
    auto& m = engine::messages();
    giver_ = label("giver");
    picture_ = std::make_shared<engine::picture>();
    picture_->set_id("character");
    reward_ = label("reward");
    time_left_ = label("time_warning", m.lookup("KEY_QUESTS_MODAL_TIME_WARN"));
    auto collect = button("collect", m.lookup("KEY_QUESTS_MODAL_BTN_COLLECT_REWARD"));
    auto previous = button("previous", "<");
    auto next = button("next", ">");
    auto close_btn = button("close", "X");
    std::weak_ptr<quests_view> weak = std::static_pointer_cast<quests_view>(shared_from_this());
    keep(collect->clicked.connect_scoped(util::bind_weak(weak, [](quests_view& self, engine::button&) { self.collect_reward(); })));
    keep(previous->clicked.connect_scoped(util::bind_weak(weak, [](quests_view& self, engine::button&) { self.page(-1); })));
    keep(next->clicked.connect_scoped(util::bind_weak(weak, [](quests_view& self, engine::button&) { self.page(1); })));
    keep(close_btn->clicked.connect_scoped(util::bind_weak(weak, [](quests_view& self, engine::button&) { self.close(); })));
    auto column = std::make_shared<engine::vertical_layout>();
    column->add_widget(picture_);
    column->add_widget(giver_);
    column->add_widget(reward_);
    column->add_widget(time_left_);
    column->add_widget(collect);
    column->add_widget(previous);
    column->add_widget(next);
    column->add_widget(close_btn);
    auto root = std::make_shared<engine::frame>();
    root->set_id("quests");
    root->set_texture("ui/modal_wide_window:filtered");
    root->set_layout(column);
    root->set_origin(0.05, 0.15);
    root->set_size(0.9, 0.7);
    show_page();
    return root;
}

void quests_view::show_page() {
    const auto& q = *current_quest();
    giver_->set_text(q.getCharacter());
    picture_->set_texture(config().quests.characters.get_resource_id("modal", q.getCharacter()));
    reward_->set_text(reward_text(q));
    time_left_->set_hidden(q.getClass().getName() != velmora2::quests::timed_quest_class);
}

void quests_view::page(int step) {
    if (result() || quests.empty()) return;
    const auto n = static_cast<long long>(quests.size());
    current = static_cast<std::size_t>(((static_cast<long long>(current) + step) % n + n) % n);
    show_page();
}

void quests_view::update(double dt) {
    core::view::update(dt);
    if (result() || quests.empty()) return;
    // A timed quest that runs out while its page is open ends the carousel.
    if (velmora2::server_time() >= expiry_of(*current_quest())) end_with(RESULT_EXPIRED);
}

void quests_view::end_with(result_code r) {
    if (result() || !valid()) return;
    if (r != RESULT_CANCEL) selected_quest = current_quest();
    done(r);
}

void quests_view::collect_reward() { end_with(RESULT_COLLECT_REWARD); }
void quests_view::close() { end_with(RESULT_CANCEL); }
void quests_view::back() { close(); }

}  // namespace ui
