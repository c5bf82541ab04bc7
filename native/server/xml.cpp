/*
 * Turns trees of elements into XML text and back, with pugixml doing the escaping and parsing.
 * write_xml() copies the tree into a pugi document through the recursive write_node(), then adds
 * the root's attributes and prints it. read_xml() goes the other way with read_node() and reports
 * failure in its result. The pugi document lives only within each call, so names and texts are
 * copied out of it.
 */
#include "native/server/xml.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

#include <pugixml.hpp>

namespace velmora2 {

xml_node xml_node::element(std::string name, std::vector<xml_node> children) {
    xml_node n;
    n.name = std::move(name);
    n.children = std::move(children);
    return n;
}

xml_node xml_node::leaf(std::string name, util::value text) {
    xml_node n;
    n.name = std::move(name);
    // Booleans become texts on the way in, so flag() and the writer meet the same "true" and
    // "false" that a reply would hold.
    if (text.is_bool()) text = text.as_bool() ? "true" : "false";
    n.text = std::move(text);
    return n;
}

// The pointer leads into the children vector, so adding or removing children can leave it
// dangling.
const xml_node* xml_node::child(std::string_view child_name) const {
    for (const auto& c : children)
        if (c.name == child_name) return &c;
    return nullptr;
}

std::string xml_node::text_form() const {
    if (text.is_nil()) return {};
    if (text.is_text()) return text.as_text();
    return util::to_text(text);
}

// A real number is not rounded; it answers nothing. A text must be a whole number from end to end.
std::optional<std::int64_t> xml_node::integer() const {
    if (text.is_integer()) return text.as_integer();
    if (!text.is_text()) return std::nullopt;
    const std::string& s = text.as_text();
    std::int64_t out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Stopping early ("12a"), a leading space or plus sign, and a value beyond 64 bits are all
    // refused.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return out;
}

std::optional<double> xml_node::number() const {
    if (text.is_number()) return text.as_number();
    if (!text.is_text()) return std::nullopt;
    const std::string& s = text.as_text();
    double out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars() also reads "inf" and "nan", which the finiteness check turns away. "1e3" is
    // accepted and gives 1000.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(out)) return std::nullopt;
    return out;
}

namespace {

// Writes the type, then the text, then the children. An element holding both text and children
// therefore always has its text first, wherever it stood when it was read.
void write_node(pugi::xml_node parent, const xml_node& n) {
    auto e = parent.append_child(n.name.c_str());
    if (n.type) e.append_attribute("type").set_value(n.type->c_str());
    if (!n.text.is_nil()) e.append_child(pugi::node_pcdata).set_value(n.text_form().c_str());
    for (const auto& c : n.children) write_node(e, c);
}

bool read_node(const pugi::xml_node& e, xml_node& out, int depth, std::string& error) {
    // The root counts as level 1. The limit bounds the recursion, so a deeply nested document ends
    // in an error instead of using up the stack.
    if (depth > xml_max_depth) {
        error = "elements nested deeper than " + std::to_string(xml_max_depth) + " levels";
        return false;
    }
    out.name = e.name();
    if (auto a = e.attribute("type")) out.type = a.value();
    std::string text;
    bool has_text = false;
    // Pieces of text around child elements are joined: "ab", an element and "cd" give "abcd". The
    // default parsing drops pieces made only of whitespace, so indentation between elements does
    // not count as text.
    for (auto c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
            has_text = true;
        } else if (c.type() == pugi::node_element) {
            xml_node child;
            if (!read_node(c, child, depth + 1, error)) return false;
            out.children.push_back(std::move(child));
        }
    }
    // Without character data the text stays nil, so a bare element and one holding text remain
    // different.
    if (has_text) out.text = std::move(text);
    return true;
}

}  // namespace

std::string write_xml(const xml_node& root, const xml_attributes& root_attributes) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    write_node(doc, root);
    // The declaration is a child of the document too; document_element() passes over it to the
    // root just written.
    auto element = doc.document_element();
    for (const auto& [name, value] : root_attributes) element.append_attribute(name.c_str()).set_value(value.c_str());
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so no whitespace gets in that the tree did
    // not hold.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

xml_result read_xml(std::string_view text) {
    xml_result out;
    pugi::xml_document doc;
    // No entity expansion beyond the five predefined ones; pugixml never loads outside files.
    auto parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        out.error = std::string("not well-formed XML: ") + parsed.description() + " at offset " +
                    std::to_string(parsed.offset);
        return out;
    }
    auto root = doc.document_element();
    if (!root) {
        out.error = "no element";
        return out;
    }
    xml_node node;
    // On failure the half-filled tree is dropped and the node stays unset, which is what ok()
    // tests; read_node() has already put the reason in the error.
    if (!read_node(root, node, 1, out.error)) return out;
    out.node = std::move(node);
    for (auto a = root.first_attribute(); a; a = a.next_attribute())
        if (std::string_view(a.name()) != "type") out.root_attributes.emplace_back(a.name(), a.value());
    return out;
}

// The first attribute of the name wins. An absent attribute and an empty one look the same to the
// caller.
std::string xml_result::root_attribute(std::string_view name) const {
    for (const auto& [n, v] : root_attributes)
        if (n == name) return v;
    return {};
}

}  // namespace velmora2
