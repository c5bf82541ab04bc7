#pragma once
// The device's image picker: the photo gallery from which the player picks a picture.
//
// Headless, the gallery is a folder of the computer (`set_folder`: the app's option or the
// data folder's "gallery" folder; a test's temporary folder). It offers the folder's pictures:
// the plain files whose names end in ".png", ".jpg" or ".jpeg" (any letter case), sorted by
// name; links, folders, hidden files (a leading ".") and names with control characters are
// not offered. The listing reads each file's header only (engine/core/image_header.hpp) to show
// its format and size.
//
// Which picture the player taps the next time the gallery opens is set beforehand: `choose`
// takes the name of an offered picture (and refuses any other), `choose_nothing` makes the
// player close the gallery without one. A choice is used by one opening.
//
// `show(receiver)` opens the gallery and returns when it has closed, with a result code:
//   image_picked (10)     the photo was handed to the receiver before `show` returned;
//   image_too_large (3)   the file is over `image_max_bytes` (4 MiB): nothing of it is read;
//   image_refused (4)     by its header not a PNG or JPEG, or a side of 0 or over
//                         `image_max_side` pixels, or it cannot be read (gone since the choice,
//                         a link or no plain file in its place): logged as an error;
//   image_cancelled (0)   closed without a photo.
// The picked file is opened afresh (no link followed), read within the bound, and its header
// read again from the bytes read, so what is handed over is what was checked. Its bytes are
// handed over as they are: nothing beyond the header is ever decoded.
//
// While the engine's record switch is on each opening is kept in `openings()`, in order.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/image_header.hpp"

namespace engine {

inline constexpr int image_cancelled = 0;
inline constexpr int image_too_large = 3;
inline constexpr int image_refused = 4;
inline constexpr int image_picked = 10;

inline constexpr std::uint64_t image_max_bytes = std::uint64_t(4) << 20;
inline constexpr std::uint32_t image_max_side = 16384;

// A picture the gallery offers. `header` is none for a file whose header is no PNG or JPEG.
struct gallery_entry {
    std::string name;
    std::uint64_t bytes = 0;
    std::optional<image_header> header;
    friend bool operator==(const gallery_entry&, const gallery_entry&) = default;
};

// A picked photo: the file's name and bytes and what its header says.
struct gallery_photo {
    std::string name;
    image_header header;
    std::string bytes;
};
using gallery_photo_ptr = std::shared_ptr<const gallery_photo>;

// What the gallery hands the picked photo to (the game's avatar picker).
class image_receiver {
public:
    virtual ~image_receiver() = default;
    virtual void take(gallery_photo_ptr photo) = 0;
};

// One opening of the gallery, for tests: the picture tapped ("" for none) and the result.
struct gallery_opening {
    std::string name;
    int result = image_cancelled;
    friend bool operator==(const gallery_opening&, const gallery_opening&) = default;
};

class image_picker_service {
public:
    void set_folder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    // The pictures offered now; none when no folder is set or it cannot be read.
    std::vector<gallery_entry> pictures() const;

    // False (nothing changes) for a name the gallery does not offer now.
    bool choose(std::string_view name);
    void choose_nothing() { choice_.reset(); }
    const std::optional<std::string>& choice() const { return choice_; }

    int show(image_receiver& receiver);
    const std::vector<gallery_opening>& openings() const { return openings_; }

private:
    int pick(const std::string& name, image_receiver& receiver);

    std::filesystem::path folder_;
    std::optional<std::string> choice_;
    std::vector<gallery_opening> openings_;
};

image_picker_service& image_picker();

}  // namespace engine
