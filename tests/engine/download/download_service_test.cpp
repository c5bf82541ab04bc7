/*
 * Plays the network's part for the download service: request hands out a ticket, and complete,
 * fail or cancel settles it later. The handler runs at most once per ticket and never from within
 * request. Refused addresses get ticket 0 but still appear among the requests.
 */
#include "engine/download/download_service.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/headless.hpp"

namespace {

using download_service_test = velmora_test::headless;
using engine::download_result;
using engine::download_service;

TEST_F(download_service_test, a_request_waits_until_it_is_answered_once) {
    auto& d = engine::downloads();
    std::vector<download_result> seen;
    const auto id = d.request("https://files.example.com/a.png", [&](const download_result& r) { seen.push_back(r); });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(seen.empty()) << "never inside the request";
    EXPECT_EQ(d.waiting(), std::vector<download_service::ticket>{id});
    d.complete(id, "bytes");
    // The first answer has used up the ticket, so this call and the fail after it must do nothing.
    d.complete(id, "again");
    d.fail(id, "late");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ok);
    EXPECT_EQ(seen[0].bytes, "bytes");
    EXPECT_TRUE(d.waiting().empty());
}

TEST_F(download_service_test, failures_limits_refusals_and_cancels) {
    auto& d = engine::downloads();
    std::vector<std::string> seen;
    auto record = [&](const download_result& r) { seen.push_back(r.ok ? "ok " + r.bytes : "failed " + r.error); };
    const auto failing = d.request("http://x.example/1", record);
    // The last argument caps the body at 4 bytes. The 5 bytes of "12345" turn complete into a
    // failure reported as "too large".
    const auto big = d.request("http://x.example/2", record, 4);
    const auto cancelled = d.request("http://x.example/3", record);
    // Only http and https get through; a refused request returns 0 without calling the handler, so
    // seen gains no entry.
    EXPECT_EQ(d.request("file:///etc/passwd", record), 0u);
    EXPECT_EQ(d.request("ftp://x.example/4", record), 0u);
    d.fail(failing, "timeout");
    d.complete(big, "12345");
    // A cancel drops the request silently: the handler hears neither of it nor of the late body.
    d.cancel(cancelled);
    d.complete(cancelled, "late");
    EXPECT_EQ(seen, (std::vector<std::string>{"failed timeout", "failed too large"}));
    EXPECT_EQ(d.requested_urls(), (std::vector<std::string>{"http://x.example/1", "http://x.example/2",
                                                            "http://x.example/3", "file:///etc/passwd",
                                                            "ftp://x.example/4"}));
    EXPECT_EQ(d.requests()[3].status, download_service::state::refused);
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 3u) << "two refusals and one oversized body";
    // By now all five requests are answered, cancelled or refused, so nothing is left waiting and
    // the list empties.
    d.forget_answered();
    EXPECT_TRUE(d.requests().empty());
}

}  // namespace
