/*
 * Builds the four equipment requests and queues them. Each builder picks a path and its fields and
 * hands them to one shared function, which wraps them in the request root and ties the callback to
 * the outcome. The remaining functions put what a builder returns at the back of the network
 * queue, so nothing is sent at the time of the call.
 */
#include "native/network/item_requests.hpp"

#include <string>
#include <utility>
#include <vector>

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

namespace {

namespace proto = native::protocol;

online_request make(std::string_view path, std::vector<xml_node> fields, item_callback callback) {
    online_request r;
    r.url = std::string(path);
    r.body = xml_node::element(std::string(proto::request_root), std::move(fields));
    // The path is passed on as the request's name as well.
    attach_outcome(r, std::string(path), std::move(callback));
    return r;
}

xml_node leaf(std::string_view name, std::int64_t v) { return xml_node::leaf(std::string(name), v); }

}  // namespace

online_request buy_item_request(const Item& item, item_callback callback) {
    return make(buy_item_path, {leaf(proto::item_id, item.getId()), leaf(proto::item_price, item.getPrice())},
                std::move(callback));
}

online_request sell_item_request(int item_id, item_callback callback) {
    // The price is looked up by id here, unlike in the purchase, which reads it from the item it
    // is handed; the lookup's result is tested before it is used.
    auto item = ItemsDatabase().getItem(item_id);
    return make(sell_item_path, {leaf(proto::item_id, item_id), leaf(proto::item_price, item ? item->getSellPrice() : 0)},
                std::move(callback));
}

online_request equip_item_request(int item_id, int slot_id, item_callback callback) {
    return make(equip_item_path, {leaf(proto::item_id, item_id), leaf(proto::slot_id, slot_id)}, std::move(callback));
}

online_request unequip_item_request(int slot_id, item_callback callback) {
    return make(unequip_item_path, {leaf(proto::slot_id, slot_id)}, std::move(callback));
}

void buy_item(const Item& item, item_callback callback) { push_back(buy_item_request(item, std::move(callback))); }
void sell_item(int item_id, item_callback callback) { push_back(sell_item_request(item_id, std::move(callback))); }
void equip_item(int item_id, int slot_id, item_callback callback) {
    push_back(equip_item_request(item_id, slot_id, std::move(callback)));
}
void unequip_item(int slot_id, item_callback callback) { push_back(unequip_item_request(slot_id, std::move(callback))); }

}  // namespace velmora2::native::network
