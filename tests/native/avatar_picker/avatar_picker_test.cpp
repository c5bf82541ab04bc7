// The avatar picker: the gallery hands it a photo; the crop turns the crop view's display-pixel
// area and scale into the photo's pixels; an upload sends the photo and its crop and the id of
// the server's answer is notified once, after the player took the answer in; refusals and a
// picker that went notify nothing.

#include "native/avatar_picker/avatar_picker.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/digest.hpp"
#include "engine/core/log.hpp"
#include "native/server/protocol.hpp"
#include "tests/support/images.hpp"
#include "tests/support/session.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using velmora2::pixel_rect;

class avatar_picker_test : public velmora_test::session {
protected:
    // The image picker is reached through a global accessor, so it has to be pointed at this
    // test's folder before picked() chooses a file by its bare name.
    void SetUp() override {
        session::SetUp();
        engine::image_picker().set_folder(gallery.path());
    }
    // A picker holding the picked file `name` of that content.
    std::shared_ptr<velmora2::avatar_picker> picked(const std::string& name, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the image picker reads it. Binary mode keeps newline bytes as they are, which the
        // upload test needs for its byte-for-byte comparison.
        std::ofstream(gallery.path() / name, std::ios::binary) << bytes;
        auto picker = velmora2::AvatarPicker();
        EXPECT_TRUE(engine::image_picker().choose(name));
        EXPECT_EQ(engine::image_picker().show(*picker), engine::image_picked);
        return picker;
    }
    // The id stands twice in the answer: inside the player node and beside it as a node of its
    // own. The upload test's listener relies on the first, since it expects the player to report
    // the id already when the notification comes.
    std::vector<velmora2::xml_node> answer_with(const std::string& id) {
        auto player = player_node("p1", "Rook", 1, 0, 500, 10);
        player.children.push_back(velmora2::xml_node::leaf(std::string(proto::avatar_id), id));
        return {player, velmora2::xml_node::leaf(std::string(proto::avatar_id), id)};
    }

    velmora_test::temp_dir gallery;
};

TEST_F(avatar_picker_test, the_crop_is_the_area_over_the_scale_in_whole_pixels_cut_to_the_photo) {
    struct row {
        const char* name;
        double scale;
        engine::rect area;
        std::optional<pixel_rect> kept;
    };
    // Corner and size are divided by the scale, rounded and cut to the 800 by 600 photo. Second
    // row: 100/0.5 = 200, 50/0.5 = 100, 256/0.5 = 512; the bottom would be 612, so the height is
    // cut to 500. Third row: 10/1.5 = 6.67 gives 7 and 256/1.5 = 170.67 gives 171. A negative
    // corner loses the part before the photo: -50 + 256 leaves 206. No overlap, or a zero scale
    // that cannot be divided by, gives no crop.
    const row rows[] = {
        {"shown at its pixels", 1.0, {{0, 0}, {256, 256}}, pixel_rect{0, 0, 256, 256}},
        {"shown at half its size, moved in, cut at the bottom", 0.5, {{100, 50}, {256, 256}}, pixel_rect{200, 100, 512, 500}},
        {"zoomed in: corner and sides rounded to whole pixels", 1.5, {{10, 10}, {256, 256}}, pixel_rect{7, 7, 171, 171}},
        {"reaching past the photo: cut", 0.25, {{0, 0}, {256, 256}}, pixel_rect{0, 0, 800, 600}},
        {"a tiny photo inside the square", 1.0, {{-50, -60}, {256, 256}}, pixel_rect{0, 0, 206, 196}},
        {"missing the photo", 1.0, {{900, 0}, {256, 256}}, std::nullopt},
        {"no scale", 0.0, {{0, 0}, {256, 256}}, std::nullopt},
    };
    // A new picker per row, so a crop left by the row before cannot stand in for this row's
    // result.
    for (const auto& r : rows) {
        auto picker = picked("p.png", velmora_test::tiny_png(800, 600));
        picker->update(r.scale, r.area);
        EXPECT_EQ(picker->getImage()->crop(), r.kept) << r.name;
        EXPECT_EQ(picker->getImage()->width(), 800u);
    }
}

TEST_F(avatar_picker_test, an_upload_sends_the_photo_and_its_crop_and_notifies_the_id_once) {
    log_in();
    const std::string png = velmora_test::tiny_png(100, 80);
    auto picker = picked("me.png", png);
    // At scale 0.5 the numbers double: corner 20,10 and size 80 by 80. The bottom would be 90 on a
    // photo 80 high, so the height sent is 70.
    picker->update(0.5, {{10, 5}, {40, 40}});
    std::vector<std::string> ids;
    auto c = velmora2::native::connect_scoped(picker->getFallbackProxy(), [&](const std::string& id) {
        ids.push_back(id);
        EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarId(), id);
    });
    server->reply(std::string(proto::upload_avatar_path), answer_with("avatar-7"));
    picker->upload();
    EXPECT_TRUE(ids.empty()) << "never inside the call";
    run_network();
    EXPECT_EQ(ids, (std::vector<std::string>{"avatar-7"}));
    const auto& sent = server->requests().back();
    EXPECT_EQ(sent.wire.path, proto::upload_avatar_path);
    const auto* image = sent.body.child(proto::avatar_image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, std::optional<std::string>("png"));
    EXPECT_EQ(engine::base64_decode(image->text_form()), png) << "the file as picked, never decoded";
    EXPECT_EQ(velmora_test::body_line(*sent.body.child(proto::avatar_crop)), "crop(x=20,y=10,width=80,height=70)");
    EXPECT_EQ(picker->upload_count(), 1);
}

TEST_F(avatar_picker_test, refusals_answers_without_an_id_and_a_picker_gone_notify_nothing) {
    log_in();
    int notified = 0;
    auto picker = picked("me.jpg", velmora_test::jpeg_start(64, 64));
    auto c = velmora2::native::connect_scoped(picker->getFallbackProxy(), [&](const std::string&) { ++notified; });
    server->error(std::string(proto::upload_avatar_path), proto::error_image_refused, "no");
    picker->upload();
    run_network();
    // An accepted upload whose answer is empty counts as a failure as well: it logs the second of
    // the two errors expected below.
    server->reply(std::string(proto::upload_avatar_path), {});
    picker->upload();
    run_network();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 2u);
    EXPECT_TRUE(callbacks->calls.empty()) << "handled here, no critical error";

    auto gone = picked("me.jpg", velmora_test::jpeg_start(64, 64));
    server->reply(std::string(proto::upload_avatar_path), answer_with("avatar-9"));
    gone->upload();
    // Drops the test's reference while the answer is still outstanding, so the player has to take
    // the new id in without the picker's help.
    gone.reset();
    run_network();
    EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarId(), "avatar-9") << "the server stored it all the same";

    // Built directly and given no photo: upload and update must both cope with the null image, and
    // the refused upload is not counted.
    velmora2::avatar_picker empty;
    empty.upload();
    empty.update(1, {{0, 0}, {1, 1}});
    EXPECT_EQ(empty.getImage(), nullptr);
    EXPECT_EQ(empty.upload_count(), 0);
}

}  // namespace
