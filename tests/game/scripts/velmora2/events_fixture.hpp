#pragma once
// A fresh game per case for the event queues: the headless engine, no game records left from
// an earlier case, the start-up helpers run and the server clock at a known time. The records go
// before the engine services, so the queues leave the frame loop they were attached to.

#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "native/core/server_time.hpp"
#include "tests/support/headless.hpp"

namespace velmora_test {

class events_fixture : public headless {
public:
    static constexpr double start_time = 1000;
    static constexpr double frame_dt = 1.0 / 64;  // binary-exact

protected:
    void SetUp() override {
        headless::SetUp();
        velmora2::reset_process_records();
        util::bootstrap();
        velmora2::native::clock().set(start_time);
    }
    void TearDown() override {
        velmora2::reset_process_records();
        headless::TearDown();
    }

    // A modal view shown through the game's view controller; close it with `close_modal`.
    ui::core::view_ptr open_modal() {
        auto v = ui::core::view::builder<plain_view>().build();
        ui::core::view_controller().show_modal_view(v);
        return v;
    }
    void close_modal(const ui::core::view_ptr& v) { ui::core::view_controller().close_modal_view(v); }

private:
    class plain_view : public ui::core::view {
    public:
        static constexpr ui::core::view_type kind_name = "test.plain_view";
        engine::widget_ptr build_ui() {
            auto root = std::make_shared<engine::widget>();
            root->set_size(1, 1);
            return root;
        }
    };
};

}  // namespace velmora_test
