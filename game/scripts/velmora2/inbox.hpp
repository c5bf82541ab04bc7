#pragma once
// `velmora2.inbox`: the inbox store behind the status panel's inbox badge: the count of unread
// incoming chat messages. `init` marks it initialised (once per game start, after the first
// login), `finalize` empties it and marks it not initialised; the full reset drops it with the
// game start's records.
//
// This form keeps only the count: each received message adds 1, reading a contact's
// conversation subtracts that contact's pending count, never below 0. The stored conversations
// (the file "/home/inbox.db"), the blacklist and the chat observer come with the messaging
// layer.

namespace velmora2::inbox {

void init();
void finalize();
// Empties the store: the count goes to 0.
void clear();
bool initialised();

// The number of unread incoming messages.
int new_conversations();
void message_received();
void conversation_read(int pending);

}  // namespace velmora2::inbox
