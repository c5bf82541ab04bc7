#pragma once
// `ui.store_view`: the store window, pushed on the window stack by its opener. `create` builds
// one in a mode (the gold packs by default) and keeps a restore routine, which the window calls
// once when it is popped. `show_store` does nothing: the status panel asks the top window for
// it (`store_opener`), so that a tap on the gold while the store is on top pushes no second one.
//
// This form shows the title, the mode and the rows of that mode (ui/widgets/store_inapp_item.hpp):
// the gold packs of the in-app purchases database, or the premium features with the player's
// gift certificates; the rows count down and shake on the window's frames, and their taps buy
// nothing yet (the purchases come with the store window's own screen). A store dropped by the
// full reset (the player object already gone) restores nothing, so no screen reopens over a
// game that is ending.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/widgets/store_inapp_item.hpp"

namespace ui {

// A window that is itself the store, or leads to it without pushing another.
class store_opener {
public:
    virtual ~store_opener() = default;
    virtual void show_store() = 0;
};

class store_view : public core::window, public store_opener {
public:
    static constexpr core::view_type kind_name = "ui.store_view";

    enum class mode_type { gold_packs, premium_items };

    static std::shared_ptr<store_view> create(std::function<void()> restore_callback = nullptr,
                                              std::optional<mode_type> mode = std::nullopt);

    engine::widget_ptr build_ui(std::function<void()> restore_callback, mode_type mode);

    std::string title() const override;
    void show_store() override {}
    void on_destroy() override;
    void update(double dt) override;

    mode_type mode = mode_type::gold_packs;
    // The rows of the mode shown, in display order.
    std::vector<std::shared_ptr<store_item_controller>> products;

private:
    std::function<void()> restore_callback_;
};

}  // namespace ui
