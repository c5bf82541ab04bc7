#include "engine/download/download_service.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/device/device_service.hpp"

namespace engine {

download_service::ticket download_service::request(std::string_view url, handler on_done, std::size_t limit) {
    request_record r;
    r.url = std::string(url);
    r.limit = limit;
    if (!is_web_url(url)) {
        logs().error("download: refused a URL that is not http or https (" + std::to_string(url.size()) + " bytes)");
        r.status = state::refused;
        requests_.push_back(std::move(r));
        return 0;
    }
    r.id = ++last_;
    r.on_done = std::move(on_done);
    requests_.push_back(std::move(r));
    return last_;
}

void download_service::cancel(ticket id) {
    if (auto* r = find(id); r && r->status == state::waiting) {
        r->status = state::cancelled;
        r->on_done = nullptr;
    }
}

void download_service::complete(ticket id, std::string bytes) {
    auto* r = find(id);
    if (!r || r->status != state::waiting) return;
    if (bytes.size() > r->limit) {
        logs().error("download: " + std::to_string(id) + " is larger than its limit of " + std::to_string(r->limit) +
                     " bytes; dropped");
        answer(id, {false, {}, "too large"});
        return;
    }
    answer(id, {true, std::move(bytes), {}});
}

void download_service::fail(ticket id, std::string error) {
    auto* r = find(id);
    if (!r || r->status != state::waiting) return;
    answer(id, {false, {}, std::move(error)});
}

void download_service::answer(ticket id, download_result result) {
    auto* r = find(id);
    r->status = result.ok ? state::done : state::failed;
    // The handler may request again, which may move the records: take it out first.
    handler h = std::move(r->on_done);
    r->on_done = nullptr;
    if (h) h(result);
}

std::vector<std::string> download_service::requested_urls() const {
    std::vector<std::string> out;
    for (const auto& r : requests_) out.push_back(r.url);
    return out;
}

std::vector<download_service::ticket> download_service::waiting() const {
    std::vector<ticket> out;
    for (const auto& r : requests_)
        if (r.status == state::waiting) out.push_back(r.id);
    return out;
}

void download_service::forget_answered() {
    std::erase_if(requests_, [](const request_record& r) { return r.status != state::waiting; });
}

download_service::request_record* download_service::find(ticket id) {
    if (id == 0) return nullptr;
    for (auto& r : requests_)
        if (r.id == id) return &r;
    return nullptr;
}

download_service& downloads() { return service<download_service>(); }

}  // namespace engine
