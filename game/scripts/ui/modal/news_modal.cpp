/*
 * Builds the news frame, used by the news dialog itself and by other views that want the same
 * look, and runs the news dialog on top of it. build_abstract_view makes the whole widget tree,
 * connects the close button and the picture download to the owner view, and returns the parts with
 * a resize routine. The caller adds its own rows to the returned layout and then calls resize,
 * since nothing is placed before that. show wraps create and acts on the chosen result before it
 * passes that on to the caller's handler.
 */
#include "game/scripts/ui/modal/news_modal.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/shared.hpp"

namespace ui {

namespace {

using parts::hspacer;
using parts::separator;

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view icon_texture = "ui/ico_news:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_storagefull:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
constexpr std::string_view placeholder_texture = "ui/messaging/modal_news_empty:filtered";
constexpr std::string_view scroll_bar_texture = "ui/scroll:filtered";
constexpr std::string_view text_frame_texture = "ui/frame_modal_light:filtered";
// Sizes here are in the units of the root, which is 1 by 1, so the text frame takes a quarter of
// the height whatever the length of the text.
constexpr double text_height = 0.25;
constexpr double comment_width = 0.4;

// Gives the strip neither place nor size; both come from the resize routine, because they depend
// on the height of the frame.
std::shared_ptr<engine::picture> strip(std::string id, std::string_view effect) {
    auto s = std::make_shared<engine::picture>();
    s->set_id(std::move(id));
    s->set_effect(std::string(effect));
    s->set_mode(engine::picture_mode::stretch);
    return s;
}

}  // namespace

// The owner must be the view that will hold the tree, as it keeps the subscriptions made here.
// With is_arbitrary set there is no close button: the returned pointer stays null and on_close is
// never used.
news_frame news_modal::build_abstract_view(core::view& owner, std::string title, std::string text,
                                           std::optional<std::string> img_url, bool is_arbitrary,
                                           std::function<void()> on_close) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    news_frame f;

    f.root = std::make_shared<engine::widget>();
    f.root->set_origin(0, 0);
    f.root->set_size(1, 1);
    f.strip_top = strip("strip_top", transmission_effect);
    f.strip_bottom = strip("strip_bottom", transmission_effect_reversed);
    f.root->add_child(f.strip_top);
    f.root->add_child(f.strip_bottom);

    f.frame = std::make_shared<engine::frame>();
    f.frame->set_id("frame");
    f.frame->set_texture(std::string(frame_texture));
    // Kept in a variable because the widths of the picture and of the text are both worked out
    // from these margins further down.
    const engine::edges frame_margins{2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing};
    f.frame->set_margins(frame_margins);
    f.layout = std::make_shared<engine::vertical_layout>();
    f.layout->set_spacing(cfg.vspacing);
    f.frame->set_layout(f.layout);
    f.root->add_child(f.frame);

    // Title row.
    auto title_row = std::make_shared<engine::horizontal_layout>();
    title_row->set_spacing(cfg.hspacing);
    f.icon = widgets::picture_with_backlight::create(std::string(icon_texture), std::string(backlight_texture));
    f.icon->set_id("icon");
    title_row->add_widget(f.icon);
    auto title_column = std::make_shared<engine::vertical_layout>();
    title_column->set_size_policy(engine::size_policy::maximum);
    f.incoming = std::make_shared<engine::text_label>();
    f.incoming->set_id("incoming");
    f.incoming->set_text_style(styles.get("modal_window_title_small").build());
    f.incoming->set_text(engine::messages().lookup("KEY_NEWS_INCOMING_TRANSMISSION"));
    title_column->add_widget(f.incoming);
    f.title = std::make_shared<engine::rich_text_label>();
    f.title->set_id("title");
    f.title->set_text_style(styles.get("modal_window_title_med").build());
    f.title->set_text(std::move(title));
    title_column->add_widget(f.title);
    title_row->add_layout(title_column);
    if (!is_arbitrary) {
        f.close_button = std::make_shared<engine::image_button>();
        f.close_button->set_id("close");
        f.close_button->set_texture(std::string(close_texture));
        f.close_button->set_click_sound(std::string(dialog_close_sound));
        // Without a callback the button is still shown, but nothing is connected to it here.
        if (on_close) owner.keep(f.close_button->clicked.connect_scoped([on_close](engine::button&) { on_close(); }));
        title_row->add_widget(f.close_button);
    }
    f.layout->add_layout(title_row);
    f.layout->add_widget(separator("separator"));

