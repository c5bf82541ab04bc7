#pragma once
// `ui.widgets.gold_to_cash_widget`: one refill offer row of the vault: the row's icon on the
// vault backlight, "Fill Vault n%" with the small cash icon and "+" the cash in digit groups,
// and a "Buy Cash" price button with the gold price. A press calls
// `handler(wallet_size, cash, gold)`.
//
// An offer of no cash (the vault already full) is shown with its button disabled: there is
// nothing to buy, so it cannot be pressed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "native/widgets/price_button.hpp"

namespace ui::widgets {

struct gold_to_cash_widget {
    struct params {
        double value = 0;        // the percentage shown
        double wallet_size = 0;  // the cash held when the vault was built
        double cash = 0;         // the cash offered
        std::int64_t gold = 0;   // its price
        std::string ico_id;
        std::function<void(double wallet_size, double cash, std::int64_t gold)> handler;
    };

    struct row {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;  // "Fill Vault n%"
        std::shared_ptr<engine::text_label> cash;   // "+n"
        std::shared_ptr<velmora2::native::price_button> button;
        engine::scoped_connection click;
    };

    static std::shared_ptr<row> create(params p);
};

}  // namespace ui::widgets
