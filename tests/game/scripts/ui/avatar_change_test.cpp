// The avatar change: explainer -> gallery -> crop -> upload -> confirmation, over the device's
// headless gallery and the native avatar picker. Every path of the flow with the gallery's
// results and the server's id on time, late and missing; the callback runs once, with the last
// id, after every view closed; a real PNG picked from a folder reaches the simulated game
// server and the player holds its new avatar id after the server's answer.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/digest.hpp"
#include "engine/core/file_store.hpp"
#include "engine/device/image_picker.hpp"
#include "game/scripts/ui/avatar_updated.hpp"
#include "game/scripts/ui/choose_avatar.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/confirm_avatar.hpp"
#include "game/scripts/ui/image_customization_view.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/images.hpp"
#include "tests/support/session.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::choose_avatar;
using ui::confirm_avatar;
using ui::image_customization_view;

// Each test gets its own fixture object, so the gallery folder, the scripted server's answers and
// the heard ids start fresh. A test follows one pattern: arm the gallery's choice and the server's
// answer, tap a button, then call run_network to let the answer in. Between the tap and
// run_network the flow is in its waiting state, which is where many of the checks sit.
class avatar_change_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        ui::load_text_styles();
        ui::load_config();
        // The folder is set before the pictures are written into it, so the tests count on the
        // picker finding files by name when a choice is made.
        engine::image_picker().set_folder(gallery.path());
        put("a.png", velmora_test::tiny_png(300, 400));
        put("b.jpg", velmora_test::jpeg_start(1600, 1200));
        // Only 4 x 4 pixels but heavy in bytes: the tests expect image_too_large for it, so it is
        // the file's byte count that fails, not its picture size.
        put("big.png", velmora_test::tiny_png(4, 4, engine::image_max_bytes));
        // The name says PNG while the bytes are plain text. The picker must judge the content, and
        // the tests expect image_refused.
        put("fake.png", "not a picture at all");
        log_in();
    }
    void put(const std::string& name, const std::string& bytes) {
        // Binary mode keeps newline bytes inside a picture from being translated. The stream is a
        // temporary, closed at the end of the statement, so the whole file is on disk when put
        // returns.
        std::ofstream(gallery.path() / name, std::ios::binary) << bytes;
    }
    // The gallery's next choice: a picture's name, or none (closed without a photo).
    static void gallery_picks(std::optional<std::string> name) {
        // Call this before the tap that opens the gallery: the choice is armed here and used up
        // within that tap, with no network run in between.
        if (name) {
            // A failed ASSERT in a helper leaves only the helper. The calling test records the
            // failure and carries on, so later failures in it may just follow from this one.
            ASSERT_TRUE(engine::image_picker().choose(*name));
        } else {
            engine::image_picker().choose_nothing();
        }
    }
    // Opens the flow as the store does; `ids` gets what the callback hears.
    std::shared_ptr<choose_avatar> start() {
        // The lambda keeps a pointer to the fixture, so the flow must not call back after the test
        // has ended. Appending rather than overwriting lets a test see a second call.
        return choose_avatar::show([this](const std::string& id) {
            EXPECT_FALSE(has_modal_views()) << "no view of the flow is open when the callback runs";
            ids.push_back(id);
        });
    }
    // Finds the first open modal view of the wanted type by dynamic cast, or gives null when none
    // is open. The returned pointer shares ownership, so a test can still read a view's result and
    // fields after the view has closed.
    template <class T>
    static std::shared_ptr<T> open_view() {
        for (const auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        return nullptr;
    }
    static std::shared_ptr<image_customization_view> crop() { return open_view<image_customization_view>(); }
    static std::shared_ptr<confirm_avatar> confirmation() { return open_view<confirm_avatar>(); }
    // From the explainer to the crop view with `name` picked.
    std::shared_ptr<image_customization_view> to_crop(const std::string& name) {
        auto explainer = start();
        gallery_picks(name);
        // EXPECT is used because GoogleTest's ASSERT macros need a function returning void. A pick
        // that opens no crop view comes back as null, which callers check before using it.
        EXPECT_TRUE(tap(*explainer->ui.choose));
        return crop();
    }
    // The server's next answer to an upload: the player and `id`; none: silence.
    void server_answers(std::optional<std::string> id) {
        const std::string path(proto::upload_avatar_path);
        // Silence is no answer at all, unlike an error answer: the upload stays pending and blocks
        // the requests behind it until the queue is reset.
        if (!id) return server->silence(path);
        auto player = player_node("p1", "Rook", 1, 0, 500, 10);
        // The id goes into the answer twice, inside the player's node and as a leaf beside it. The
        // tests then check both places where it should arrive: the player's getAvatarId and the
        // view's generated_id.
        player.children.push_back(velmora2::xml_node::leaf(std::string(proto::avatar_id), *id));
        server->reply(path, {player, velmora2::xml_node::leaf(std::string(proto::avatar_id), *id)});
    }
    // Collects the image text of the upload requests in the order they were sent, leaving out
    // other traffic such as the login. The text is base64, so callers decode it before comparing
    // it with the picture's bytes.
    std::vector<std::string> uploads() const {
        std::vector<std::string> out;
        for (const auto& r : server->requests())
            if (r.wire.path == proto::upload_avatar_path) out.push_back(r.body.child(proto::avatar_image)->text_form());
        return out;
    }

    velmora_test::temp_dir gallery;
    // Comparing this with a one-element list checks two things at once: the id handed on and that
    // the callback ran a single time.
    std::vector<std::string> ids;
};

