// The headless gallery: what a folder offers, the choice used by one opening, and each result
// code (picked, too large, refused, closed) with nothing read beyond the bound.

#include "engine/device/image_picker.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/images.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::gallery_opening;
using engine::image_format;

// Gives each test a gallery pointed at its own temporary folder, plus a receiver that keeps
// whatever the gallery hands over.
class image_picker : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        engine::image_picker().set_folder(folder.path());
    }
    // The stream closes when f goes out of scope, so the file is complete on disk on return.
    // Binary mode keeps the byte count equal to bytes.size(), which the size checks rely on.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream f(folder.path() / name, std::ios::binary);
        f << bytes;
    }

    // Keeps photos in the order of delivery. An empty list therefore proves that no opening
    // delivered anything.
    struct receiver : engine::image_receiver {
        std::vector<engine::gallery_photo_ptr> taken;
        void take(engine::gallery_photo_ptr photo) override { taken.push_back(std::move(photo)); }
    };

    velmora_test::temp_dir folder;
    receiver got;
};

TEST_F(image_picker, the_folder_offers_its_pictures_by_name_with_their_header_sizes) {
    // Written out of order, so the sorted result must come from the names. The capital extension
    // shows that matching ignores case, and c.jpeg is listed on its name alone, with no header
    // since its content is not a picture.
    put("b.JPG", velmora_test::jpeg_start(800, 600));
    put("a.png", velmora_test::tiny_png(64, 48));
    put("c.jpeg", "not a jpeg at all");
    put("notes.txt", "text");
    // From here on the names end in .png but the entries are hidden, a folder, a link and a pipe,
    // so the kind of entry counts as well as the name. Opening a pipe for reading normally blocks
    // until a writer appears, so the listing has to rule it out without such an open.
    put(".hidden.png", velmora_test::tiny_png(2, 2));
    fs::create_directory(folder.path() / "folder.png");
    fs::create_symlink(folder.path() / "a.png", folder.path() / "link.png");
    ::mkfifo((folder.path() / "pipe.png").c_str(), 0600);

    const auto pictures = engine::image_picker().pictures();
    std::vector<std::string> names;
    for (const auto& p : pictures) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.JPG", "c.jpeg"})) << "plain picture files only";
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].header, (engine::image_header{image_format::png, 64, 48}));
    EXPECT_EQ(pictures[0].bytes, velmora_test::tiny_png(64, 48).size());
    EXPECT_EQ(pictures[1].header, (engine::image_header{image_format::jpeg, 800, 600}));
    EXPECT_FALSE(pictures[2].header.has_value());

    // A choice must be one of the offered names. Text files, paths leading out of the folder and
    // links are turned down, and a failed choose leaves no choice behind.
    EXPECT_FALSE(engine::image_picker().choose("notes.txt"));
    EXPECT_FALSE(engine::image_picker().choose("../a.png"));
    EXPECT_FALSE(engine::image_picker().choose("link.png"));
    EXPECT_FALSE(engine::image_picker().choice().has_value());
}

