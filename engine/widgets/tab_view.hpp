#pragma once
// A tab view: a row of tab headers (text buttons "tab_0", "tab_1"...) over the pages, of which
// only the current one shows. A tap on a header makes its tab current.

#include <string>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

class tab_view : public widget {
public:
    tab_view();
    const char* kind() const override { return "tab_view"; }
    static const widget_kind& registered_kind();

    native_signal<int> current_changed;  // the new index, from 0

    // Adds a tab and answers its index; the first tab becomes current.
    int add_tab(std::string title, widget_ptr page);
    int tab_count() const { return static_cast<int>(pages_.size()); }
    // Out of range is ignored.
    void set_current(int index);
    int current() const { return current_; }
    widget_ptr page(int index) const;
    std::shared_ptr<text_button> header(int index) const;

    void set_header_texture(std::string id) { header_texture_ = std::move(id); }
    void set_header_style(text_style_ptr style) { header_style_ = std::move(style); }
    void set_spacing(double s);

    void describe(std::string& line) const override;

private:
    layout_ptr headers_;
    layout_ptr pages_layout_;
    std::vector<widget_ptr> pages_;
    std::vector<std::shared_ptr<text_button>> buttons_;
    // A header may outlive the tab view (whoever asked for it keeps it): its click handler
    // ends with the tab view.
    std::vector<scoped_connection> header_clicks_;
    std::string header_texture_;
    text_style_ptr header_style_;
    int current_ = -1;
};

}  // namespace engine
