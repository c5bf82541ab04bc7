#pragma once
// The busy world of the leave tests, as the player object holds it after the server's answer:
// two items in delivery (the second arrives last), a crew member on the way, heat 100 s from
// cooling down and three runners (one selling until `now` + 300, one buying until `now` + 120,
// one free).

#include "native/core/player.hpp"

namespace velmora_test {

inline void fill_busy_world(velmora2::player_state& st, double now) {
    st.item_deliveries = {{1, now + 3'600}, {3, now + 10'800}};
    st.pending_skills = {velmora2::pending_skill_record{.id = 1, .skill_id = 2, .level_id = 1, .start_time = now, .end_time = now + 900}};
    st.police_exposure = {50, 100, 0.5, now};  // 100 s to cool down
    st.couriers = {{.id = 1, .state = velmora2::CourierStateSelling, .end_time = now + 300, .commodity_id = 2, .items_amount = 0, .money = 800},
                   {.id = 2, .state = velmora2::CourierStatePurchasing, .end_time = now + 120, .commodity_id = 1, .items_amount = 12, .money = 0},
                   {.id = 3, .state = velmora2::CourierStateNotOccupied, .end_time = 0, .commodity_id = 0, .items_amount = 0, .money = 0}};
}

}  // namespace velmora_test
