/*
 * Builds minimal PNG and JPEG byte strings and feeds them to the size reader and to the headless
 * download service, where the tests answer requests by hand. A picture keeps its placeholder
 * texture until bytes with a readable image header arrive; a refused address, a failed transfer,
 * an oversized body or a body that is no image fires the failed signal instead. A new download
 * replaces the one still waiting, and destroying the picture cancels its request.
 */
#include "native/remote_picture/remote_picture.hpp"

#include <gtest/gtest.h>

#include "tests/support/headless.hpp"

namespace {

using remote_picture_test = velmora_test::headless;
using velmora2::RemotePicture;

// The first bytes of a PNG file of that size.
std::string png(std::uint32_t w, std::uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The explicit length 4 keeps the zero bytes, which a plain C string would end at. 0x0d
    // announces 13 data bytes: four each for width and height and the five added last.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Big-endian, highest byte first: 640 is 0x280 and becomes 00 00 02 80.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    b += std::string("\x08\x06\0\0\0", 5);
    return b;
}

// A JPEG start with one application segment before the frame header.
std::string jpeg(std::uint16_t w, std::uint16_t h) {
    std::string b = "\xFF\xD8";
    // The segment length 4 counts its own two bytes, so two more follow. A reader must skip by
    // this length to reach the frame header.
    b += std::string("\xFF\xE0\x00\x04\x00\x00", 6);
    // Length 0x11 is 17: two for itself, one for the precision 8, four for the sides and the ten
    // zeros below.
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    // A JPEG frame header gives the height before the width, the reverse of PNG.
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    b += std::string(10, '\0');
    return b;
}

TEST_F(remote_picture_test, image_sizes_from_headers) {
    EXPECT_EQ(velmora2::image_size(png(640, 300)), (engine::vec2{640, 300}));
    EXPECT_EQ(velmora2::image_size(jpeg(800, 600)), (engine::vec2{800, 600}));
    // Cutting the PNG at 20 bytes leaves the width (bytes 16 to 19) but no height, and cutting the
    // JPEG at 8 ends it right after the application segment, before any frame header.
    for (std::string bad : {std::string(), std::string("GIF89a......"), png(640, 300).substr(0, 20), png(0, 10),
                            jpeg(1, 1).substr(0, 8)})
        EXPECT_FALSE(velmora2::image_size(bad).has_value());
}

TEST_F(remote_picture_test, a_download_shows_the_image_and_fires_once) {
    auto p = std::make_shared<RemotePicture>();
    p->set_texture("ui/placeholder");
    int arrived = 0, failed = 0;
    auto a = p->downloaded.connect_scoped([&](RemotePicture& pic) {
        ++arrived;
        EXPECT_EQ(pic.getTextureSize(), (engine::vec2{640, 300}));
        EXPECT_EQ(pic.texture(), "https://news.example.com/pic.png");
    });
    auto f = p->failed.connect_scoped([&](RemotePicture&) { ++failed; });
    ASSERT_TRUE(p->download("https://news.example.com/pic.png"));
    EXPECT_EQ(p->texture(), "ui/placeholder");
    EXPECT_EQ(engine::downloads().requests().at(0).limit, RemotePicture::default_limit);
    engine::downloads().complete(engine::downloads().waiting().at(0), png(640, 300));
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(p->loaded());
}

TEST_F(remote_picture_test, what_does_not_arrive_keeps_the_placeholder) {
    enum class answer { fail, too_large, not_an_image, refused };
    for (answer how : {answer::fail, answer::too_large, answer::not_an_image, answer::refused}) {
        engine::downloads().forget_answered();
        auto p = std::make_shared<RemotePicture>();
        p->set_texture("ui/placeholder");
        p->set_download_limit(64);
        int arrived = 0, failed = 0;
        auto a = p->downloaded.connect_scoped([&](RemotePicture&) { ++arrived; });
        auto f = p->failed.connect_scoped([&](RemotePicture&) { ++failed; });
        const bool started = p->download(how == answer::refused ? "data:image/png;base64,xx" : "https://x.example/p");
        // The refused address makes download() return false, yet the failed signal still fires
        // once, as the shared check below expects.
        EXPECT_EQ(started, how != answer::refused);
        if (started) {
            const auto id = engine::downloads().waiting().at(0);
            if (how == answer::fail) engine::downloads().fail(id, "404");
            // The header is valid and only the size is wrong: png(1, 1) has 29 bytes, so the body
            // is 93 against the limit of 64.
            if (how == answer::too_large) engine::downloads().complete(id, png(1, 1) + std::string(64, 'x'));
            if (how == answer::not_an_image) engine::downloads().complete(id, "<html>");
        }
        EXPECT_EQ(arrived, 0);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(p->texture(), "ui/placeholder");
        EXPECT_EQ(p->getTextureSize(), (engine::vec2{0, 0}));
    }
}

TEST_F(remote_picture_test, a_picture_that_goes_drops_its_download) {
    auto p = std::make_shared<RemotePicture>();
    ASSERT_TRUE(p->download("https://x.example/a.png"));
    const auto first = engine::downloads().waiting().at(0);
    ASSERT_TRUE(p->download("https://x.example/b.png"));
    EXPECT_EQ(engine::downloads().waiting().size(), 1u) << "the second download replaces the first";
    // An answer to the replaced request must not load the picture, though its bytes are a good
    // image.
    engine::downloads().complete(first, png(1, 1));
    EXPECT_FALSE(p->loaded());
    p.reset();
    // The request for b.png was still waiting, so an empty queue shows that destruction cancelled
    // it.
    EXPECT_TRUE(engine::downloads().waiting().empty());
}

}  // namespace
