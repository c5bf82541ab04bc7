#pragma once
// `network.mailto`: builds a "mailto:" link from a mail request and hands it to the device,
// which opens the mail program with the message filled in.
//
// The link: "mailto:" and the recipients joined with ","; then, when any is present, "?" and
// the items "cc=", "bcc=", "subject=", "body=" in that order joined with "&". Addresses are
// written as given (they come from the build's configuration, never from outside); subject and
// body are URL-encoded (every byte but letters, digits and "-_.~"), so blanks, line breaks, "&"
// and "=" reach the mail program unchanged.
//
// A request without a recipient is a programmer error of the caller: it is reported through
// the error reporter ("TO parameter is not provided to mailto") and nothing opens.

#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace network {

// One address or a list of them.
struct mail_recipients {
    std::vector<std::string> addresses;

    mail_recipients() = default;
    mail_recipients(std::string address) : addresses{std::move(address)} {}
    mail_recipients(const char* address) : addresses{std::string(address)} {}
    mail_recipients(std::vector<std::string> list) : addresses(std::move(list)) {}
};

struct mail_request {
    std::optional<mail_recipients> to;  // required
    std::optional<mail_recipients> cc;
    std::optional<mail_recipients> bcc;
    std::optional<std::string> subject;
    std::optional<std::string> body;
};

// The link for a request, or none (reported) without `to`.
std::optional<std::string> mailto_link(const mail_request& params,
                                       std::source_location where = std::source_location::current());

// Builds the link and asks the device services to open it.
void mailto(const mail_request& params, std::source_location where = std::source_location::current());

}  // namespace network
