#pragma once
// `xml_node`: one element of a request body or of a reply, and its text form on the wire.
//
// A request body is a tree of elements (name, text, optional type, children); the native core
// writes it as an XML document with pugixml, so element text and the type attribute are
// escaped by the library and any text a player typed (`<`, `&`, quotes) arrives intact. A
// reply is read back into the same tree; every value of a reply is a text, and the readers
// below convert numbers with checks (a text that is not a whole number answers nothing, never
// a wrong number or a crash).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace velmora2 {

struct xml_node {
    std::string name;
    // Nil (no text), a whole number, a real or a text. Senders put numbers and texts as they
    // are (booleans as the texts "true" and "false"); replies hold texts only.
    util::value text;
    // Written as the element's type attribute when present.
    std::optional<std::string> type;
    std::vector<xml_node> children;

    static xml_node element(std::string name, std::vector<xml_node> children = {});
    static xml_node leaf(std::string name, util::value text);

    // The first child with the name, in the order of the children, or null.
    const xml_node* child(std::string_view child_name) const;
    // The text as written on the wire ("" when there is none).
    std::string text_form() const;
    // Checked conversions of the text: nothing when it is not a number of that kind.
    std::optional<std::int64_t> integer() const;
    std::optional<double> number() const;
    // True when the text is "true".
    bool flag() const { return text_form() == "true"; }

    friend bool operator==(const xml_node&, const xml_node&) = default;
};

// Attributes of a document's root element beside `type`: the envelope of a request (its id),
// kept apart from the tree of its fields. Name and value, in order.
using xml_attributes = std::vector<std::pair<std::string, std::string>>;

// The XML document of a tree (with an XML declaration, UTF-8), its root element carrying
// `root_attributes` after its type.
std::string write_xml(const xml_node& root, const xml_attributes& root_attributes = {});

struct xml_result {
    std::optional<xml_node> node;
    std::string error;  // empty when the text was read
    xml_attributes root_attributes;
    bool ok() const { return node.has_value(); }
    // The value of a root attribute, or empty when the root has none of that name.
    std::string root_attribute(std::string_view name) const;
};

// Reads an XML document into a tree: element names, their text (the concatenated character
// data, as text), the type attribute, and child elements; the root's other attributes go to
// `root_attributes`. Deeper than `max_depth` levels, not well formed, or empty: an error.
inline constexpr int xml_max_depth = 64;
xml_result read_xml(std::string_view text);

}  // namespace velmora2