TEST_F(avatar_change_test, close_or_back_on_the_explainer_opens_no_gallery_and_calls_nothing) {
    for (bool with_back : {false, true}) {
        auto explainer = start();
        EXPECT_EQ(explainer->ui.frame.title->text(), text("KEY_AVATAR_CHOOSE_TITLE"));
        EXPECT_EQ(explainer->ui.explanation->text(), text("KEY_AVATAR_CHOOSE_EXPLANATION"));
        // A usable photo is armed on purpose. If either way out did open the gallery, the flow
        // would move on to a crop view and the checks below would fail.
        gallery_picks("a.png");
        if (with_back) engine::views().back();
        else ASSERT_TRUE(tap(*explainer->ui.frame.close_button));
        EXPECT_FALSE(has_modal_views());
        EXPECT_EQ(explainer->result(), choose_avatar::RESULT_CANCEL);
    }
    // Checked after the loop because the picker keeps a record of its openings, so one look covers
    // both ways out.
    EXPECT_TRUE(engine::image_picker().openings().empty());
    EXPECT_TRUE(ids.empty());
}

TEST_F(avatar_change_test, a_first_pick_without_a_usable_photo_ends_the_flow_with_nothing_open) {
    struct row {
        std::optional<std::string> picked;
        int result;
    };
    // An empty pick stands for a gallery closed without a photo. The three rows give three
    // different picker results, yet the flow must end in the same way for each.
    for (const auto& r : {row{std::nullopt, engine::image_cancelled}, row{"big.png", engine::image_too_large},
                          row{"fake.png", engine::image_refused}}) {
        auto explainer = start();
        gallery_picks(r.picked);
        ASSERT_TRUE(tap(*explainer->ui.choose));
        // The record grows with each row, so the last entry is the opening this row caused.
        EXPECT_EQ(engine::image_picker().openings().back().result, r.result);
        EXPECT_FALSE(has_modal_views()) << r.picked.value_or("closed");
    }
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(avatar_change_test, the_store_flow_shows_the_confirmation_first_at_done_already_uploading_and_hands_on_the_id) {
    auto crop_view = to_crop("a.png");
    ASSERT_NE(crop_view, nullptr);
    EXPECT_EQ(modal_views().size(), 1u) << "only the crop view: the confirmation waits for Done";
    EXPECT_EQ(crop_view->picture->image()->name(), "a.png");

    // The answer is only queued here. It is delivered by run_network further down, which leaves a
    // gap after Done for checking the uploading state.
    server_answers("avatar-7");
    ASSERT_TRUE(tap(*crop_view->ui.done));
    auto c = confirmation();
    ASSERT_NE(c, nullptr) << "shown at Done";
    EXPECT_EQ(crop(), nullptr);
    EXPECT_TRUE(c->uploading);
    EXPECT_FALSE(c->ui.spinner->hidden());
    EXPECT_EQ(c->ui.message->text(), text("KEY_AVATAR_CONFIRM_WAITING_TEXT"));
    EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarId(), "") << "nothing changes before the server's answer";

    // Yes and Choose Another do nothing while uploading.
    ASSERT_TRUE(tap(*c->ui.yes));
    // A true result from tap says only that the button took the tap. That nothing came of it is
    // shown by the next two checks: the same confirmation is open, and the one gallery opening is
    // still the explainer's.
    ASSERT_TRUE(tap(*c->ui.choose_another));
    EXPECT_EQ(confirmation(), c);
    EXPECT_EQ(engine::image_picker().openings().size(), 1u);

    run_network();
    EXPECT_FALSE(c->uploading);
    EXPECT_TRUE(c->ui.spinner->hidden());
    EXPECT_EQ(c->ui.message->text(), text("KEY_AVATAR_CONFIRM_TEXT"));
    EXPECT_EQ(c->generated_id, "avatar-7");
    ASSERT_NE(c->ui.avatar->image(), nullptr);
    // The 300 x 400 photo was neither moved nor zoomed, so the crop is the largest square, 300 x
    // 300, starting at the photo's origin.
    EXPECT_EQ(c->ui.avatar->image()->crop(), (velmora2::pixel_rect{0, 0, 300, 300})) << "the cropped photo shows";
    EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarId(), "avatar-7");
    EXPECT_EQ(c->picker_connections(), 0u) << "its id came: the handler is let go";
    EXPECT_EQ(uploads().size(), 1u);
    // The bytes sent are the picked file unchanged. The crop is not cut into the picture before
    // the upload.
    EXPECT_EQ(engine::base64_decode(uploads()[0]), velmora_test::tiny_png(300, 400));
    // An id that has arrived is not yet handed on: the callback waits for Yes.
    EXPECT_TRUE(ids.empty());

    ASSERT_TRUE(tap(*c->ui.yes));
    EXPECT_EQ(ids, (std::vector<std::string>{"avatar-7"}));
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(c->picker_connections(), 0u) << "the picker's signal let go on close";
}

