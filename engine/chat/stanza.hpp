#pragma once
// A stanza: one XML element of the chat connection, in both directions (what the game hands to
// the connection to send, and what the connection delivers when a stanza arrives), with its
// child elements in the same form.
//
// - `name`: the element name ("message", "presence", "body", "x", "nick", "profile", "delay");
//   empty for a text node.
// - `attributes`: every attribute by name: "to", "from", "type", "id", "xmlns" (the element's
//   namespace), "stamp" of a delay, "nickname", "level" and "avatarUrl" of a profile element.
//   "ns" is the namespace of a client stanza given the way the group chat message gives it
//   ("jabber:client", the default namespace of client stanzas): a connection writes it as the
//   element's namespace, or leaves it out, which is the same on the wire.
// - `children`: the child elements and text nodes, in document order.
// - `text`: the character data of a text node, which holds nothing else.
//
// The text of an element is the text of its first child (the body of a message is the text of
// its `body` child's first child).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct stanza {
    std::string name;
    std::map<std::string, std::string, std::less<>> attributes;
    std::vector<stanza> children;
    std::optional<std::string> text;

    static stanza element(std::string name, std::map<std::string, std::string, std::less<>> attributes = {},
                          std::vector<stanza> children = {});
    static stanza text_node(std::string text);

    bool is_text() const { return text.has_value() && name.empty(); }
    // The attribute's value, or null when the element has none of that name.
    const std::string* attribute(std::string_view key) const;
    // The attribute's value, or the empty text (so a missing "type" never equals "chat").
    std::string_view attribute_or_empty(std::string_view key) const;
    void set(std::string key, std::string value) { attributes[std::move(key)] = std::move(value); }
    // The text of the first child, when that child is a text node.
    const std::string* inner_text() const;

    friend bool operator==(const stanza&, const stanza&) = default;
};

// The bytes of the names, attribute names and values and texts of the stanza and everything
// in it, counted until `limit` is passed (then some number above `limit`), so measuring a huge
// stanza costs no more than its first `limit` bytes. An element nested deeper than
// `max_stanza_depth` counts as above any limit.
inline constexpr int max_stanza_depth = 32;
std::size_t stanza_size(const stanza& s, std::size_t limit);

// The XMPP date and time form (XEP-0082 DateTime, UTC): "YYYY-MM-DDThh:mm:ssZ" of the whole
// seconds since 1970-01-01T00:00:00Z. Years outside 0 to 9999, and a time that is not a finite
// number, give "1970-01-01T00:00:00Z".
std::string xmpp_stamp(double seconds);

}  // namespace engine