    // Picture row: the placeholder at the frame's inner width, its aspect kept.
    auto picture_row = std::make_shared<engine::horizontal_layout>();
    picture_row->add_widget(hspacer());
    f.picture = std::make_shared<velmora2::RemotePicture>();
    f.picture->set_id("picture");
    f.picture->set_texture(std::string(placeholder_texture));
    f.picture->set_mode(engine::picture_mode::stretch);
    const engine::vec2 placeholder = engine::widget_toolkit().texture(placeholder_texture).size;
    // The frame is 1 wide, so its inner width is what the side margins leave. With margins of 0.04
    // on each side that is 0.92, and a placeholder of 460 by 230 gets the height 230 * 0.92 / 460
    // = 0.46. A texture without width would divide by zero, so its own height is taken instead.
    const double picture_width = 1 - frame_margins.left - frame_margins.right;
    const double picture_height = placeholder.x > 0 ? placeholder.y * picture_width / placeholder.x : placeholder.y;
    f.picture->set_size(picture_width, picture_height);
    f.picture->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    picture_row->add_widget(f.picture);
    picture_row->add_widget(hspacer());
    f.layout->add_layout(picture_row);

    // The scrolling text in its light frame.
    f.text_frame = std::make_shared<engine::frame>();
    f.text_frame->set_id("text_frame");
    f.text_frame->set_texture(std::string(text_frame_texture));
    f.text_frame->set_height(text_height);
    f.text_frame->set_vsize_policy(engine::size_policy::fixed);
    auto text_frame_layout = std::make_shared<engine::vertical_layout>();
    f.scroll = std::make_shared<engine::scroll_area>();
    f.scroll->set_id("scroll");
    f.scroll->set_scroll_type(engine::scroll_type::vertical);
    f.scroll->set_scroll_bar_texture(std::string(scroll_bar_texture));
    f.scroll->set_vsize_policy(engine::size_policy::maximum);
    auto scroll_layout = std::make_shared<engine::vertical_layout>();
    f.text = std::make_shared<engine::rich_text_label>();
    f.text->set_id("text");
    f.text->set_text_style(styles.get("tutorial_text").build());
    f.text->set_text(std::move(text));
    const engine::edges scroll_margins = f.text_frame->margins();
    // The text loses the side margins of both frames: 0.04 and 0.03 on each side leave 1 - 0.08 -
    // 0.06 = 0.86.
    const double text_width = 1 - frame_margins.left - frame_margins.right - scroll_margins.left - scroll_margins.right;
    // The width is set only on a text that would be wider than the room, which makes it fit the
    // frame; a shorter one keeps its natural width.
    if (f.text->preferred_size().x > text_width) f.text->set_width(text_width);
    scroll_layout->add_widget(f.text);
    f.scroll->set_layout(scroll_layout);
    text_frame_layout->add_widget(f.scroll);
    f.text_frame->set_layout(text_frame_layout);
    f.layout->add_widget(f.text_frame);
    f.layout->add_widget(separator("separator_bottom"));

    // Placing: the frame centred vertically at its preferred height, the strips in the bands
    // above and below it. Held weakly: the routine is kept by the view, the tree by its root.
    std::weak_ptr<engine::widget> weak_root = f.root;
    std::weak_ptr<engine::frame> weak_frame = f.frame;
    std::weak_ptr<engine::picture> weak_top = f.strip_top, weak_bottom = f.strip_bottom;
    // Safe to call repeatedly, and after the tree is gone, when it does nothing. With a preferred
    // height of 0.6 the frame starts at 0.2, the top strip covers 0 to 0.2 and the bottom strip
    // 0.8 to 1.
    f.resize = [weak_root, weak_frame, weak_top, weak_bottom] {
        auto frame = weak_frame.lock();
        auto top = weak_top.lock();
        auto bottom = weak_bottom.lock();
        if (!frame || !top || !bottom) return;
        // The last call fixed the height through set_size. Without clearing it a taller picture or
        // an added row would not change the measured height.
        frame->clear_height();
        const double h = frame->preferred_size().y;
        const double y = 0.5 - h / 2;
        frame->set_origin(0, y);
        frame->set_size(1, h);
        top->set_origin(0, 0);
        top->set_size(1, y);
        bottom->set_origin(0, y + h);
        bottom->set_size(1, 1 - (y + h));
    };