TEST_F(avatar_change_test, every_way_out_leaves_no_callback_and_no_view_open) {
    enum class way { crop_back, close_uploading, back_uploading, id_never_comes, upload_refused, close_ready };
    for (way w : {way::crop_back, way::close_uploading, way::back_uploading, way::id_never_comes, way::upload_refused,
                  way::close_ready}) {
        // The trace shows the position in the enum, so a failure marked 3 belongs to
        // id_never_comes. Reordering the enum changes these numbers.
        SCOPED_TRACE(static_cast<int>(w));
        velmora2::native::network::reset_queue();  // an upload left unanswered holds the queue
        auto crop_view = to_crop("b.jpg");
        ASSERT_NE(crop_view, nullptr);
        if (w == way::crop_back) {
            engine::views().back();
            EXPECT_FALSE(has_modal_views()) << "no confirmation view, no callback";
            // Back on the crop view comes before Done, so there is no upload and no confirmation,
            // and the rest of the loop body would have nothing to look at.
            continue;
        }
        // Three kinds of answer: upload_refused gets an error, close_ready gets a real id, and the
        // remaining ways get silence.
        if (w == way::upload_refused) server->error(std::string(proto::upload_avatar_path), proto::error_image_refused, "no");
        else server_answers(w == way::close_ready ? std::optional<std::string>("avatar-1") : std::nullopt);
        ASSERT_TRUE(tap(*crop_view->ui.done));
        auto c = confirmation();
        ASSERT_NE(c, nullptr);
        // One connection means the confirmation is listening for the picker's id. It has to be
        // gone after closing, or a later id would reach a closed view.
        EXPECT_EQ(c->picker_connections(), 1u);
        run_network();
        if (w == way::close_ready) {
            EXPECT_FALSE(c->uploading);
        } else {
            EXPECT_TRUE(c->uploading) << "no id: the view keeps waiting, with no time-out";
            // Two steps of 60 seconds each, so two minutes pass without the view giving up.
            tick(60.0, 2);
            EXPECT_TRUE(c->uploading);
        }
        if (w == way::back_uploading) engine::views().back();
        else ASSERT_TRUE(tap(*c->ui.frame.close_button));
        EXPECT_FALSE(has_modal_views());
        EXPECT_EQ(c->result(), confirm_avatar::RESULT_CANCEL);
        EXPECT_EQ(c->picker_connections(), 0u);
    }
    // This covers close_ready too: its upload succeeded and an id was there, but closing instead
    // of tapping Yes hands nothing on.
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(callbacks->calls.empty()) << "a refused upload is the picker's to log, not a critical error";
}

TEST_F(avatar_change_test, a_late_id_after_the_view_closed_changes_nothing_in_the_game) {
    auto crop_view = to_crop("a.png");
    // The first attempt fails at the connection, so no id arrives, but the request can still be
    // sent again. That is how the test gets an answer after the view is gone.
    server->connection_failure(std::string(proto::upload_avatar_path));
    ASSERT_TRUE(tap(*crop_view->ui.done));
    run_network();
    auto c = confirmation();
    ASSERT_TRUE(c->uploading);
    ASSERT_TRUE(tap(*c->ui.frame.close_button));
    EXPECT_EQ(c->picker_connections(), 0u);
    // The upload goes again and is answered after the view has closed.
    server_answers("avatar-late");
    // The view is closed and disconnected by now. The player still takes the new id, so that
    // update does not depend on the confirmation being open.
    velmora2::native::network::repeat_last_request();
    run_network();
    EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarId(), "avatar-late") << "the server took it all the same";
    EXPECT_FALSE(c->generated_id.has_value()) << "the closed view heard nothing";
    EXPECT_FALSE(has_modal_views());
    EXPECT_TRUE(ids.empty());
}

