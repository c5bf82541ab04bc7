/*
 * Writes XML trees to text, reads them back and compares the two, so writer and reader are checked
 * against each other. Further tests cover child lookup, the conversion of texts to numbers and
 * documents that must not be taken at face value. Reading answers a result that holds either a
 * tree or an error, so the tests assert that it is ok before they touch the node.
 */
#include "native/server/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using velmora2::xml_node;

TEST(xml_test, hostile_text_survives_a_round_trip_in_both_directions) {
    const std::string hostile = R"(<b>&amp; "q" 'a' ]]> </request> &#x41; ünï)";
    auto body = xml_node::element("request", {xml_node::leaf("nickname", hostile), xml_node::leaf("n", 15)});
    // The type travels as an attribute, where quotes matter as well as angle brackets, so it gets
    // a hostile text of its own.
    body.children[0].type = "\"><x y='";
    std::string wire = velmora2::write_xml(body);
    EXPECT_EQ(wire.find("<b>"), std::string::npos) << "the text is escaped: " << wire;
    auto back = velmora2::read_xml(wire);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.node->child("nickname")->text_form(), hostile);
    EXPECT_EQ(*back.node->child("nickname")->type, "\"><x y='");
    EXPECT_EQ(back.node->child("n")->integer(), 15);
}

TEST(xml_test, root_attributes_travel_beside_the_tree) {
    auto body = xml_node::element("request", {xml_node::leaf("cost", 3)});
    body.type = "gold";
    std::string wire = velmora2::write_xml(body, {{"request_id", "ab-7\"<"}});
    auto back = velmora2::read_xml(wire);
    ASSERT_TRUE(back.ok()) << back.error;
    // Both trees are compared in written form; a request id that had slipped into the tree would
    // show up as a difference.
    EXPECT_EQ(velmora2::write_xml(*back.node), velmora2::write_xml(body)) << "the tree holds the fields only";
    EXPECT_EQ(back.root_attribute("request_id"), "ab-7\"<");
    EXPECT_EQ(back.root_attribute("other"), "");
    // The root still has its type here, yet the list is empty: a type belongs to the node and is
    // not counted among the root attributes.
    EXPECT_TRUE(velmora2::read_xml(velmora2::write_xml(body)).root_attributes.empty());
}

TEST(xml_test, child_lookup_answers_the_first_match_or_nothing) {
    auto reply = velmora2::read_xml("<response><a>1</a><a>2</a><b/></response>");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.node->child("a")->text_form(), "1");
    // A missing child is a null pointer, so a lookup may be chained only on a child known to
    // exist, as with "b" below.
    EXPECT_EQ(reply.node->child("c"), nullptr);
    EXPECT_EQ(reply.node->child("b")->child("a"), nullptr) << "no children, no match";
    EXPECT_TRUE(reply.node->child("b")->text.is_nil());
}

// An empty optional means that the conversion must refuse the text. "2.5" is a number but not a
// whole one, so only its real value is set.
struct number_case {
    const char* text;
    std::optional<std::int64_t> whole;
    std::optional<double> real;
};

class xml_numbers : public ::testing::TestWithParam<number_case> {};

TEST_P(xml_numbers, are_converted_with_checks) {
    const auto& c = GetParam();
    auto n = xml_node::leaf("v", c.text);
    EXPECT_EQ(n.integer(), c.whole) << c.text;
    EXPECT_EQ(n.number(), c.real) << c.text;
}

// The whole text has to be a number, so "12abc" and " 5" give nothing. The row of twenty nines is
// beyond the 64-bit range, which ends near 9.2e18, but as a real number it becomes 1e20.
INSTANTIATE_TEST_SUITE_P(cases, xml_numbers,
                         ::testing::Values(number_case{"42", 42, 42.0}, number_case{"-7", -7, -7.0},
                                           number_case{"2.5", std::nullopt, 2.5},
                                           number_case{"", std::nullopt, std::nullopt},
                                           number_case{"12abc", std::nullopt, std::nullopt},
                                           number_case{"99999999999999999999", std::nullopt, 1e20},
                                           number_case{"nan", std::nullopt, std::nullopt},
                                           number_case{" 5", std::nullopt, std::nullopt}));

TEST(xml_test, garbled_or_hostile_documents_are_errors_never_crashes) {
    for (std::string text : {std::string(""), std::string("<response>"), std::string("not xml at all"),
                             std::string("<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>"),
                             std::string(100, '<'), std::string(2000, '\0')}) {
        auto r = velmora2::read_xml(text);
        // A document may be accepted or refused here; what counts is that an accepted one does not
        // contain the text of the file its entity points to.
        if (r.ok()) {
            EXPECT_EQ(r.node->text_form().find("root:"), std::string::npos);
        }
    }
    // Every tag is closed, so the document is well formed and only its depth of 10000 can be the
    // reason for the error.
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    for (int i = 0; i < 10000; ++i) deep += "</a>";
    auto r = velmora2::read_xml(deep);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("deeper"), std::string::npos);
}

}  // namespace
