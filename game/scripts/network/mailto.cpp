/*
 * Turns a mail request into a link and, when there is one, has the device open it.
 */
#include "game/scripts/network/mailto.hpp"

#include "engine/core/digest.hpp"
#include "engine/device/device_service.hpp"
#include "game/scripts/lib/bootstrap.hpp"

namespace network {

namespace {

// The comma goes in front of every address but the first, so a single address stays as it is and
// an empty list gives an empty string.
std::string joined(const mail_recipients& r) {
    std::string out;
    for (const auto& a : r.addresses) {
        if (!out.empty()) out += ',';
        out += a;
    }
    return out;
}

}  // namespace

std::optional<std::string> mailto_link(const mail_request& params, std::source_location where) {
    if (!params.to) {
        util::error(util::value("TO parameter is not provided to mailto"), 2, where);
        return std::nullopt;
    }
    std::string link = "mailto:" + joined(*params.to);
    std::vector<std::string> items;
    if (params.cc) items.push_back("cc=" + joined(*params.cc));
    if (params.bcc) items.push_back("bcc=" + joined(*params.bcc));
    if (params.subject) items.push_back("subject=" + engine::url_encode(*params.subject));
    if (params.body) items.push_back("body=" + engine::url_encode(*params.body));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item present opens the query, whichever it is: with only a subject and a body
        // the link continues "?subject=...&body=...".
        link += i == 0 ? '?' : '&';
        link += items[i];
    }
    return link;
}

void mailto(const mail_request& params, std::source_location where) {
    // Passing the caller's location on makes the error report name the code that asked for the
    // mail, not this line.
    if (auto link = mailto_link(params, where)) engine::device().open_url(*link);
}

}  // namespace network