TEST_F(avatar_change_test, choose_another_in_the_crop_view_refills_it_and_done_uploads_the_new_photo) {
    auto crop_view = to_crop("a.png");
    // Half the selection's size is added to sel_center, which treats it as the corner the size is
    // measured from. The sum is the middle of the selection, where the gesture is aimed.
    const auto c0 = crop_view->sel_center + crop_view->sel_size * 0.5;
    engine::views().pinch(c0, 0.2, 0.3);
    const double zoomed = crop_view->picture->getZoomValue();
    // The zoom has to differ from 1.0 here. Otherwise neither the check that a failed pick keeps
    // it nor the check that a new photo resets it would prove anything.
    ASSERT_GT(zoomed, 1.0);
    // Closed without a photo, then too large: the crop view stays as it was.
    for (std::optional<std::string> none : {std::optional<std::string>(), std::optional<std::string>("big.png")}) {
        gallery_picks(none);
        ASSERT_TRUE(tap(*crop_view->ui.choose_another));
        EXPECT_EQ(crop(), crop_view);
        EXPECT_EQ(crop_view->picture->image()->name(), "a.png");
        // Exact comparison is right, since a failed pick must leave the value untouched rather
        // than compute it again.
        EXPECT_EQ(crop_view->picture->getZoomValue(), zoomed);
    }
    gallery_picks("b.jpg");
    ASSERT_TRUE(tap(*crop_view->ui.choose_another));
    EXPECT_EQ(crop(), crop_view) << "the same crop view";
    EXPECT_EQ(crop_view->picture->image()->name(), "b.jpg");
    // A new photo drops the old gesture: the zoom returns to 1.0 and the picture to the
    // selection's own position.
    EXPECT_EQ(crop_view->picture->getZoomValue(), 1.0);
    EXPECT_EQ(crop_view->picture->getRemappedPosition(), crop_view->sel_center);
    server_answers("avatar-2");
    ASSERT_TRUE(tap(*crop_view->ui.done));
    run_network();
    ASSERT_EQ(uploads().size(), 1u) << "one upload: the photo shown";
    EXPECT_EQ(engine::base64_decode(uploads()[0]), velmora_test::jpeg_start(1600, 1200));
    ASSERT_TRUE(tap(*confirmation()->ui.yes));
    EXPECT_EQ(ids, (std::vector<std::string>{"avatar-2"}));
}

TEST_F(avatar_change_test, from_the_confirmation_a_too_large_pick_keeps_the_last_id_and_another_upload_replaces_it) {
    auto crop_view = to_crop("a.png");
    server_answers("avatar-1");
    ASSERT_TRUE(tap(*crop_view->ui.done));
    run_network();
    auto c = confirmation();
    ASSERT_EQ(c->generated_id, "avatar-1");

    // Too large: only the message changes; Yes would confirm the earlier upload.
    gallery_picks("big.png");
    // Between the two uploads the view holds a finished id, so Choose Another works here, while it
    // did nothing during an upload.
    ASSERT_TRUE(tap(*c->ui.choose_another));
    EXPECT_EQ(c->ui.message->text(), text("KEY_AVATAR_OVERSIZED"));
    EXPECT_EQ(c->generated_id, "avatar-1");
    EXPECT_EQ(c->ui.avatar->image()->name(), "a.png");
    EXPECT_EQ(crop(), nullptr);

    // Another photo: a new crop view whose Done uploads into this same view.
    gallery_picks("b.jpg");
    ASSERT_TRUE(tap(*c->ui.choose_another));
    auto second = crop();
    ASSERT_NE(second, nullptr);
    server_answers("avatar-2");
    ASSERT_TRUE(tap(*second->ui.done));
    // The same object as before the second pick: the confirmation is reused, so its callback and
    // its earlier id carry over.
    EXPECT_EQ(confirmation(), c);
    EXPECT_TRUE(c->uploading);
    EXPECT_EQ(c->generated_id, "avatar-1") << "the earlier id stays until the new one replaces it";
    // The first id had released the handler, so the second upload needs a new connection. Exactly
    // one shows that connections do not pile up from upload to upload.
    EXPECT_EQ(c->picker_connections(), 1u);
    run_network();
    EXPECT_EQ(c->generated_id, "avatar-2");
    EXPECT_EQ(c->ui.avatar->image()->name(), "b.jpg");
    ASSERT_TRUE(tap(*c->ui.yes));
    EXPECT_EQ(ids, (std::vector<std::string>{"avatar-2"})) << "once, with the last id";
    EXPECT_EQ(c->picker_connections(), 0u);
}

