#pragma once
// `velmora2.billing`: the receipt driver of the platform store's gold packs. It keeps every
// receipt the store reports in its platform's queue (ios/inapp/cache.hpp for the App Store,
// android/play/cache.hpp for Google Play) until the game server has answered it, so that a
// purchase is credited even when the app stops before the answer.
//
// - `install()` (once per process, when the shell sets the store up after the first login)
//   loads both queues and listens to the store's receipts: each is queued in the queue of the
//   store's provider (a Google Play order whose id was handled already, or that waits in the
//   queue, is not queued again) and the oldest waiting receipt goes to the server.
// - `send_pending()` (after each game start's login) sends the oldest waiting receipt of either
//   queue, App Store first: what a run before left unanswered goes again.
// - One receipt is with the server at a time ("/api/verifyPurchase.do", written by the native
//   core). Its answer removes it from its queue (`tx_checked`, and for Google Play the order ids
//   recorded as handled) and sends the next. A refusal of the receipt itself (forged, of no
//   pack, not purchased) removes it too, logged: the server's word on it is final. Any other
//   refusal is logged and leaves it queued for the next login; nothing of either ends the game.
//   A request without an answer stays with the native core, which sends it again; the full
//   reset drops it, and the next game start sends the receipt again. The server credits an
//   order once, however often it comes.
// - The log names product ids and order ids only, never receipts or signatures.

namespace velmora2::billing {

void install();
bool installed();
void send_pending();
// A receipt is with the server and has not been answered (in this game start).
bool verifying();

}  // namespace velmora2::billing
