/*
 * Builds the page of one news item and keeps its text area as tall as the other parts allow.
 * `create` stores the item and the parent before calling `build`, which reads both. `build`
 * measures `h_max` on the empty frame, fills the report from top to bottom and ends with
 * `fit_text`, which runs again once the large picture's image is in. The callbacks given to the
 * widgets hold the page weakly, so the widgets it owns never keep it alive.
 */
#include "game/scripts/ui/widgets/news_report.hpp"

#include <algorithm>
#include <utility>

#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/chat_parts.hpp"
#include "game/scripts/ui/widgets/server_links.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "native/core/server_time.hpp"

namespace ui::widgets {

// The caller has to keep the returned struct for as long as the picture is shown: `loaded` is a
// scoped connection, and once it is dropped neither the spinner is hidden nor `on_loaded` run.
news_picture load_news_picture(std::string_view placeholder, const std::string& url, std::string_view what,
                               std::function<void(velmora2::RemotePicture&)> on_loaded) {
    news_picture p;
    p.picture = std::make_shared<velmora2::RemotePicture>();
    p.picture->set_texture(std::string(placeholder));
    // Both an empty address and one that is not a web address return here, with `spinner` null and
    // `loaded` unconnected, so `on_loaded` never runs for them.
    if (url.empty() || !engine::is_web_url(url)) {
        if (!url.empty()) download_server_picture(*p.picture, url, what);  // logs and ignores it
        return p;
    }
    p.spinner = std::make_shared<engine::busy_spinner>();
    p.spinner->set_id("spinner");
    p.spinner->set_self_anchor({0.5, 0.5});
    p.spinner->set_parent_anchor({0.5, 0.5});
    p.picture->add_child(p.spinner);
    // The handler does not extend the spinner's life. If the spinner is already gone, only the
    // hide is skipped and `on_loaded` still runs.
    std::weak_ptr<engine::busy_spinner> weak_spinner = p.spinner;
    // Connected before the download is started below, so that an image that arrives at once is not
    // missed.
    p.loaded = p.picture->downloaded.connect_scoped([weak_spinner, on_loaded = std::move(on_loaded)](velmora2::RemotePicture& pic) {
        if (auto s = weak_spinner.lock()) s->hide();
        if (on_loaded) on_loaded(pic);
    });
    download_server_picture(*p.picture, url, what);
    return p;
}

// Gives the age at the moment of the call. `build` puts it in the label once, and the page does
// not refresh it while it stays open.
std::string news_age(const velmora2::news_item& item) {
    return format::time_passed(velmora2::server_time(), static_cast<double>(item.timestamp));
}

// The page must be owned by a `shared_ptr` before `build` runs, because `build` calls
// `weak_from_this`. Called from a constructor, that would give an empty pointer and the callbacks
// would do nothing.
std::shared_ptr<news_report> news_report::create(const std::shared_ptr<inbox_parent>& parent,
                                                 std::optional<std::string> back_text, velmora2::news_item item) {
    auto page = std::make_shared<news_report>();
    page->item = std::move(item);
    page->parent_ = parent;
    page->build(parent, back_text);
    return page;
}

// The order of the steps matters: `h_max` is taken before the frame gets its content, and the text
// is fitted only after every other part is in the report.
void news_report::build(const std::shared_ptr<inbox_parent>& parent, const std::optional<std::string>& back_text) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    widget_ = std::make_shared<engine::widget>();
    widget_->set_id("news_page");
    ui.layout = std::make_shared<engine::vertical_layout>();
    ui.layout->set_spacing(cfg.vspacing);

