// The simulated server's avatar uploads (native/server/simulated_server.hpp): the photo is
// checked by its header, stored under the world's folder and answered with the id made for it.

#include <string>

#include "engine/core/digest.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/image_header.hpp"
#include "engine/core/log.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

// Checks run from the message's fields to the encoded size, the decoded bytes, the header and
// finally the crop, so later steps can rely on earlier ones. Each refusal returns before world_ or
// player is changed, so a failed upload leaves both as they were. After the file is written, the
// counter, the player's list and the current avatar id move together, and save() follows once they
// agree.
xml_node simulated_server::upload_avatar(account& player, const xml_node& body) {
    const xml_node* image = body.child(proto::avatar_image);
    const xml_node* crop = body.child(proto::avatar_crop);
    if (!image || !image->type || !crop) return refusal(proto::error_bad_request, "uploadAvatar without an image and its crop");
    const auto format = engine::image_format_named(*image->type);
    if (!format) return refusal(proto::error_image_refused, "an avatar is a PNG or JPEG image");
    // Measured before it is decoded: base64 makes 4 characters of every 3 bytes.
    const std::string text = image->text_form();
    // Rounds up to whole groups: a limit of 10 bytes would allow 16 characters, which can decode
    // to 12 bytes. The decoded size is therefore checked again below.
    if (text.size() > (proto::avatar_max_bytes + 2) / 3 * 4)
        return refusal(proto::error_image_refused, "an avatar is at most " + std::to_string(proto::avatar_max_bytes >> 20) + " MiB");
    auto bytes = engine::base64_decode(text);
    if (!bytes) return refusal(proto::error_bad_request, "the avatar's image is not base64");
    if (bytes->size() > proto::avatar_max_bytes)
        return refusal(proto::error_image_refused, "an avatar is at most " + std::to_string(proto::avatar_max_bytes >> 20) + " MiB");
    const auto header = engine::read_image_header(*bytes);
    if (!header || header->format != *format) return refusal(proto::error_image_refused, "the avatar is not the image its type says");
    const std::int64_t w = header->width, h = header->height;
    if (w > proto::avatar_max_side || h > proto::avatar_max_side)
        return refusal(proto::error_image_refused, "an avatar's sides are at most " + std::to_string(proto::avatar_max_side) + " pixels");
    const auto x = integer_field(crop, proto::crop_x), y = integer_field(crop, proto::crop_y);
    const auto cw = integer_field(crop, proto::crop_width), ch = integer_field(crop, proto::crop_height);
    // Subtracting avoids the overflow that x + width could hit with huge values. In a photo 100
    // wide, a crop of 40 allows x up to 60, and a crop of 120 gives -20, which refuses every x.
    if (!x || !y || !cw || !ch || *x < 0 || *y < 0 || *cw < 1 || *ch < 1 || *x > w - *cw || *y > h - *ch)
        return refusal(proto::error_bad_request, "the avatar's crop does not lie inside its photo");

    server_world::uploaded_avatar avatar;
    avatar.number = world_.avatars_made + 1;
    avatar.format = *format;
    avatar.width = w;
    avatar.height = h;
    avatar.crop_x = *x;
    avatar.crop_y = *y;
    avatar.crop_width = *cw;
    avatar.crop_height = *ch;
    if (!engine::files().write(server_world::avatar_file(avatar), *bytes)) {
        engine::logs().error("simulated server: avatar " + avatar.id() + " could not be stored");
        return refusal(proto::error_image_refused, "the avatar could not be stored");
    }
    // The number is used up only after the write succeeds, so a failed one is offered again to the
    // next upload.
    world_.avatars_made = avatar.number;
    player.avatars.push_back(avatar);
    // New avatars go to the back, so the front is the oldest. Its file is removed first because
    // the path is built from the entry being erased.
    while (player.avatars.size() > avatars_kept) {
        engine::files().remove(server_world::avatar_file(player.avatars.front()));
        player.avatars.erase(player.avatars.begin());
    }
    player.avatar_id = avatar.id();
    save();
    auto reply = player_reply(player);
    reply.children.push_back(leaf(proto::avatar_id, player.avatar_id));
    return reply;
}

}  // namespace velmora2::native
