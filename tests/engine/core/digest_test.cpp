// The digest helpers: MD5, URL encoding and base64 (strict: one text for one byte string).

#include "engine/core/digest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(digest, base64_round_trips_and_matches_the_standard_vectors) {
    struct row {
        std::string bytes, text;
    };
    const row rows[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}, {std::string("\x00\xFF\xFE", 3), "AP/+"}};
    for (const auto& r : rows) {
        EXPECT_EQ(engine::base64_encode(r.bytes), r.text);
        EXPECT_EQ(engine::base64_decode(r.text), r.bytes) << r.text;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(engine::base64_decode(engine::base64_encode(all)), all);
}

TEST(digest, base64_refuses_every_text_that_is_not_exactly_one) {
    for (const char* bad : {"Zg", "Zg=", "Zm9v\n", "Zm 9", "Zm9v====", "Z===", "=Zm9", "Zm=v", "Zh==", "Zm9=", "Zm9v*A==",
                            "Zm8=Zm8="})
        EXPECT_FALSE(engine::base64_decode(bad).has_value()) << bad;
}

TEST(digest, md5_and_url_encoding) {
    EXPECT_EQ(engine::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(engine::url_encode("a b/c~"), "a%20b%2Fc~");
}

TEST(digest, hmac_sha256_matches_the_standard_vectors_and_signatures_compare_by_every_byte) {
    // RFC 4231, test cases 1 and 2, and an empty key and message.
    EXPECT_EQ(engine::hmac_sha256_hex(std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(engine::hmac_sha256_hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(engine::hmac_sha256_hex("", ""), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    EXPECT_TRUE(engine::constant_time_equal("abc", "abc"));
    EXPECT_TRUE(engine::constant_time_equal("", ""));
    EXPECT_FALSE(engine::constant_time_equal("abc", "abd"));
    EXPECT_FALSE(engine::constant_time_equal("abc", "ab"));
}

}  // namespace
