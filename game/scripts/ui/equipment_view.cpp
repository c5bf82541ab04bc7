/*
 * Draws the player's equipment as rows of slot buttons followed by three stat panels, and animates
 * new unlocks and stat changes. build_ui creates the widgets, fills them through refresh and then
 * connects to the player's equipment signal. That signal redraws nothing itself: it stores a
 * routine in update_statistics, and update runs it on a later frame, where on_equipment_changed
 * compares the old statistics with the new ones. The ready flag holds all of this back for one
 * update after a build or a return to the foreground. A tap on an unlocked slot opens the
 * equipment shop on that slot.
 */
#include "game/scripts/ui/equipment_view.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/equipment_shop_view.hpp"
#include "game/scripts/ui/info_modal.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/status_panel_height.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/items.hpp"

namespace ui {

namespace {

namespace view_state = velmora2::equipment_view_state;
using velmora2::native::item_slot_widget;

// Counted in seconds like the other times here. The old number stays readable for this long before
// the difference replaces it.
constexpr double stat_tween_delay = 0.6;
constexpr double stat_tween_time = 0.9;
constexpr double unlock_tween_time = 0.8;
// Equal to unlock_tween_time, so one commodity row finishes just as the next one starts.
constexpr double unlock_row_spacing = 0.8;
constexpr double unlock_slot_spacing = 1.0 / 3.0;

// Does not clamp: a t outside 0 to 1 runs past a or b, so callers bound t where that matters.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// These slots stand at the two ends of the first two rows and get a fixed width; the slots between
// them expand into what is left.
bool narrow(int slot_id) { return slot_id == 7 || slot_id == 5 || slot_id == 8 || slot_id == 6; }

// This level decides which commodity rows are open, through commodity_unlocked.
int item_skill_level(const velmora2::player& p) { return owned_crew_level(p, "ITEM"); }

// Shared by build_ui and update_items_new_state so that both ask the tracker with the same level,
// category and slot type.
bool has_new(const velmora2::player& p, const velmora2::Slot& slot) {
    return velmora2::upgrades_tracker::has_new_items(
        {p.getLevel(), std::string(velmora2::upgrades_tracker::items_category), slot.getType()});
}

// The commodity unlock tween of a row (value 0 .. 2 over its time).
void apply_unlock_step(const equipment_view::commodity_row& row, double v) {
    // Only the icon's growth and tint use the clamped value. At v = 0.5 the scale is 1.1 and the
    // grey level is 177.5 / 255, about 0.7.
    const double t = std::clamp(v, 0.0, 1.0);
    if (v <= 1) {
        row.icon->set_scale(lerp(1.0, 1.2, t));
        double c = lerp(100, 255, t) / 255.0;
        row.icon->set_color({c, c, c, 1});
        // The grayscale effect stays until the icon has reached full brightness at v = 1, so
        // colour returns at the peak of the growth.
        row.icon->set_effect(t < 1 ? equipment_view::grayscale_effect : "");
        row.value->show();
        // The value is shown but fully transparent during the first half, ready to fade in during
        // the second.
        row.value->set_color({1, 1, 1, 0});
        row.lock->show();
        row.lock->set_offset({0, lerp(0, -0.01, v)});
        row.lock->set_color({1, 1, 1, lerp(200, 255, v) / 255.0});
    } else {
        // Second half: the icon shrinks back while the number fades in and the lock fades out in
        // the same place. At v = 1.5 the scale is 1.1, both alphas are 0.5 and the lock offset is
        // 0.005.
        row.icon->set_scale(lerp(1.2, 1.0, v - 1));
        row.icon->set_color({1, 1, 1, 1});
        row.icon->set_effect("");
        row.value->show();
        row.value->set_color({1, 1, 1, v - 1});
        row.lock->show();
        row.lock->set_offset({0, lerp(-0.01, 0.02, v - 1)});
        row.lock->set_color({1, 1, 1, 2 - v});
    }
}

// The step holds its own copy of the row, whose shared pointers keep the icon, lock and label
// alive for as long as the tween exists.
animations::record_ptr unlock_tween(equipment_view::commodity_row row, double delay) {
    return animations::build({.duration = unlock_tween_time,
                              .from = 0,
                              .to = 2,
                              .delay = delay,
                              .step = [row](animations::record&, double v) { apply_unlock_step(row, v); }});
}

// Only a gain needs a sign added, since to_string already writes the minus: 2 gives "+2" and -2
// gives "-2".
std::string signed_text(int d) { return d > 0 ? "+" + std::to_string(d) : std::to_string(d); }

// Plays in two halves: the signed difference grows to 1.5 times its size, then the label counts
// from the old value to the new one at normal size.
animations::record_ptr stat_tween(std::shared_ptr<engine::text_label> label, int from, int to) {
    const int d = to - from;
    // refresh has already written the new value by now, so the old one is put back for the count
    // to start from.
    label->set_text(std::to_string(from));
    return animations::build({.duration = stat_tween_time,
                              .from = 0,
                              .to = 2,
                              .delay = stat_tween_delay,
                              .step = [label, from, to, d](animations::record&, double v) {
                                  if (v <= 1) {
                                      label->set_text(signed_text(d));
                                      label->set_zoom(lerp(1.0, 1.5, v));
                                  } else {
                                      // Rounding down makes the two directions differ. From 3 to
                                      // 5, v = 1.5 shows 4 and 5 appears only at v = 2; from 5 to
                                      // 3, the final 3 already appears just after v = 1.5.
                                      label->set_text(std::to_string(static_cast<int>(std::floor(lerp(from, to, v - 1)))));
                                      label->set_zoom(1.0);
                                  }
                              }});
}

}  // namespace

// Commodities 1 and 2 are open at any skill level; from 3 on, each needs a level of its id less
// one, so commodity 5 needs level 4. The lower bound in the last test rejects zero and negative
// ids, which the level comparison alone would let through.
bool commodity_unlocked(int commodity_id, int item_skill_level) {
    if (commodity_id == 1 || commodity_id == 2) return true;
    return commodity_id >= 2 && commodity_id - 1 <= item_skill_level;
}

// Expects a percentage, not a fraction: refresh multiplies by 100 first, so 0.15 arrives as 15.
// Exactly zero becomes a dash.
std::string commodity_stat_text(double percent) {
    if (percent == 0) return "-";
    return engine::messages().lookup("KEY_EQUIPEMENT_PERCENT", {engine::message_arg(percent)});
}

// The slot's layout owns the spinner and the slot keeps the connection, so the handler holds the
// spinner weakly to avoid an ownership cycle. build_ui calls this before setItem, so a downloaded
// signal raised during that call already finds the handler.
std::shared_ptr<engine::busy_spinner> add_download_spinner(item_slot_widget& slot) {
    auto spinner = std::make_shared<engine::busy_spinner>();
    slot.set_layout(std::make_shared<engine::vertical_layout>());
    slot.set_layout_alignment(engine::align::center);
    slot.layout()->add_widget(spinner);
    slot.keep(slot.downloaded.connect_scoped(util::bind_weak(spinner, &engine::busy_spinner::hide)));
    return spinner;
}

// The adapter holds its widget weakly, so a slot widget that is gone reads as having no item in
// delivery, and setting one on it does nothing.
int equipment_view::delivering_adapter::getDeliveringItemID() const {
    auto w = widget.lock();
    return w ? w->getDeliveringItemID() : view_state::no_item;
}

void equipment_view::delivering_adapter::setDeliveringItem(int item_id) {
    if (auto w = widget.lock()) w->setDeliveringItem(item_id);
}

void equipment_view::open() {
    auto& frame = velmora2::window_frame();
    if (!frame.stack) return;
    frame.stack->push_window(core::view::builder<equipment_view>().build());
    if (frame.status_panel) frame.status_panel->hide_profile_info();
}

std::string equipment_view::title() const { return engine::messages().lookup("KEY_EQUIPMENT_VIEW_TITLE"); }

// The map holds raw pointers into adapters_, so it may be used only while this view lives and
// those entries stay in place. Callers here build it afresh for each call.
view_state::slot_widgets equipment_view::slot_widget_map() {
    view_state::slot_widgets out;
    for (auto& [id, a] : adapters_) out[id] = &a;
    return out;
}

// The object must already be owned by a shared_ptr, because the handlers take a weak pointer from
// shared_from_this. Without a player the screen is still built, as for level 1 and skill 0, but
// refresh then leaves the stat labels unfilled.
engine::widget_ptr equipment_view::build_ui() {
    animations = animations::factory();
    statistics = {};
    ready = false;
    auto player = velmora2::Player_GetInstance();
    if (player) player->validateItemsIconCache();
    // Paired with the unload_effect call in destroy; locked commodity rows need the effect as soon
    // as they are built.
    engine::textures().preload_effect(grayscale_effect);

    const auto& cfg = config();
    const auto& msg = engine::messages();
    auto [root, content, column] = velmora2::build_window_body("equipment_view", std::string(background_texture),
                                                               cfg.vspacing, status_panel_height());

    const int level = player ? player->getLevel() : 1;
    const int skill_level = player ? item_skill_level(*player) : 0;
    std::weak_ptr<equipment_view> weak = std::static_pointer_cast<equipment_view>(shared_from_this());
    // A quarter of the width left after four gaps: a spacing of 0.02 gives 0.92 / 4 = 0.23.
    const double narrow_width = (1 - 4 * cfg.hspacing) / 4;

    for (int slot_id : build_order) {
        auto slot = velmora2::SlotsDatabase().get(slot_id);
        if (!slot) {
            // Skipped: a slot without its record cannot be drawn or opened.
            engine::logs().error("Invalid slot: " + std::to_string(slot_id));
            continue;
        }
        // A position above zero means the unlock is still to be played, counted from 1 in playing
        // order. With a spacing of 1/3 second, the third slot waits about 0.67 seconds.
        const int position = view_state::session::slot(slot_id);
        const double delay = position > 0 ? (position - 1) * unlock_slot_spacing : 0;
        auto equipped = player ? player->getEquipedItem(slot_id) : velmora2::ItemPtr();
        auto w = std::make_shared<item_slot_widget>(slot_id);
        w->set_id("slot_" + std::to_string(slot_id));
        if (narrow(slot_id)) {
            w->set_hsize_policy(engine::size_policy::fixed);
            w->set_width(narrow_width);
        } else {
            w->set_hsize_policy(engine::size_policy::expanding);
        }
        // A slot whose unlock level equals the player's level is open. on_slot_tap uses the same
        // comparison, so the lock drawn and the tap response agree until the level changes.
        const bool locked = slot->getUnlockLevel() > level;
        // on_slot_tap and update_items_new_state read the slot id back from this tag.
        w->set_tag(slot_id);
        // The view owns the buttons, so a strong pointer in the handler would keep the view alive
        // through its own widgets.
        keep(w->clicked.connect_scoped(
            util::bind_weak(weak, [](equipment_view& self, engine::button& b) { self.on_slot_tap(b.tag()); })));
        if (player) w->setHasNewItems(has_new(*player, *slot));
        adapters_[slot_id].widget = w;
        if (locked) {
            w->setSound(locked_sound);
        } else {
            w->setSound(open_sound);
            w->setNeedsShowDeliveryBar(true);
            w->setDeliveringItem(player ? view_state::get_item_id(*player, slot_id) : view_state::no_item);
        }
        auto spinner = add_download_spinner(*w);
        spinner->set_id("spinner");
        // A locked slot shows its lock, not a pending download.
        if (locked) spinner->hide();
        // Item id 0 stands for an empty slot, here and in refresh.
        w->setItem(equipped ? equipped->getId() : 0);
        if (position > 0)
            w->startUnlockAnimation(delay);
        else
            w->setLocked(locked);
        slots[slot_id] = w;
        spinners[slot_id] = spinner;
    }

    // The slot rows.
    for (const auto& row_ids : {std::array<int, 3>{7, 2, 5}, std::array<int, 3>{8, 4, 6}, std::array<int, 3>{1, 3, 0}}) {
        auto row = std::make_shared<engine::horizontal_layout>();
        row->set_spacing(cfg.hspacing);
        // An id without a widget adds nothing, so a slot skipped above leaves no gap entry; the 0
        // merely pads the third row to the array's three places.
        for (int id : row_ids)
            if (auto it = slots.find(id); it != slots.end()) row->add_widget(it->second);
        column->add_layout(row);
    }

    // The stats panels.
    struct panel_spec {
        const char* icon;
        const char* title;
        const char* text;
        const char* modal_title;
    };
    // The order matters: the loop below picks ids and contents by index, with 0 for level stats, 1
    // for lab discount and 2 for protection. A null icon leaves the picture out of the heading.
    const std::array<panel_spec, 3> panels = {
        panel_spec{nullptr, "KEY_EQUIPEMENT_TITLE_YOUR_STATS", "KEY_PARAM_MAIN_STATS_DESCRIPTION", "KEY_PARAM_MAIN_STATS_TITLE"},
        panel_spec{"ui/equipment/ico_32_discount:filtered", "KEY_EQUIPEMENT_TITLE_LAB_DISCOUNT", "KEY_PARAM_DISCOUNT_DESCRIPTION",
                   "KEY_PARAM_DISCOUNT_TITLE"},
        panel_spec{"ui/equipment/ico_32_police_protection32:filtered", "KEY_EQUIPEMENT_TITLE_COP_PROTECTION",
                   "KEY_PARAM_PROTECTION_DESCRIPTION", "KEY_PARAM_PROTECTION_TITLE"}};
    auto panels_row = std::make_shared<engine::horizontal_layout>();
    panels_row->set_spacing(cfg.hspacing);
    column->add_layout(panels_row);
    const auto small = text_styles().get("xsmall_hl").build();
    for (std::size_t p = 0; p < panels.size(); ++p) {
        auto panel = std::make_shared<engine::frame>();
        panel->set_id(p == 0 ? "level_stats" : p == 1 ? "discount" : "protection");
        panel->set_texture(panel_frame);
        panel->set_hsize_policy(engine::size_policy::expanding);
        panels_row->add_widget(panel);
        auto pl = std::make_shared<engine::vertical_layout>();
        panel->set_layout(pl);
        auto head = std::make_shared<engine::horizontal_layout>();
        if (panels[p].icon) {
            auto icon = std::make_shared<engine::picture>();
            icon->set_texture(panels[p].icon);
            head->add_widget(icon);
        }
        auto title_label = std::make_shared<engine::text_label>();
        title_label->set_text_style(small);
        title_label->set_text(msg.lookup(panels[p].title));
        head->add_widget(title_label);
        auto info = std::make_shared<engine::button>();
        info->set_id("info");
        info->set_texture(info_button_texture);
        std::string text_key = panels[p].text, title_key = panels[p].modal_title;
        // The keys are copied into the handler because panels is local to build_ui. The texts are
        // looked up at the click, and the view itself is not captured.
        keep(info->clicked.connect_scoped([text_key, title_key](engine::button&) {
            const auto& m = engine::messages();
            info_modal::show(m.lookup(text_key), m.lookup(title_key));
        }));
        info_buttons[p] = info;
        head->add_widget(info);
        pl->add_layout(head);

        if (p == 0) {
            struct level_row {
                const char* icon;
                const char* title;
                std::shared_ptr<engine::text_label>* label;
            };
            // Each entry carries the address of a stat_widgets member, so the loop stores the new
            // label where refresh and the stat tweens later find it.
            for (auto r : {level_row{"ui/equipment/ico_32_time:filtered", "KEY_EQUIPEMENT_TITLE_DELIVERY_TIME", &stat_widgets.delivery_time},
                           level_row{"ui/equipment/ico_32_cooldown:filtered", "KEY_EQUIPEMENT_TITLE_HEAT_COOLDOWN", &stat_widgets.heat_drop},
                           level_row{"ui/equipment/ico_32_storage:filtered", "KEY_EQUIPEMENT_TITLE_STORAGE_SPACE", &stat_widgets.storage},
                           level_row{"ui/equipment/ico_32_heat:filtered", "KEY_EQUIPEMENT_TITLE_HEAT_LIMIT", &stat_widgets.heat_scale}}) {
                auto line = std::make_shared<engine::horizontal_layout>();
                auto icon = std::make_shared<engine::picture>();
                icon->set_texture(r.icon);
                line->add_widget(icon);
                auto t = std::make_shared<engine::text_label>();
                t->set_text_style(small);
                t->set_text(msg.lookup(r.title));
                t->set_hsize_policy(engine::size_policy::expanding);
                line->add_widget(t);
                *r.label = std::make_shared<engine::text_label>();
                (*r.label)->set_text_style(small);
                line->add_widget(*r.label);
                pl->add_layout(line);
            }
            continue;
        }
        // A reference, so the rows built below land in the member array; commodity c is stored at
        // index c - 1.
        auto& rows = p == 1 ? stat_widgets.lab_sales : stat_widgets.safety_bonus;
        auto columns = std::make_shared<engine::horizontal_layout>();
        std::array<std::shared_ptr<engine::vertical_layout>, 2> halves = {std::make_shared<engine::vertical_layout>(),
                                                                          std::make_shared<engine::vertical_layout>()};
        for (int c = 1; c <= commodity_count; ++c) {
            commodity_row row;
            row.unlocked = commodity_unlocked(c, skill_level);
            auto line = std::make_shared<engine::horizontal_layout>();
            row.icon = std::make_shared<engine::picture>();
            const auto& icons = cfg.commodity_small_icons;
            // A commodity beyond the configured icons still gets its row, with no texture on the
            // picture.
            if (static_cast<std::size_t>(c) <= icons.size()) row.icon->set_texture(icons[static_cast<std::size_t>(c) - 1]);
            line->add_widget(row.icon);
            auto holder = std::make_shared<engine::widget>();
            row.lock = std::make_shared<engine::picture>();
            row.lock->set_texture(lock_icon);
            row.lock->set_color({1, 1, 1, 200.0 / 255.0});
            holder->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
            // The value and the lock are stacked in one fixed box the size of the lock, so the
            // unlock tween can swap them without moving the line. The lock's texture is set first
            // because its preferred size is taken here.
            holder->set_size(row.lock->preferred_size());
            row.value = std::make_shared<engine::text_label>();
            row.value->set_text_style(small);
            holder->add_child(row.value);
            holder->add_child(row.lock);
            line->add_widget(holder);
            if (row.unlocked) {
                row.lock->hide();
            } else {
                // Step 0 gives the locked look: dimmed grayscale icon and lock at 200/255 alpha.
                // It also shows the value label, which is why the label is hidden afterwards.
                apply_unlock_step(row, 0);
                row.value->hide();
            }
            halves[c <= 4 ? 0 : 1]->add_layout(line);
            rows[static_cast<std::size_t>(c) - 1] = row;
        }
        columns->add_layout(halves[0]);
        columns->add_layout(halves[1]);
        pl->add_layout(columns);
    }

    // Unlock tweens of the commodity rows delivered since the last build.
    for (int c = 1; c <= commodity_count; ++c) {
        // Positions count from 1 and zero or less means nothing to play. The third row waits 0.8 *
        // 2 = 1.6 seconds, and the discount and protection rows of one commodity share their
        // delay, so they open together.
        const int position = view_state::session::skill(c);
        if (position <= 0) continue;
        const double delay = unlock_row_spacing * (position - 1);
        animations.bind("discount_row_" + std::to_string(c), unlock_tween(stat_widgets.lab_sales[static_cast<std::size_t>(c) - 1], delay));
        animations.bind("protection_row_" + std::to_string(c),
                        unlock_tween(stat_widgets.safety_bonus[static_cast<std::size_t>(c) - 1], delay));
    }

    // Needs every slot and label made above. It also records the starting statistics, against
    // which the first equipment change is compared.
    refresh(false);

    // The handler only stores a routine. Several signals before the next working update overwrite
    // one another and lead to a single refresh, whose differences cover all the changes together.
    if (player)
        equipment_signal_conn_ = velmora2::native::connect_scoped(
            player->getEquipmentChangedSignalProxy(), util::bind_weak(weak, [weak](equipment_view& self) {
                self.update_statistics = util::bind_weak(weak, &equipment_view::on_equipment_changed);
            }));

    if (player) view_state::update_slots(*player, slot_widget_map());
    // Cleared only after both loops have read their positions; otherwise the next build would play
    // the same unlocks again.
    view_state::session::clear("slots");
    view_state::session::clear("skills");
    animations.update(0, true);
    return root;
}

// Brings the slots and stat labels in line with the player. Without a player nothing changes;
// without stats the slots are updated, but the labels and statistics keep their last values.
void equipment_view::refresh(bool animated) {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    for (auto& [slot_id, w] : slots) {
        auto equipped = player->getEquipedItem(slot_id);
        if (equipped) {
            // An unchanged item is not set again, so the equip animation plays only for slots
            // whose item really differs.
            if (w->empty() || w->getItem() != equipped->getId()) {
                w->setItem(equipped->getId());
                if (animated) w->startEquipAnimation();
            }
        } else {
            w->setItem(0);
        }
    }
    auto stats = player->getStats();
    if (!stats) return;
    statistics = {stats->getDeliveryTimeLevel(), stats->getHeatDropLevel(), stats->getStorageLevel(),
                  stats->getHeatScaleLevel()};
    stat_widgets.delivery_time->set_text(std::to_string(statistics.delivery_time));
    stat_widgets.heat_drop->set_text(std::to_string(statistics.heat_drop));
    stat_widgets.storage->set_text(std::to_string(statistics.storage));
    stat_widgets.heat_scale->set_text(std::to_string(statistics.heat_scale));
    for (int c = 1; c <= commodity_count; ++c) {
        auto& lab = stat_widgets.lab_sales[static_cast<std::size_t>(c) - 1];
        auto& safety = stat_widgets.safety_bonus[static_cast<std::size_t>(c) - 1];
        lab.value->set_text(commodity_stat_text(stats->getLabSales(c) * 100));
        // The value is a plain child of its holder, not part of a layout, so its size has to
        // follow the text by hand.
        lab.value->set_size(lab.value->preferred_size());
        safety.value->set_text(commodity_stat_text(stats->getSafetyBonus(c) * 100));
        safety.value->set_size(safety.value->preferred_size());
    }
}

// Works by difference: the old levels are copied before refresh overwrites statistics. If storage
// goes from 3 to 5, its label alone is animated, showing "+2" and then counting up to 5.
void equipment_view::on_equipment_changed() {
    const level_stats before = statistics;
    refresh(true);
    struct entry {
        const char* key;
        int from, to;
        std::shared_ptr<engine::text_label> label;
    };
    for (const auto& e : {entry{"delivery_time", before.delivery_time, statistics.delivery_time, stat_widgets.delivery_time},
                          entry{"heat_drop", before.heat_drop, statistics.heat_drop, stat_widgets.heat_drop},
                          entry{"storage", before.storage, statistics.storage, stat_widgets.storage},
                          entry{"heat_scale", before.heat_scale, statistics.heat_scale, stat_widgets.heat_scale}}) {
        // An unchanged level keeps the text refresh wrote and gets no tween.
        if (e.from == e.to) continue;
        animations.bind(std::string(e.key) + "_animation", stat_tween(e.label, e.from, e.to));
    }
}

// The first call after ready was cleared only sets it again and drops its dt, so time spent
// building or in the background does not eat into the animations. A stored routine waits for the
// following call.
void equipment_view::update(double dt) {
    if (ready) {
        if (update_statistics) {
            // Moved out and cleared before it runs, so a routine stored during the call is kept
            // for the next update instead of being wiped.
            auto routine = std::move(update_statistics);
            update_statistics = nullptr;
            routine();
        }
        animations.update(dt);
    }
    ready = true;
}

// Acts only on a return from the background: delivery states may have changed meanwhile, so the
// slots are synchronised and the next update's dt is skipped.
void equipment_view::moved_to_foreground(bool from_background) {
    if (!from_background) return;
    if (auto player = velmora2::Player_GetInstance()) view_state::update_slots(*player, slot_widget_map());
    ready = false;
}

// The signal is disconnected first, so an equipment change during teardown cannot store a new
// routine; the base class goes last.
void equipment_view::destroy() {
    equipment_signal_conn_.disconnect();
    engine::textures().unload_effect(grayscale_effect);
    window::destroy();
}

// Refreshes only the new-item marks, leaving items and stats alone. Slots whose record is not
// found keep their present mark.
void equipment_view::update_items_new_state() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    for (auto& [slot_id, w] : slots)
        if (auto slot = velmora2::SlotsDatabase().get(w->tag())) w->setHasNewItems(has_new(*player, *slot));
}

// The player and slot are looked up again at each tap, so a level gained while the screen is open
// counts at once. A locked slot only shakes.
void equipment_view::on_slot_tap(int slot_id) {
    auto player = velmora2::Player_GetInstance();
    auto slot = velmora2::SlotsDatabase().get(slot_id);
    auto it = slots.find(slot_id);
    if (!player || !slot || it == slots.end()) return;
    if (slot->getUnlockLevel() > player->getLevel()) {
        it->second->startShakeAnimation();
        return;
    }
    auto& frame = velmora2::window_frame();
    // Checked before the shop is built, so without a window stack the tap changes nothing and the
    // slot's delivered state is kept.
    if (!frame.stack) return;
    // The shop gets this view as its opener and stores it in a weak pointer member, so that link
    // does not prolong the view's life.
    auto shop = core::view::builder<equipment_shop_view>().build(std::static_pointer_cast<equipment_view>(shared_from_this()));
    shop->set_selected_slot_id(*player, slot_id);
    frame.stack->push_window(shop);
    // Resets only the tapped slot, after the shop has been pushed. The adapter entry exists
    // because build_ui creates it together with the widget found in slots.
    view_state::reset_delivered(*player, {{slot_id, &adapters_[slot_id]}});
}

}  // namespace ui
