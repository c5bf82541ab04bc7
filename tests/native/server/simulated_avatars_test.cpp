// The simulated game server's avatar uploads: a photo checked by its header is stored under the
// world's folder and answered with its id, which the player holds from that answer on; every
// photo the server must not take is refused with nothing stored; an account keeps its last few.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/digest.hpp"
#include "engine/core/file_store.hpp"
#include "native/network/avatar_upload.hpp"
#include "native/server/protocol.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"
#include "tests/support/images.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

// Builds the request by hand instead of through upload_avatar_request, so a test can send a type
// or a crop that does not fit the bytes. The image must stay the first child and the crop the
// last, because the refusal cases change them by position.
velmora2::online_request upload(const std::string& bytes, std::string type, std::int64_t x, std::int64_t y, std::int64_t w,
                                std::int64_t h) {
    velmora2::online_request r;
    r.url = std::string(proto::upload_avatar_path);
    xml_node image = xml_node::leaf(std::string(proto::avatar_image), engine::base64_encode(bytes));
    // Set before the node is copied into the body below; a later change to image would not reach
    // the request.
    image.type = std::move(type);
    r.body = xml_node::element(std::string(proto::request_root),
                               {image, xml_node::element(std::string(proto::avatar_crop),
                                                         {xml_node::leaf(std::string(proto::crop_x), x),
                                                          xml_node::leaf(std::string(proto::crop_y), y),
                                                          xml_node::leaf(std::string(proto::crop_width), w),
                                                          xml_node::leaf(std::string(proto::crop_height), h)})});
    return r;
}

class simulated_avatars_test : public velmora_test::simulated_app {
protected:
    void SetUp() override {
        simulated_app::SetUp();
        start_app();
    }
    // Files are named by the avatar's number, so "avatar-3" is stored as 3.png or 3.jpg.
    bool stored(std::int64_t n, const char* ext = ".png") const {
        return std::filesystem::exists(data_dir() / "server" / "avatars" / (std::to_string(n) + ext));
    }
};

TEST_F(simulated_avatars_test, an_upload_is_stored_and_the_player_holds_its_id_from_the_answer_on) {
    const std::string png = velmora_test::tiny_png(40, 30);
    // The crop {5, 0, 30, 30} fits the 40 by 30 photo: it ends at 35 across and exactly at the
    // lower edge.
    auto image = std::make_shared<velmora2::Image>(std::make_shared<engine::gallery_photo>(
        engine::gallery_photo{"me.png", {engine::image_format::png, 40, 30}, png}));
    std::vector<std::string> ids;
    velmora2::native::network::push_back(
        velmora2::native::network::upload_avatar_request(*image->cropped({5, 0, 30, 30}), [&](const std::string& id) {
            ids.push_back(id);
            EXPECT_EQ(player().getAvatarId(), id) << "the player's state is in before the id is handed on";
        }));
    // push_back only queues the request; the server answers while the network runs.
    EXPECT_EQ(player().getAvatarId(), "") << "nothing changes before the server's answer";
    run_network();
    EXPECT_EQ(ids, (std::vector<std::string>{"avatar-1"}));
    EXPECT_EQ(player().getAvatarId(), "avatar-1");
    // The stored file equals the bytes sent, so the crop is not cut out of the photo. It is kept
    // as numbers in the account's record, checked below.
    EXPECT_EQ(engine::files().read("/server/avatars/1.png"), png) << "the photo is stored as it was sent";
    // A copy, not a reference: start_app replaces the server that owns this list, and the copy is
    // compared with what the new server reads back.
    const auto avatars = sim->world().accounts.front().second.avatars;
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].crop_x, 5);
    EXPECT_EQ(avatars[0].crop_width, 30);

    start_app();  // the world read back
    EXPECT_EQ(player().getAvatarId(), "avatar-1");
    EXPECT_EQ(sim->world().accounts.front().second.avatars, avatars);
}

