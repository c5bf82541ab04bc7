/*
 * Packs a picked photo and its crop into one upload request and hands the id in the reply to the
 * caller. The image bytes go out as they are, in base64, and the crop travels beside them as four
 * numbers; no pixels are cut here. The caller's function is reached only through a reply that
 * carries an id.
 */
#include "native/network/avatar_upload.hpp"

#include <memory>

#include "engine/core/digest.hpp"
#include "engine/core/log.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

online_request upload_avatar_request(const Image& image, std::function<void(const std::string& id)> on_id) {
    namespace proto = native::protocol;
    // Without a crop the rectangle covers the whole photo: an 800 by 600 image sends 0, 0, 800,
    // 600, so the crop element is present in either case.
    const pixel_rect crop = image.crop().value_or(pixel_rect{0, 0, image.width(), image.height()});
    xml_node picture = xml_node::leaf(std::string(proto::avatar_image), engine::base64_encode(image.bytes()));
    picture.type = std::string(engine::image_format_name(image.format()));
    online_request r;
    r.url = std::string(proto::upload_avatar_path);
    r.body = xml_node::element(std::string(proto::request_root),
                               {std::move(picture),
                                xml_node::element(std::string(proto::avatar_crop),
                                                  {xml_node::leaf(std::string(proto::crop_x), crop.x),
                                                   xml_node::leaf(std::string(proto::crop_y), crop.y),
                                                   xml_node::leaf(std::string(proto::crop_width), crop.width),
                                                   xml_node::leaf(std::string(proto::crop_height), crop.height)})});
    auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(on_id));
    r.on_completed = [shared](const xml_node& reply) {
        const xml_node* id = reply.child(proto::avatar_id);
        // A missing id element and an empty one are treated alike, so on_id never receives an
        // empty id.
        if (!id || id->text_form().empty()) {
            engine::logs().error("avatar upload: the answer carries no avatar id");
            return;
        }
        // The condition takes the callback out of the shared slot and tests it in one go, so an
        // empty on_id is skipped and its captures are released after the call.
        if (auto cb = std::move(*shared)) cb(id->text_form());
    };
    r.on_server_error = [](const request_error& e) {
        engine::logs().error("avatar upload refused by the server (code " + std::to_string(e.code) + ")");
        return true;
    };
    return r;
}

}  // namespace velmora2::native::network