    // Title bar.
    ui.title_bar = std::make_shared<engine::frame>();
    ui.title_bar->set_id("title_bar");
    ui.title_bar->set_texture(std::string(title_bar_texture));
    ui.caption = parts::label("caption", "small_hl", engine::messages().lookup("KEY_INBOX_NAVIGATION_MESSAGE"));
    ui.caption->set_self_anchor({0.5, 0.5});
    ui.caption->set_parent_anchor({0.5, 0.5});
    ui.title_bar->add_child(ui.caption);
    // The taller of the bar's texture and the caption decides: 0.08 and 0.05 give 0.08. The back
    // button does not count towards it.
    const double bar_h = std::max(ui.title_bar->preferred_size().y, ui.caption->preferred_size().y);
    if (back_text) {
        ui.back = std::make_shared<engine::text_button>();
        ui.back->set_id("back");
        ui.back->set_texture(std::string(back_texture));
        ui.back->set_text_style(styles.get("small_hl").build());
        ui.back->set_text(*back_text);
        ui.back->set_self_anchor({0, 0.5});
        ui.back->set_parent_anchor({0.02, 0.5});
        std::weak_ptr<news_report> weak = weak_from_this();
        // `self` is a strong pointer for the length of the call, so the page survives its own
        // removal by `pop_submenu`. A tap after the page or the parent has gone does nothing.
        taps_.push_back(ui.back->clicked.connect_scoped([weak](engine::button&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto p = self->parent_.lock()) p->pop_submenu();
        }));
        ui.title_bar->add_child(ui.back);
    }
    // Fixed at the same `bar_h` that is taken off `h_max` below, so the bar's real height and the
    // height budget agree.
    ui.title_bar->set_height(bar_h);
    ui.title_bar->set_vsize_policy(engine::size_policy::fixed);
    ui.title_bar->set_hsize_policy(engine::size_policy::maximum);
    ui.layout->add_widget(ui.title_bar);

    // Body: the frame, its height limit taken while it is still empty.
    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("report_frame");
    ui.frame->set_texture(std::string(frame_texture));
    ui.frame->set_margins({cfg.hspacing, cfg.hspacing, cfg.vspacing, cfg.vspacing});
    ui.frame->set_width(frame_width);
    ui.frame->set_hsize_policy(engine::size_policy::fixed);
    ui.frame->set_alignment(engine::align::hcenter);
    const engine::edges margins = ui.frame->margins();
    // Measured later, the frame's preferred height would include the report and the limit would
    // shrink with the content. For example, an empty frame of 0.05, margins of 0.01 each, an inbox
    // header of 0.1, a bar of 0.08 and a spacing of 0.01 leave 0.73. A null parent counts as a
    // header of height 0.
    h_max = 1 - ui.frame->preferred_size().y - margins.top - margins.bottom - (parent ? parent->header_height() : 0) -
            bar_h - 2 * cfg.vspacing;

    ui.report = std::make_shared<engine::vertical_layout>();
    ui.report->set_spacing(cfg.vspacing);

    // Header row: icon, title and age.
    auto header = std::make_shared<engine::horizontal_layout>();
    header->set_spacing(cfg.hspacing);
    // No callback is passed for the icon: its arrival only hides the spinner and does not fit the
    // text again.
    ui.icon = load_news_picture(news_icon_placeholder, item.icon_url, "news icon");
    ui.icon.picture->set_id("icon");
    header->add_widget(ui.icon.picture);
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_size_policy(engine::size_policy::maximum);
    ui.title = std::make_shared<engine::rich_text_label>();
    ui.title->set_id("title");
    ui.title->set_text_style(styles.get("inbox_news_item_title").build());
    ui.title->set_text(item.title);
    ui.title->set_hsize_policy(engine::size_policy::maximum);
    column->add_widget(ui.title);
    ui.age = parts::label("age", "inbox_news_item_text", news_age(item));
    ui.age->set_text_alignment(engine::align::left);
    column->add_widget(ui.age);
    header->add_layout(column);
    header->add_widget(parts::hspacer());
    ui.report->add_layout(header);

    // The text in its own scroll area.
    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_id("text_scroll");
    ui.scroll->set_scroll_type(engine::scroll_type::vertical);
    ui.scroll->set_scroll_bar_texture(std::string(chat_parts::scroll_bar_texture));
    ui.scroll->set_margins({0, 0, 0, 0});
    // With a fixed vertical policy the area keeps the height that `fit_text` gives it instead of
    // growing with its text.
    ui.scroll->set_vsize_policy(engine::size_policy::fixed);
    auto text_layout = std::make_shared<engine::vertical_layout>();
    ui.text = std::make_shared<engine::rich_text_label>();
    ui.text->set_id("text");
    ui.text->set_text_style(styles.get("tutorial_text").build());
    ui.text->set_text(item.description);
    // Only text wider than the content is forced to its width; a short line keeps its own. This
    // has to precede `fit_text`, which reads the label's preferred height.
    if (ui.text->preferred_size().x > content_width) ui.text->set_width(content_width);
    text_layout->add_widget(ui.text);
    ui.scroll->set_layout(text_layout);
    // Starts from a known height, so the first `fit_text` has nothing to subtract for the scroll
    // area.
    ui.scroll->set_height(0);
    ui.report->add_widget(ui.scroll);

    // The large picture at the placeholder's aspect, then at the loaded image's.
    std::weak_ptr<news_report> weak = weak_from_this();
    ui.picture = load_news_picture(news_picture_placeholder, item.image_url, "news picture",
                                   [weak](velmora2::RemotePicture& p) {
                                       const engine::vec2 loaded = p.getTextureSize();
                                       // Scales the height to the fixed width: an 800 by 400 image
                                       // becomes 400 * 0.93 / 800 = 0.465 high. A width of 0 would
                                       // divide by zero, so the placeholder's height stays. The
                                       // new height must be set before `fit_text` measures the
                                       // report.
                                       if (loaded.x > 0) p.set_height(loaded.y * content_width / loaded.x);
                                       if (auto self = weak.lock()) self->fit_text();
                                   });
    ui.picture.picture->set_id("picture");
    ui.picture.picture->set_mode(engine::picture_mode::stretch);
    const engine::vec2 placeholder = engine::widget_toolkit().texture(news_picture_placeholder).size;
    // The size is set before any image is in, so the first `fit_text` already reserves room for
    // the picture.
    ui.picture.picture->set_size(content_width,
                                 placeholder.x > 0 ? placeholder.y * content_width / placeholder.x : placeholder.y);
    ui.picture.picture->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    ui.picture.picture->set_alignment(engine::align::hcenter);
    ui.report->add_widget(ui.picture.picture);

    // Read On.
    auto share = velmora2::facebook_sharing::create_button(engine::messages().lookup("KEY_NEWS_COMMENT"), 0,
                                                           [weak](engine::button&) {
                                                               if (auto self = weak.lock()) self->read_on();
                                                           });
    ui.read_on = share.button;
    ui.read_on->set_id("read_on");
    ui.read_on->set_width(read_on_width);
    ui.read_on->set_hsize_policy(engine::size_policy::fixed);
    ui.read_on->set_alignment(engine::align::hcenter);
    ui.report->add_widget(ui.read_on);

    ui.frame->set_layout(ui.report);
    ui.layout->add_widget(ui.frame);
    ui.layout->add_widget(parts::vspacer());
    widget_->set_layout(ui.layout);
    // Every part has its size by now, which `fit_text` needs to work out what is left for the
    // text.
    fit_text();
}

void news_report::fit_text() {
    const double current = ui.scroll->requested_height().value_or(0);
    const double others = ui.report->preferred_size().y - current;
    const double room = h_max - others;
    // When the other parts alone exceed `h_max`, `room` is negative and the area gets height 0.
    ui.scroll->set_height(std::max(0.0, std::min(ui.text->preferred_size().y, room)));
}

// The choice depends only on whether the link is empty. A link that is present goes to
// `open_server_url` and does not fall back to the fan page.
void news_report::read_on() {
    if (!item.url.empty()) open_server_url(item.url, "news link");
    else velmora2::show_fb_page();
}

}  // namespace ui::widgets