TEST_F(simulated_avatars_test, photos_the_server_must_not_take_are_refused_and_nothing_is_stored) {
    const std::string png = velmora_test::tiny_png(40, 30);
    struct row {
        const char* name;
        velmora2::online_request request;
        std::int64_t code;
    };
    auto not_base64 = upload(png, "png", 0, 0, 1, 1);
    not_base64.body.children[0].text = "not base64!";
    auto no_crop = upload(png, "png", 0, 0, 1, 1);
    no_crop.body.children.pop_back();
    std::string huge_header = velmora_test::jpeg_start(16385, 20);
    std::string zero = velmora_test::tiny_png(1, 1);
    // The width of a PNG fills bytes 16 to 19, highest first. For width 1 these are 0, 0, 0, 1, so
    // clearing byte 19 makes it 0.
    zero[19] = 0;  // width 0
    // Two refusal codes are told apart: a fault of the photo itself gives error_image_refused,
    // while text that cannot be decoded or a missing or impossible crop gives error_bad_request.
    // The crop past the right edge misses by one pixel: 20 + 21 = 41 on a width of 40.
    row rows[] = {
        {"a GIF", upload("GIF89a....", "png", 0, 0, 1, 1), proto::error_image_refused},
        {"a PNG sent as a JPEG", upload(png, "jpeg", 0, 0, 1, 1), proto::error_image_refused},
        {"an unknown type", upload(png, "gif", 0, 0, 1, 1), proto::error_image_refused},
        {"over 4 MiB", upload(velmora_test::tiny_png(2, 2, proto::avatar_max_bytes), "png", 0, 0, 1, 1),
         proto::error_image_refused},
        {"a side over 16384", upload(huge_header, "jpeg", 0, 0, 1, 1), proto::error_image_refused},
        {"a side of 0", upload(zero, "png", 0, 0, 1, 1), proto::error_image_refused},
        {"not base64", not_base64, proto::error_bad_request},
        {"no crop", no_crop, proto::error_bad_request},
        {"a crop past the right edge", upload(png, "png", 20, 0, 21, 10), proto::error_bad_request},
        {"a crop of no width", upload(png, "png", 0, 0, 0, 10), proto::error_bad_request},
        {"a crop above the photo", upload(png, "png", 0, -1, 5, 5), proto::error_bad_request},
    };
    // The request is moved out of its row, which is why the rows are not const.
    for (auto& r : rows) EXPECT_EQ(send(std::move(r.request)), r.code) << r.name;
    EXPECT_EQ(player().getAvatarId(), "");
    // Even the folder must be absent, so the checks have to come before anything is created on
    // disk.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "server" / "avatars"));
    // A refusal uses up no number, so the first photo taken afterwards would still be "avatar-1".
    EXPECT_EQ(sim->world().avatars_made, 0);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(simulated_avatars_test, an_account_keeps_its_last_avatars_and_their_files_only) {
    const std::string jpeg = velmora_test::jpeg_start(64, 64);
    const auto kept = velmora2::native::simulated_server::avatars_kept;
    // Two uploads more than are kept push out the two oldest. If five were kept, numbers 1 to 7
    // would be made, 1 and 2 dropped and 3 to 7 left; dropped numbers are not used again.
    for (std::size_t i = 0; i < kept + 2; ++i) EXPECT_EQ(send(upload(jpeg, "jpeg", 0, 0, 64, 64)), 0);
    EXPECT_EQ(player().getAvatarId(), "avatar-" + std::to_string(kept + 2));
    // A reference is enough here, since the server is not replaced before the test ends.
    const auto& avatars = sim->world().accounts.front().second.avatars;
    ASSERT_EQ(avatars.size(), kept);
    EXPECT_EQ(avatars.front().number, 3);
    EXPECT_FALSE(stored(1, ".jpg"));
    EXPECT_FALSE(stored(2, ".jpg"));
    for (std::size_t n = 3; n <= kept + 2; ++n) EXPECT_TRUE(stored(static_cast<std::int64_t>(n), ".jpg")) << n;
}

TEST_F(simulated_avatars_test, a_stored_avatar_record_that_is_damaged_makes_the_world_unreadable) {
    ASSERT_EQ(send(upload(velmora_test::tiny_png(8, 8), "png", 0, 0, 8, 8)), 0);
    // The unary plus turns the lambdas into plain function pointers, giving the list one common
    // type. Each damages one field of the first record, which is [1] in the saved table: an
    // unknown format, a crop 9 wide on a photo 8 wide, and a path in place of the number that
    // forms the file name.
    for (auto damage : {+[](util::value& a) { a["avatars"][1]["format"] = "gif"; },
                        +[](util::value& a) { a["avatars"][1]["crop_width"] = 9; },
                        +[](util::value& a) { a["avatars"][1]["number"] = "../../home/settings"; }}) {
        // Saves the damaged account and starts the app again, so the new server has to read it.
        edit_account(damage);
        EXPECT_TRUE(engine::files().exists(std::string(velmora2::native::world_state_bad_path)))
            << "the damaged world is set aside";
        EXPECT_EQ(player().getAvatarId(), "") << "a fresh world";
        // The fresh world has no avatar, and the next round needs one to damage.
        ASSERT_EQ(send(upload(velmora_test::tiny_png(8, 8), "png", 0, 0, 8, 8)), 0);
    }
}

}  // namespace
