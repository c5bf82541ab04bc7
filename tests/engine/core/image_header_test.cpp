// Image headers: PNG and JPEG sizes from their first bytes only, on demand from a reader that
// records what it was asked for, and the bounded JPEG walk.

#include "engine/core/image_header.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/images.hpp"

namespace {

using engine::image_format;
using engine::image_header;
using engine::read_image_header;

TEST(image_header, png_and_jpeg_sizes_and_what_is_no_image) {
    struct row {
        std::string name;
        std::string bytes;
        std::optional<image_header> header;
    };
    const std::string png = velmora_test::tiny_png(640, 300);
    std::string wide_png = velmora_test::tiny_png(1, 1);
    wide_png[16] = '\x80';  // a width of 2^31 and more
    std::string fill = velmora_test::jpeg_start(800, 600);
    fill.insert(2, "\xFF\xFF\xFF");  // fill bytes before a marker
    const row rows[] = {
        {"png", png, image_header{image_format::png, 640, 300}},
        {"png header only", png.substr(0, 24), image_header{image_format::png, 640, 300}},
        {"jpeg", velmora_test::jpeg_start(800, 600), image_header{image_format::jpeg, 800, 600}},
        {"jpeg with fill bytes", fill, image_header{image_format::jpeg, 800, 600}},
        {"empty", "", std::nullopt},
        {"gif", "GIF89a......", std::nullopt},
        {"png cut short", png.substr(0, 20), std::nullopt},
        {"png of width 0", velmora_test::tiny_png(0, 10).substr(0, 24), std::nullopt},
        {"png too wide for its format", wide_png, std::nullopt},
        {"jpeg cut before the frame", velmora_test::jpeg_start(1, 1).substr(0, 8), std::nullopt},
        {"jpeg of height 0", velmora_test::jpeg_start(5, 0), std::nullopt},
        {"jpeg with a segment length below 2", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(read_image_header(r.bytes), r.header) << r.name;
}

TEST(image_header, a_jpeg_walk_reads_markers_only_and_gives_up_after_its_bound) {
    // Segments of 60 000 bytes each before the frame: the reader is asked for their markers,
    // never for their contents.
    std::string file = "\xFF\xD8";
    for (int i = 0; i < 3; ++i) {
        file += std::string("\xFF\xE1\xEA\x62", 4);  // APP1, length 60 002
        file += std::string(60000, 'x');
    }
    file += velmora_test::jpeg_start(320, 200).substr(8);
    std::vector<std::size_t> asked;
    auto reader = [&](std::uint64_t offset, std::size_t count) {
        asked.push_back(count);
        return offset >= file.size() ? std::string() : file.substr(offset, count);
    };
    EXPECT_EQ(read_image_header(reader), (image_header{image_format::jpeg, 320, 200}));
    for (auto n : asked) EXPECT_LE(n, 24u) << "only headers are read";

    // A file of nothing but empty segments ends the walk at its bound.
    std::string endless = "\xFF\xD8";
    for (int i = 0; i < engine::jpeg_steps_max + 10; ++i) endless += std::string("\xFF\xE0\x00\x02", 4);
    int reads = 0;
    EXPECT_FALSE(read_image_header([&](std::uint64_t offset, std::size_t count) {
                     ++reads;
                     return offset >= endless.size() ? std::string() : endless.substr(offset, count);
                 }).has_value());
    EXPECT_LE(reads, engine::jpeg_steps_max + 4);
}

TEST(image_header, format_names_read_back) {
    for (auto f : {image_format::png, image_format::jpeg}) EXPECT_EQ(engine::image_format_named(engine::image_format_name(f)), f);
    EXPECT_FALSE(engine::image_format_named("gif").has_value());
}

}  // namespace
