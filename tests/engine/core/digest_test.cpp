// The digest helpers: MD5, URL encoding and base64 (strict: one text for one byte string).

#include "engine/core/digest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(digest, base64_round_trips_and_matches_the_standard_vectors) {
    struct row {
        std::string bytes, text;
    };
    // The last row gives "/" and "+", the two signs of the alphabet that are neither letters nor
    // digits. Its explicit length keeps the leading zero byte from ending the string.
    const row rows[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}, {std::string("\x00\xFF\xFE", 3), "AP/+"}};
    for (const auto& r : rows) {
        EXPECT_EQ(engine::base64_encode(r.bytes), r.text);
        EXPECT_EQ(engine::base64_decode(r.text), r.bytes) << r.text;
    }
    std::string all;
    // Covers every byte value; 256 is one more than a multiple of 3, so the text ends in "==".
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(engine::base64_decode(engine::base64_encode(all)), all);
}

TEST(digest, base64_refuses_every_text_that_is_not_exactly_one) {
    // "Zh==" would decode to "f" like "Zg==" if its unused low bits were ignored, so they must be
    // zero.
    for (const char* bad : {"Zg", "Zg=", "Zm9v\n", "Zm 9", "Zm9v====", "Z===", "=Zm9", "Zm=v", "Zh==", "Zm9=", "Zm9v*A==",
                            "Zm8=Zm8="})
        EXPECT_FALSE(engine::base64_decode(bad).has_value()) << bad;
}

TEST(digest, md5_and_url_encoding) {
    EXPECT_EQ(engine::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(engine::url_encode("a b/c~"), "a%20b%2Fc~");
}

}  // namespace