    if (img_url && !img_url->empty()) {
        // The spinner and the two subscriptions are made only for a web link, because no download
        // that could end the spinner follows for another one.
        if (engine::is_web_url(*img_url)) {
            f.spinner = std::make_shared<engine::busy_spinner>();
            f.spinner->set_id("spinner");
            f.spinner->set_self_anchor({0.5, 0.5});
            f.spinner->set_parent_anchor({0.5, 0.5});
            f.picture->add_child(f.spinner);
            std::weak_ptr<engine::busy_spinner> weak_spinner = f.spinner;
            // The lambda gets its own copy, since the local record is handed to the caller long
            // before the download ends.
            auto resize = f.resize;
            // The picture owns the spinner as a child and the owner view keeps this handler, so
            // the spinner is held weakly and may already be gone when the picture arrives.
            owner.keep(f.picture->downloaded.connect_scoped([weak_spinner, resize](velmora2::RemotePicture& p) {
                if (auto s = weak_spinner.lock()) s->hide();
                const engine::vec2 loaded = p.getTextureSize();
                if (loaded.x > 0) {
                    // The width stays and only the height follows the new picture: at a width of
                    // 0.92 a picture of 1024 by 512 becomes 0.46 high. The requested width is
                    // preferred to the current size. A texture without width is skipped, which
                    // avoids a division by zero and leaves the old height.
                    const double w = p.requested_width().value_or(p.size().x);
                    p.set_height(loaded.y * w / loaded.x);
                }
                // The picture's height changes the frame's preferred height, so the frame is
                // centred again and the strips are fitted to it.
                resize();
            }));
            // Nothing will arrive: the spinner stops, the placeholder stays.
            owner.keep(f.picture->failed.connect_scoped([weak_spinner](velmora2::RemotePicture&) {
                if (auto s = weak_spinner.lock()) s->hide();
            }));
            // Started after both handlers are connected, so that a result is not missed however
            // early it comes.
            widgets::download_server_picture(*f.picture, *img_url, "news picture");
        } else {
            widgets::download_server_picture(*f.picture, *img_url, "news picture");  // logs and ignores it
        }
    }
    return f;
}

std::shared_ptr<news_modal> news_modal::create(std::string title, std::string text, std::optional<std::string> img_url,
                                               std::optional<std::string> external_url) {
    return core::view::builder<news_modal>().build(std::move(title), std::move(text), std::move(img_url),
                                                   std::move(external_url));
}

std::shared_ptr<news_modal> news_modal::show(std::string title, std::string text, std::optional<std::string> img_url,
                                             std::optional<std::string> external_url,
                                             core::result_handler<news_modal> on_result) {
    // Copied first, because external_url is moved into create below while the result handler still
    // needs the link.
    const auto link = external_url;
    return core::show_dialog(
        create(std::move(title), std::move(text), std::move(img_url), std::move(external_url)),
        [link, on_result = std::move(on_result)](std::optional<result_code> chosen) {
            // An empty result compares unequal to RESULT_COMMENT, so a dialog that ended without a
            // choice opens nothing.
            if (chosen == RESULT_COMMENT) {
                // A missing link and an empty one are treated alike: both lead to the Facebook
                // page.
                if (link && !link->empty()) {
                    open_server_url(*link, "news link");
                } else {
                    velmora2::show_fb_page();
                }
            }
            // Called for each outcome, the empty one included, and after the link or page has been
            // opened.
            if (on_result) on_result(chosen);
        });
}

engine::widget_ptr news_modal::build_ui(std::string title, std::string text, std::optional<std::string> img_url,
                                        std::optional<std::string> link) {
    external_url = std::move(link);
    // shared_from_this needs the view to be owned by a shared pointer already, so build_ui cannot
    // run from a constructor. The pointer is weak because the view itself keeps the handlers that
    // use it.
    std::weak_ptr<news_modal> weak = std::static_pointer_cast<news_modal>(shared_from_this());
    // Passing false gives the frame its close button, and the callback ends the dialog just as
    // Back does.
    ui.frame = build_abstract_view(*this, std::move(title), std::move(text), std::move(img_url), false, [weak] {
        if (auto self = weak.lock()) self->done(RESULT_CANCEL);
    });

    auto row = std::make_shared<engine::horizontal_layout>();
    row->add_widget(hspacer());
    // The click only stores the result and ends the dialog; opening the link or page is left to
    // the handler in show. A dialog made with create alone therefore opens nothing by itself.
    auto share = velmora2::facebook_sharing::create_button(
        engine::messages().lookup("KEY_NEWS_COMMENT"), 0,
        util::bind_weak(weak, [](news_modal& self, engine::button&) { self.done(RESULT_COMMENT); }));
    ui.comment = share.button;
    ui.comment->set_id("comment");
    ui.comment->set_width(comment_width);
    ui.comment->set_hsize_policy(engine::size_policy::fixed);
    row->add_widget(ui.comment);
    row->add_widget(hspacer());
    ui.frame.layout->add_layout(row);
    // The first placing of frame and strips. It comes after the comment row is added, so the
    // measured height includes that row.
    ui.frame.resize();
    return ui.frame.root;
}

void news_modal::back() { done(RESULT_CANCEL); }

}  // namespace ui