TEST_F(image_picker, each_result_code_and_a_choice_used_by_one_opening) {
    const std::string png = velmora_test::tiny_png(64, 48);
    put("a.png", png);
    // The third argument adds padding to the picture. Here the padding alone already equals the
    // limit, so the whole file is over it.
    put("big.png", velmora_test::tiny_png(4, 4, engine::image_max_bytes));
    // Lands exactly on the limit: the padding is the limit less the bare picture and less 12, the
    // length, type and checksum fields that a PNG chunk puts around its data.
    put("edge.png", velmora_test::tiny_png(4, 4, engine::image_max_bytes - velmora_test::tiny_png(4, 4).size() - 12));
    // The content decides, not the extension: this one is listed and can be chosen, but is refused
    // when opened.
    put("fake.jpg", "GIF89a, named as a JPEG");
    put("empty.png", velmora_test::tiny_png(0, 5));
    // One pixel past the widest side accepted; widest.jpg with 16384 sits right on the bound.
    put("huge.jpg", velmora_test::jpeg_start(16385, 100));
    put("widest.jpg", velmora_test::jpeg_start(16384, 1));
    auto& gallery = engine::image_picker();

    // An empty choice stands for opening the gallery without choosing first, which counts as the
    // user closing it.
    struct row {
        std::optional<std::string> choice;
        int result;
    };
    const row rows[] = {{std::nullopt, engine::image_cancelled},
                        {"a.png", engine::image_picked},
                        {"big.png", engine::image_too_large},
                        {"edge.png", engine::image_picked},
                        {"fake.jpg", engine::image_refused},
                        {"empty.png", engine::image_refused},
                        {"huge.jpg", engine::image_refused},
                        {"widest.jpg", engine::image_picked}};
    std::vector<gallery_opening> expected;
    for (const auto& r : rows) {
        if (r.choice) {
            ASSERT_TRUE(gallery.choose(*r.choice)) << *r.choice;
        }
        EXPECT_EQ(gallery.show(got), r.result) << r.choice.value_or("nothing");
        // Holds for each row, so a refused or oversized picture uses up the choice just as a
        // picked one does.
        EXPECT_FALSE(gallery.choice().has_value()) << "a choice is used by one opening";
        expected.push_back({r.choice.value_or(""), r.result});
    }
    EXPECT_EQ(gallery.openings(), expected);
    // The three are a.png, edge.png and widest.jpg in row order, which is what the indexes below
    // refer to.
    ASSERT_EQ(got.taken.size(), 3u) << "only picked photos reach the receiver";
    EXPECT_EQ(got.taken[0]->name, "a.png");
    EXPECT_EQ(got.taken[0]->bytes, png);
    EXPECT_EQ(got.taken[0]->header, (engine::image_header{image_format::png, 64, 48}));
    EXPECT_EQ(got.taken[1]->bytes.size(), engine::image_max_bytes) << "4 MiB exactly is not too large";
    EXPECT_EQ(got.taken[2]->header.width, 16384u);
    // The refusals are fake.jpg, empty.png and huge.jpg. Neither the cancelled opening nor the
    // oversized picture logs an error.
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 3u) << "each refusal is logged";
}

TEST_F(image_picker, a_picture_gone_or_replaced_by_a_link_after_the_choice_is_refused) {
    put("a.png", velmora_test::tiny_png(8, 8));
    put("b.png", velmora_test::tiny_png(8, 8));
    auto& gallery = engine::image_picker();
    ASSERT_TRUE(gallery.choose("a.png"));
    // The file was present when chosen, so only a fresh look at opening time can notice that it is
    // gone.
    fs::remove(folder.path() / "a.png");
    EXPECT_EQ(gallery.show(got), engine::image_refused);
    ASSERT_TRUE(gallery.choose("b.png"));
    fs::remove(folder.path() / "b.png");
    velmora_test::temp_dir elsewhere;
    // The target is a valid picture, so being reached through a link is the only reason left to
    // refuse it. The temporary stream closes at the end of the statement, before the link is made.
    std::ofstream(elsewhere.path() / "secret.png", std::ios::binary) << velmora_test::tiny_png(8, 8);
    fs::create_symlink(elsewhere.path() / "secret.png", folder.path() / "b.png");
    EXPECT_EQ(gallery.show(got), engine::image_refused) << "no link is followed";
    EXPECT_TRUE(got.taken.empty());
}

TEST_F(image_picker, without_a_folder_the_gallery_is_empty_and_closes) {
    // An empty path replaces the folder given in SetUp; with nothing to choose from, show reports
    // a cancel and not an error.
    engine::image_picker().set_folder({});
    EXPECT_TRUE(engine::image_picker().pictures().empty());
    EXPECT_EQ(engine::image_picker().show(got), engine::image_cancelled);
}

}  // namespace
