/*
 * Builds a column with a row of header buttons above the pages and keeps one page visible. Adding
 * a tab appends its button and its page under the same index. A tap and a direct call both go
 * through set_current, which switches the pages and then notifies current_changed. The tabs
 * property feeds the same add_tab.
 */
#include "engine/widgets/tab_view.hpp"

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"

namespace engine {

tab_view::tab_view() {
    auto column = std::make_shared<vertical_layout>();
    headers_ = std::make_shared<horizontal_layout>();
    pages_layout_ = std::make_shared<layer_layout>();
    column->add_layout(headers_);
    column->add_layout(pages_layout_);
    set_layout(column);
}

int tab_view::add_tab(std::string title, widget_ptr page) {
    int index = tab_count();
    auto header = std::make_shared<text_button>();
    header->set_id("tab_" + std::to_string(index));
    header->set_text(std::move(title));
    // Texture and style are read here only, so headers made before those setters run keep their
    // look.
    if (!header_texture_.empty()) header->set_texture(header_texture_);
    if (header_style_) header->set_text_style(header_style_);
    header_clicks_.push_back(header->clicked.connect_scoped([this, index](button&) { set_current(index); }));
    headers_->add_widget(header);
    buttons_.push_back(header);
    page->set_vsize_policy(size_policy::maximum);
    pages_layout_->add_widget(page);
    pages_.push_back(page);
    // The page must already be in pages_, because set_current checks the index against
    // tab_count(). With current_ still -1, the first tab passes, shows its page and notifies 0; a
    // later page starts hidden.
    if (current_ < 0) set_current(0);
    else page->hide();
    return index;
}

void tab_view::set_current(int index) {
    if (index < 0 || index >= tab_count() || index == current_) return;
    // Set before the signal goes out, so a handler that asks for current() gets the new index.
    current_ = index;
    for (int i = 0; i < tab_count(); ++i) pages_[i]->set_hidden(i != index);
    current_changed.notify(index);
}

widget_ptr tab_view::page(int index) const {
    return index >= 0 && index < tab_count() ? pages_[index] : nullptr;
}

std::shared_ptr<text_button> tab_view::header(int index) const {
    return index >= 0 && index < tab_count() ? buttons_[index] : nullptr;
}

void tab_view::set_spacing(double s) { headers_->set_spacing(s); }

void tab_view::describe(std::string& line) const {
    // Without tabs current_ is -1, which must not index buttons_.
    if (current_ >= 0) dump_text::add(line, "tab " + std::to_string(current_) + " " + dump_text::quoted(buttons_[current_]->text()));
}

// --- properties ---

const widget_kind& tab_view::registered_kind() {
    static const widget_kind kind{"tab_view", &widget::registered_kind(), &make_kind<tab_view>,
                                  {custom_property<tab_view>("tabs", value_type::tabs, [](tab_view& t, const property_value& v) {
                                      for (const auto& tab : v.as_list("tabs")) {
                                          const auto& parts = tab.as_list("tabs");
                                          util::ensure(parts.size() == 2, "property 'tabs' expects a title and a page per tab");
                                          t.add_tab(parts[0].as_text("tabs"), parts[1].as_widget("tabs"));
                                      }
                                  })}};
    return kind;
}

}  // namespace engine
