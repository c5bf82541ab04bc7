/*
 * Moves store receipts into a queue for each provider and empties those queues through the server
 * one request at a time. A report enters at receipts_reported, which queues it and calls
 * send_next; that picks the oldest waiting receipt and send wraps it in a request whose callbacks
 * are answered and refused. Those take the receipt out through checked and call send_next again,
 * so a backlog drains itself. The session's verifying flag is the one gate on this loop. Until
 * install has run, send_pending does nothing.
 */
#include "game/scripts/velmora2/billing.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/store/purchase_service.hpp"
#include "game/scripts/android/play/cache.hpp"
#include "game/scripts/ios/inapp/cache.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/network/network.hpp"
#include "native/network/store_requests.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::billing {

namespace {

namespace proto = native::protocol;

struct process_state {
    bool installed = false;
    engine::purchase_service::listener_id listener = 0;
    // The store's listener goes with the game's records, so that the game of a next start
    // installs its own in its place.
    ~process_state() {
        // A listener id of 0 means none was registered, so a record that never saw install leaves
        // the store alone.
        if (listener) engine::store().remove_listener(listener);
    }
};
process_state& process() { return process_record<process_state>(); }

// Dropped by the full reset with the request it sent.
struct session_state {
    // Raised by send and lowered by both callbacks. It has to be dropped together with the
    // request: left raised with no answer to come, it would make send_next return at once from
    // then on.
    bool verifying = false;
};
session_state& session() { return session_record<session_state>(); }

// The queues, loaded by their modules the first time they are asked for.
ios::inapp::cache& app_store_queue() {
    util::require(ios::inapp::module);
    return ios::inapp::queue();
}
android::play::cache& play_queue() {
    util::require(android::play::module);
    return android::play::queue();
}

// The receipt with the server.
struct app_store_entry {
    // Held as copies, because the entry lives on in the request's callbacks while the queue may
    // change.
    std::string product_id;
    std::string receipt;
};
using sent_entry = std::variant<app_store_entry, android::play::transaction>;

// Two orders give "id1 order1, id2 order2"; a transaction without orders gives "no order", so the
// log line is never left blank.
std::string ids_of(const android::play::transaction& tx) {
    std::string out;
    for (const auto& o : tx.orders) out += (out.empty() ? "" : ", ") + engine::log_safe(o.id) + " " + engine::log_safe(o.order_id);
    return out.empty() ? std::string("no order") : out;
}

std::string ids_of(const sent_entry& e) {
    if (const auto* a = std::get_if<app_store_entry>(&e)) return engine::log_safe(a->product_id);
    return ids_of(std::get<android::play::transaction>(e));
}

// Takes the answered receipt out of its queue, if it is still the oldest there.
void checked(const sent_entry& e) {
    if (const auto* a = std::get_if<app_store_entry>(&e)) {
        auto& q = app_store_queue();
        auto next = q.state.find(a->product_id);
        // tx_checked is told only the product, not the receipt, so this comparison is what ties
        // the removal to the receipt that was answered.
        if (next != q.state.end() && next->second.front() == a->receipt) q.tx_checked(a->product_id);
        return;
    }
    const auto& tx = std::get<android::play::transaction>(e);
    auto& q = play_queue();
    if (const auto* oldest = q.get_unchecked_tx(); oldest && *oldest == tx) q.tx_checked(android::play::pairs_of(tx));
    // Runs even when the transaction is no longer the oldest, and for refused receipts too:
    // queued_already then turns away a later report of the same order.
    for (const auto& o : tx.orders) q.add_order(o.order_id);
}

// Declared early because the callbacks call it while it reaches them through send.
void send_next();

void answered(const sent_entry& e) {
    engine::logs().info("billing: the server confirmed " + ids_of(e));
    // The order matters: the receipt must leave the queue and the flag must be down before
    // send_next, which would otherwise pick the same receipt again or return at once.
    checked(e);
    session().verifying = false;
    send_next();
}

bool refused(const sent_entry& e, const request_error& error) {
    session().verifying = false;
    if (error.code == proto::error_receipt_refused) {
        engine::logs().error("billing: the server refused the receipt of " + ids_of(e) + "; it is dropped");
        checked(e);
        send_next();
        return true;
    }
    // No send_next here: the receipt is still the oldest, so it would go straight out again. With
    // the flag down, the next send_pending or store report tries it.
    engine::logs().error("billing: the receipt of " + ids_of(e) + " was refused with code " + std::to_string(error.code) +
                         "; it waits for the next login");
    return true;
}

void send(sent_entry e, native::network::store_receipt r) {
    auto request = native::network::verify_purchase_request(r);
    // Each callback captures its own copy of the entry, so neither depends on the queue or on this
    // call's locals.
    request.on_completed = [e](const xml_node&) { answered(e); };
    request.on_server_error = [e](const request_error& error) { return refused(e, error); };
    session().verifying = true;
    engine::logs().info("billing: sending the receipt of " + ids_of(e));
    native::network::push_back(std::move(request));
}

void send_next() {
    if (session().verifying) return;
    // Google Play gets its turn only when no App Store receipt waits.
    if (auto next = app_store_queue().get_next_tx()) {
        native::network::store_receipt r;
        r.store = std::string(engine::app_store_provider);
        r.receipt = next->second;
        send(app_store_entry{next->first, next->second}, std::move(r));
        return;
    }
    if (const auto* tx = play_queue().get_unchecked_tx()) {
        native::network::store_receipt r;
        r.store = std::string(engine::google_play_provider);
        r.data = tx->data;
        r.signature = tx->signature;
        // The transaction is copied into the entry, so the queue's pointer is not needed after
        // this call.
        send(*tx, std::move(r));
    }
}

bool queued_already(const android::play::cache& q, const std::string& order_id) {
    if (q.has_order(order_id)) return true;
    return std::any_of(q.state.transactions.begin(), q.state.transactions.end(), [&](const android::play::transaction& tx) {
        return std::any_of(tx.orders.begin(), tx.orders.end(), [&](const android::play::order& o) { return o.order_id == order_id; });
    });
}

void receipts_reported(const std::vector<engine::purchase_record>& list) {
    // Any provider other than the App Store is handled as Google Play.
    const bool app_store = engine::store().provider_name() == engine::app_store_provider;
    for (const auto& r : list) {
        if (app_store) {
            app_store_queue().add_tx(r.item_id, engine::app_store_receipt(r));
            continue;
        }
        auto& q = play_queue();
        if (queued_already(q, r.order_id)) {
            engine::logs().info("billing: order " + engine::log_safe(r.order_id) + " is handled already");
            continue;
        }
        q.add_tx(r.data, r.signature, {{r.item_id, r.order_id, r.state}});
    }
    // One call serves the whole list: it starts the first receipt, and the answers bring on the
    // rest. With a request already out it does nothing.
    send_next();
}

}  // namespace

void install() {
    auto& p = process();
    if (p.installed) return;
    // Keeps a second call from adding a second listener, which would report every receipt twice.
    p.installed = true;
    app_store_queue();
    play_queue();
    engine::purchase_listener l;
    l.purchases_data_updated = receipts_reported;
    p.listener = engine::store().add_listener(std::move(l));
}

bool installed() { return process().installed; }

void send_pending() {
    if (!process().installed) return;
    send_next();
}

bool verifying() { return session().verifying; }

}  // namespace velmora2::billing
