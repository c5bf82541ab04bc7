/*
 * Builds and queues the news request, and turns a list element of a reply into news items.
 * `get_news` queues the record that `get_news_request` makes, and the queue later runs one of its
 * two handlers, which share the caller's callback. The reply handler fills the archive before it
 * runs the callback, so the callback already finds the new items there.
 */
#include "native/network/news.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "native/core/server_time.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

namespace {

namespace proto = native::protocol;

std::string text_in(const xml_node& n, std::string_view child) {
    const xml_node* c = n.child(child);
    return c ? c->text_form() : std::string();
}

}  // namespace

std::vector<news_item> read_news_items(const xml_node& list) {
    std::vector<news_item> out;
    // Read once before the loop, so the items without a usable time all get the same whole-second
    // stamp.
    const auto now = static_cast<std::int64_t>(std::floor(server_time()));
    for (std::size_t i = 0; i < list.children.size(); ++i) {
        const xml_node& n = list.children[i];
        news_item item;
        item.title = text_in(n, proto::news_title);
        // An entry of another element name is dropped here too, under the same message. The logged
        // number counts from 1 and includes dropped entries: `children[2]` is item 3.
        if (n.name != proto::news_entry || item.title.empty()) {
            engine::logs().error("news: item " + std::to_string(i + 1) + " has no title; left out");
            continue;
        }
        item.description = text_in(n, proto::news_description);
        item.short_description = text_in(n, proto::news_short_description);
        item.icon_url = text_in(n, proto::news_icon_url);
        item.image_url = text_in(n, proto::news_image_url);
        item.url = text_in(n, proto::news_url);
        const xml_node* stamp = n.child(proto::news_timestamp);
        auto t = stamp ? stamp->integer() : std::nullopt;
        // 0 and `max_figure` themselves are accepted; -1 falls back to `now`. Only a stamp that is
        // present but unusable is logged, a missing one falls back silently.
        if (!t || *t < 0 || *t > proto::max_figure) {
            if (stamp) engine::logs().error("news: item " + std::to_string(i + 1) + " has no readable time; now taken");
            item.timestamp = now;
        } else {
            item.timestamp = *t;
        }
        out.push_back(std::move(item));
    }
    return out;
}

online_request get_news_request(news_callback callback) {
    // Both handlers need the one callback, and a `std::function` can't be moved into two lambdas,
    // so they hold it jointly.
    auto shared = std::make_shared<news_callback>(std::move(callback));
    online_request r;
    r.url = std::string(proto::news_path);
    r.body = xml_node::element(std::string(proto::request_root));
    r.on_completed = [shared](const xml_node& reply) {
        if (const xml_node* list = reply.child(proto::news_archive)) archives::news().take_all(read_news_items(*list));
        else engine::logs().error("news: the reply has no archive; the archive stays as it was");
        if (*shared) (*shared)();
    };
    r.on_server_error = [shared](const request_error& e) {
        engine::logs().error("news refused by the server (code " + std::to_string(e.code) + ")");
        if (*shared) (*shared)();
        return true;
    };
    return r;
}

void get_news(news_callback callback) { push_back(get_news_request(std::move(callback))); }

}  // namespace velmora2::native::network
