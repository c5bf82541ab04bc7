#pragma once
// `ui.news_modal` (module scripts/ui/modal/news_modal): one news item of the game server,
// framed as an incoming transmission: a title, a picture loaded from a URL, a scrolling rich
// text and a Read On button (RESULT_COMMENT) that opens the item's link or, without one, the
// game's fan page. The close button and Back give RESULT_CANCEL.
//
// `show` shows it as a dialog: once it ends, the modal view is closed first; then the link opens
// (for Read On), and then the caller's handler hears the result (not after the full reset). The
// link and the picture come from the server: only "http:" and "https:" URLs are opened or
// fetched; anything else is logged and ignored (Read On then opens nothing at all).
//
// The frame builder `build_abstract_view` is shared with the game update notice, which adds
// its own row of buttons to the frame's column and runs `resize`.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/widgets/server_links.hpp"
#include "native/remote_picture/remote_picture.hpp"

namespace ui {

// The news frame: a full-screen root with two transmission strips beneath the frame.
struct news_frame {
    engine::widget_ptr root;
    std::shared_ptr<engine::picture> strip_top;     // fills the band above the frame
    std::shared_ptr<engine::picture> strip_bottom;  // the band below, direction reversed
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::vertical_layout> layout;  // the frame's column; callers append rows
    std::shared_ptr<engine::picture> icon;            // the backlight, the icon its child
    std::shared_ptr<engine::text_label> incoming;     // "KEY_NEWS_INCOMING_TRANSMISSION"
    std::shared_ptr<engine::rich_text_label> title;
    std::shared_ptr<engine::image_button> close_button;  // null for an arbitrary frame
    std::shared_ptr<velmora2::RemotePicture> picture;
    std::shared_ptr<engine::busy_spinner> spinner;  // null without a download
    std::shared_ptr<engine::frame> text_frame;
    std::shared_ptr<engine::scroll_area> scroll;
    std::shared_ptr<engine::rich_text_label> text;
    // Places the frame (centred vertically, at its preferred height) and the strips again.
    std::function<void()> resize;
};

// The strips' effect and its direction setting.
inline constexpr std::string_view transmission_effect = "transmission";
inline constexpr std::string_view transmission_effect_reversed = "transmission direction=1";

enum class news_modal_result { RESULT_CANCEL = 0, RESULT_COMMENT = 1 };

class news_modal : public core::dialog<news_modal_result> {
public:
    static constexpr core::view_type kind_name = "ui.news_modal";

    using result_code = news_modal_result;
    using enum result_code;

    // Creates the modal and shows it as a dialog (above).
    static std::shared_ptr<news_modal> show(std::string title, std::string text, std::optional<std::string> img_url,
                                            std::optional<std::string> external_url,
                                            core::result_handler<news_modal> on_result = {});
    // Builds without showing.
    static std::shared_ptr<news_modal> create(std::string title, std::string text, std::optional<std::string> img_url,
                                              std::optional<std::string> external_url);

    // Builds the news frame for `owner` (whose subscriptions it keeps). `title` and `text` are
    // mark-up; an arbitrary frame has no close button, else `on_close` runs on its click.
    static news_frame build_abstract_view(core::view& owner, std::string title, std::string text,
                                          std::optional<std::string> img_url, bool is_arbitrary,
                                          std::function<void()> on_close = nullptr);

    engine::widget_ptr build_ui(std::string title, std::string text, std::optional<std::string> img_url,
                                std::optional<std::string> external_url);

    void back() override;

    struct ui_record {
        news_frame frame;
        std::shared_ptr<engine::container_button> comment;  // Read On
    } ui;

    std::optional<std::string> external_url;
};

// Opens a URL that came from the server when it is http or https; logs and ignores it
// otherwise (game/scripts/ui/widgets/server_links.hpp).
using widgets::open_server_url;

}  // namespace ui
