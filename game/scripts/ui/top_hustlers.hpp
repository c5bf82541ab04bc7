#pragma once
// `ui.top_hustlers`: the leaderboards, "Top Hustlers", a screen shown over everything. Two
// categories: All Time pages through the boards the server sends (each with its own title), one
// at a time, with arrows and one page dot per board in a bar at the bottom; Friends ranks the
// user's Facebook friends who play. Both draw alike: the first three players stand on a podium
// (2nd, 1st, 3rd from left to right; the place is the row's position among the first three, not
// its rank), the user's own podium place shines with turning rays, the players from the fourth
// place on follow as leaderboard rows (ui/widgets/leaderboard_row.hpp, showing the server's
// rank) with a white line between the 10th and the 11th row, and the Facebook row
// (ui/widgets/facebook_row.hpp) closes the list. Podium scores are plain numbers, row scores
// digit groups. The list scrolls so that the user's own row sits in the middle, as far as it
// can scroll (not for a podium place). A tap on another player's podium avatar or row opens
// the private chat with that player (the navigator's `open_chat`); the leaderboards stay
// under it.
//
// Opening (`show`): every opening builds a new screen, which loads the boards (once: again
// only while none is stored) and the friends ranking (at every switch to Friends while the
// user is logged in to Facebook) afresh. The header and the category bar slide down from above
// the screen while the bottom bar slides up ("top_animation", "bottom_animation": 0.3 s, eased
// by the cubic-bezier curve (0.775, 0.645, 0.610, 1.25), which overshoots before it settles);
// when the slide has ended (two updates after its last step) the boards are loaded or the
// stored one drawn. Switching to Friends slides the bottom bar out and then loads the ranking,
// or draws the connect form when the user is not logged in; switching back slides it in and
// draws the stored board again, on the same board. A switch during a slide replaces the slide,
// whose end then never comes. Between a switch and the draw the list holds a busy item.
//
// Replies: a reply that comes after the screen has closed is dropped; one that comes while the
// other category is shown is stored but not drawn (the boards are drawn at the next switch to
// All Time). An empty list of boards draws nothing: the busy item and the title "loading..."
// stay, no dots exist, the arrows do nothing, and the next switch to All Time asks again. A
// failed Facebook friends list leaves the busy item in Friends; the next switch tries again.
//
// The shining place: its rays turn once in 10 s for as long as they show
// ("rays_rotation_animation", from 0 to -2 pi, again from 0 at every turn) and flash once
// ("rays_flash_animation", alpha 127 up to 255 and back, 0.3 s each way). A board without
// rows shows the user alone on the podium, as 1st with the user's respect points, shining.
//
// Back and the close button close the screen. Each opening through `show` is recorded
// (`record_opened`, ui/titled_view.hpp).

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/navigator.hpp"
#include "game/scripts/ui/widgets/category_bar.hpp"
#include "game/scripts/ui/widgets/facebook_row.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "native/network/leaderboards.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

class top_hustlers : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.top_hustlers";

    static constexpr int CATEGORY_ALL_TIME = 1;
    static constexpr int CATEGORY_FRIENDS = 2;

    static constexpr std::string_view active_button_texture = widgets::category_active_texture;
    static constexpr std::string_view inactive_button_texture = widgets::category_inactive_texture;
    static constexpr std::string_view close_sound = "ui/UI_Back.wav";
    static constexpr double slide_time = 0.3;
    static constexpr double rays_turn_time = 10;
    static constexpr double rays_flash_time = 0.3;
    static constexpr double rays_alpha = 127;
    static constexpr double rays_flash_alpha = 255;

    // Builds the screen with the navigator its taps open the chats through, shows it and
    // answers it.
    static std::shared_ptr<top_hustlers> show(std::shared_ptr<navigator> nav);

    engine::widget_ptr build_ui(std::shared_ptr<navigator> nav);
    void back() override;
    void update(double dt) override;

    // --- the screen's steps ---
    void set_active_category(int category);
    // All Time: the current board again; Friends: the stored ranking again (nothing is loaded).
    // The Facebook row's login function.
    void refresh();
    // The next (previous) board, after the last the first (before the first the last); nothing
    // while no board is stored.
    void next_tab();
    void prev_tab();
    // Draws board `index` (from 1) of `leaderboards`.
    void set_leaderboard(std::size_t index);
    void set_friends();
    void set_winners(const std::vector<velmora2::leaderboard_entry>& rows);
    void set_loading();
    void clear_layout();
    void reload_leaderboard();
    void reload_friends();
    void reload_friends_with_ids(std::vector<std::string> ids);

    // Appends a passive page dot; makes dot `index` (from 1) the active one and every other
    // passive (nothing for an index past the dots).
    void add_indicator();
    void set_active_indicator(std::size_t index);

    // --- state ---
    std::vector<velmora2::leaderboard> leaderboards;  // in the server's order; empty until a reply
    std::size_t current_tab = 1;                      // the board All Time shows, from 1
    std::optional<velmora2::friends_ranking> friends;  // the last friends reply
    std::optional<int> active_category;
    animations::factory animations;

    // One podium place.
    struct winner {
        std::shared_ptr<engine::widget> root;  // the column
        std::shared_ptr<velmora2::native::avatar_widget> avatar;
        std::shared_ptr<engine::picture> rays;  // null unless it shines
        std::shared_ptr<engine::text_label> place;
        std::shared_ptr<engine::text_label> score;
        std::vector<std::pair<std::string, animations::record_ptr>> tweens;  // bound when drawn
    };
    winner build_winner_widget(const velmora2::ProfilePtr& profile, int place, std::int64_t score, bool shine);

    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::widget> top;  // the header over the category bar: what slides down
        std::shared_ptr<engine::picture> header;
        std::shared_ptr<engine::image_button> close;
        std::shared_ptr<engine::picture> category_bar;
        // By category (no category 0): the index is the button's tag, as the category bar's are.
        std::array<std::shared_ptr<engine::text_button>, CATEGORY_FRIENDS + 1> buttons;
        std::shared_ptr<engine::widget> top_wrapper;                  // the podium area
        std::shared_ptr<engine::widget> winners_layout;               // the podium row
        std::vector<winner> winners;                                  // as shown, left to right
        std::shared_ptr<engine::scroll_area> leaderboard;             // the list
        std::shared_ptr<engine::vertical_layout> leaderboard_layout;
        std::shared_ptr<engine::picture> bottom_navigation;
        std::shared_ptr<engine::image_button> prev, next;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::widget> indicators;
        std::vector<std::shared_ptr<engine::picture>> dots;
        engine::widget_ptr own_row;  // the user's row in the list now, or null
        std::optional<widgets::facebook_row> facebook;
    } ui;

    // Heights of the parts, fixed when the screen is built.
    double top_height() const { return top_height_; }
    double bottom_height() const { return bottom_height_; }

private:
    void append(engine::widget_ptr item);
    // Rows 4 on with the line before the 11th, the user's row remembered.
    void add_rows(const std::vector<velmora2::leaderboard_entry>& rows);
    void add_facebook_row();
    void place_list(double top, double bottom);
    void centre_own_row();
    void open_chat(const std::string& profile_id);
    void slide_ended(int category);

    std::shared_ptr<navigator> nav_;
    double top_height_ = 0;
    double bottom_height_ = 0;
};

// The module "ui/top_hustlers": its step makes the side menu's Leaderboards entry open the
// leaderboards through the game start's navigator.
extern const util::module_definition top_hustlers_module;

}  // namespace ui
