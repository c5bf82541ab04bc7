#pragma once
// The upload of an avatar photo ("/api/uploadAvatar.do", native/server/protocol.hpp): the
// photo's file as picked, in base64 under its format, with the part of it to keep (its crop,
// or the whole photo when it has none).
//
// `on_id(id)` runs once, with the id the server made for the avatar, after the answer's player
// state was taken in (so the player's `getAvatarId()` already holds it). A refusal is logged
// and handled here (it never ends in the critical-error callback), and so is an answer without
// an id: then nothing runs. A request without a readable answer waits in the queue and goes
// again with `repeat_last_request`; a queue reset drops it with its callback.

#include <functional>
#include <string>

#include "native/core/image.hpp"
#include "native/network/request.hpp"

namespace velmora2::native::network {

online_request upload_avatar_request(const Image& image, std::function<void(const std::string& id)> on_id);

}  // namespace velmora2::native::network
