#pragma once
// `velmora2.AvatarPicker()`: the native client core's picker of one avatar photo, made afresh for
// every pick. The game shows the device's gallery with it (engine/device/image_picker.hpp:
// `engine::image_picker().show(picker)`), which hands it the picked photo; then:
//
//   getImage()               the photo as picked, and after `update` the cropped photo (an
//                            image of the core, native/core/image.hpp); null before a photo;
//   update(scale, area)      crops the photo: `area` is a rectangle in display pixels measured
//                            from the top-left corner of the photo as it was shown, `scale` the
//                            shown size over the photo's natural size (a photo shown pixel for
//                            pixel has scale 1), as the avatar crop view hands them back. The
//                            part kept is area / scale in the photo's pixels, its corner and its
//                            sides rounded to whole pixels (a square stays one), cut to the
//                            photo. A scale that is not a finite number above 0, or an area
//                            that misses the photo, is logged and leaves the photo as it was;
//   upload()                 sends the photo (cropped or whole) to the game server
//                            (native/network/avatar_upload.hpp);
//   getFallbackProxy()       the signal notified, once per upload the server took, with the id
//                            it made; after the answer's player state was taken in. An upload
//                            the server refuses is logged and notifies nothing.
//
// A picker that goes drops the answers of its uploads (the server has stored them all the same).

#include <memory>
#include <string>

#include "engine/device/image_picker.hpp"
#include "engine/widgets/geometry.hpp"
#include "native/core/image.hpp"
#include "native/core/signal.hpp"

namespace velmora2 {

class avatar_picker : public engine::image_receiver, public std::enable_shared_from_this<avatar_picker> {
public:
    ImagePtr getImage() const { return image_; }
    void update(double scale, engine::rect area);
    void upload();
    signal_proxy<std::string> getFallbackProxy() const { return generated_.proxy(); }

    // The gallery's hand-over.
    void take(engine::gallery_photo_ptr photo) override;

    int upload_count() const { return uploads_; }

private:
    ImagePtr image_;
    native_signal_source<std::string> generated_;
    int uploads_ = 0;
};

std::shared_ptr<avatar_picker> AvatarPicker();

}  // namespace velmora2