TEST_F(avatar_change_test, a_confirmation_opened_at_once_starts_with_choose_another_and_yes_without_an_id_calls_nothing) {
    int calls = 0;
    // Opened directly, without explainer, photo or upload, so the view starts out with no id to
    // hand on.
    auto c = confirm_avatar::show([&](const std::string&) { ++calls; });
    EXPECT_EQ(confirmation(), c);
    EXPECT_FALSE(c->uploading);
    EXPECT_TRUE(c->ui.spinner->hidden());
    EXPECT_EQ(c->ui.message->text(), text("KEY_AVATAR_CONFIRM_WAITING_TEXT"));
    ASSERT_TRUE(tap(*c->ui.yes));
    EXPECT_FALSE(has_modal_views());
    // The view's result and the callback are separate: Yes closes with RESULT_CONFIRM even here,
    // but the callback needs an id and is skipped.
    EXPECT_EQ(c->result(), confirm_avatar::RESULT_CONFIRM);
    EXPECT_EQ(calls, 0);
}

TEST_F(avatar_change_test, the_updated_notice_shows_the_players_own_avatar_and_closes) {
    auto v = ui::avatar_updated::show();
    EXPECT_EQ(v->ui.frame.title->text(), text("KEY_AVATAR_HAS_BEEN_UPDATED"));
    EXPECT_EQ(v->ui.label->text(), text("KEY_YOUR_NEW_AVATAR"));
    // This is the id of the logged-in player, the same one the scripted upload answers use.
    EXPECT_EQ(v->ui.avatar->profile_id(), "p1");
    engine::views().back();
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(v->result(), ui::avatar_updated::RESULT_CANCEL);
}

// The whole road with the simulated game server: a real PNG from a folder, cropped, stored by
// the server under the world's folder, its id in the player after the answer.
TEST_F(avatar_change_test, a_real_png_picked_from_a_folder_becomes_the_players_new_avatar_id) {
    velmora_test::temp_dir world;
    // The temporary stream closes at the end of the line, so the world file is complete before the
    // simulated server is built on that folder.
    std::ofstream(world.path() / "world.json") << "{}";
    auto sim = std::make_shared<velmora2::native::simulated_server>(world.path());
    velmora2::native::network::set_server(sim);
    // SetUp logged in against the scripted server. After the swap the session is reset and logged
    // in again, so that the player comes from the simulated one; only then is the earlier avatar
    // id read for comparison.
    velmora2::native::network::reset_session();
    velmora2::native::network::login({}, [] {});
    run_network();
    const std::string before = velmora2::Player_GetInstance()->getAvatarId();

    velmora_test::temp_dir photos;
    const std::string png = velmora_test::tiny_png(600, 800);
    std::ofstream(photos.path() / "me.png", std::ios::binary) << png;
    engine::image_picker().set_folder(photos.path());
    auto crop_view = to_crop("me.png");
    ASSERT_NE(crop_view, nullptr);
    const auto c0 = crop_view->sel_center + crop_view->sel_size * 0.5;
    // A 600 x 800 photo leaves 800 - 600 = 200 spare pixels in height for a full-width square.
    // Dragging by -0.05 in y uses some of them, which is why the stored crop_y must be above 0.
    engine::views().drag(c0, c0 + engine::vec2{0, -0.05});
    ASSERT_TRUE(tap(*crop_view->ui.done));
    EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarId(), before);
    run_network();
    const std::string after = velmora2::Player_GetInstance()->getAvatarId();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, "avatar-1");
    // The server keeps the whole picked file, byte for byte, under the number that also ends the
    // id: avatar-1 and 1.png. The crop is stored beside it as numbers.
    EXPECT_EQ(engine::files().read("/server/avatars/1.png"), png);
    const auto& stored = sim->world().accounts.front().second.avatars.back();
    EXPECT_EQ(stored.crop_width, stored.crop_height) << "a square";
    EXPECT_GT(stored.crop_y, 0) << "moved down the photo";
    ASSERT_TRUE(tap(*confirmation()->ui.yes));
    EXPECT_EQ(ids, (std::vector<std::string>{after}));
}

}  // namespace
