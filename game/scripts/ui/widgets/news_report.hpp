#pragma once
// `ui.widgets.news_report`: the page of one news item inside the inbox (an `inbox_submenu`,
// game/scripts/ui/widgets/inbox_tab.hpp), pushed by the news tab over the tabs and the tab bar.
//
// Top to bottom: a title bar "ui/messaging/bar_inbox_navigation:filtered" with, given a
// back text, a back button "ui/messaging/btn_back_name:filtered" (0.02 from the left, `small_hl`)
// that pops the page, and "KEY_INBOX_NAVIGATION_MESSAGE" centred; then, in a frame
// "ui/messaging/frame_chat_bg_main:filtered" 0.96 of the width, the report: a header row (the
// icon, the title as mark-up and the item's age), the full text in a scroll area of its own
// height, the large picture 0.93 of the screen wide (placeholder
// "ui/messaging/modal_news_empty:filtered" at its aspect until the image has loaded, then at the
// image's aspect; a width of 0 keeps the placeholder's height) and the "Read On" button
// ("KEY_NEWS_COMMENT", 0.4 of the width), which opens the item's link, or the game's fan page
// when the item has none.
//
// Height: everything fits in h_max = 1 - the empty frame's height - its margins - the inbox
// header - the title bar - 2 vertical units; the text area takes what the other parts leave of
// h_max (its text's height when that is less) and scrolls a longer text. It is computed when
// the page is built and again when the picture has loaded.
//
// Pictures and the link are the server's: only http and https addresses are downloaded or
// opened (game/scripts/ui/widgets/server_links.hpp); a picture that never loads keeps its
// placeholder and its spinner.
//
// `news_picture` / `load_news_picture` are the news list's rows' icon too.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/inbox_tab.hpp"
#include "native/core/news_archive.hpp"
#include "native/remote_picture/remote_picture.hpp"

namespace ui::widgets {

inline constexpr std::string_view news_icon_placeholder = "ui/messaging/avatar_news_empty:filtered";
inline constexpr std::string_view news_picture_placeholder = "ui/messaging/modal_news_empty:filtered";

// A remote picture with the busy spinner centred on it while its image loads.
struct news_picture {
    std::shared_ptr<velmora2::RemotePicture> picture;
    std::shared_ptr<engine::busy_spinner> spinner;  // null without a download
    engine::scoped_connection loaded;
};

// A picture with `placeholder`; with a non-empty `url` the spinner goes on it and the download
// starts (an address that is not http or https is logged and ignored: no spinner). `on_loaded`
// runs once the image is in, after the spinner has gone.
news_picture load_news_picture(std::string_view placeholder, const std::string& url, std::string_view what,
                               std::function<void(velmora2::RemotePicture&)> on_loaded = {});

// The age of a news item's time: `ui.format.time_passed` from the server's clock now.
std::string news_age(const velmora2::news_item& item);

class news_report final : public inbox_submenu, public std::enable_shared_from_this<news_report> {
public:
    static constexpr std::string_view title_bar_texture = "ui/messaging/bar_inbox_navigation:filtered";
    static constexpr std::string_view back_texture = "ui/messaging/btn_back_name:filtered";
    static constexpr std::string_view frame_texture = "ui/messaging/frame_chat_bg_main:filtered";
    static constexpr double frame_width = 0.96;
    static constexpr double content_width = 0.93;
    static constexpr double read_on_width = 0.4;

    static std::shared_ptr<news_report> create(const std::shared_ptr<inbox_parent>& parent,
                                               std::optional<std::string> back_text, velmora2::news_item item);

    engine::widget_ptr widget() const override { return widget_; }
    void on_close() override {}
    void activated() {}

    // Opens the item's link, or the fan page when it has none.
    void read_on();
    // Sets the text area's height from h_max (above).
    void fit_text();

    velmora2::news_item item;
    double h_max = 0;
    struct ui_record {
        std::shared_ptr<engine::vertical_layout> layout;
        std::shared_ptr<engine::frame> title_bar;
        std::shared_ptr<engine::text_button> back;  // null without a back text
        std::shared_ptr<engine::text_label> caption;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::vertical_layout> report;
        news_picture icon;
        std::shared_ptr<engine::rich_text_label> title;
        std::shared_ptr<engine::text_label> age;
        std::shared_ptr<engine::scroll_area> scroll;
        std::shared_ptr<engine::rich_text_label> text;
        news_picture picture;
        std::shared_ptr<engine::container_button> read_on;
    } ui;

private:
    void build(const std::shared_ptr<inbox_parent>& parent, const std::optional<std::string>& back_text);

    engine::widget_ptr widget_;
    std::weak_ptr<inbox_parent> parent_;
    std::vector<engine::scoped_connection> taps_;
};

}  // namespace ui::widgets
