#include "engine/widgets/ui_loader.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/vec2.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widgets.hpp"

namespace engine {

namespace {

using json = nlohmann::json;

struct loader {
    std::string source;

    void error(const std::string& text) const { logs().error("ui file '" + source + "': " + text); }

    // --- values ---

    bool number(const json& v, double& out, const std::string& key) const {
        if (!v.is_number()) {
            error("property '" + key + "' expects a number");
            return false;
        }
        out = v.get<double>();
        return true;
    }

    // Counts, rows, tags and lengths: a number that fits an int (a fraction is cut off).
    bool whole(const json& v, int& out, const std::string& key) const {
        double d;
        if (!number(v, d, key)) return false;
        if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) {
            error("property '" + key + "' expects a whole number");
            return false;
        }
        out = static_cast<int>(d);
        return true;
    }

    bool boolean(const json& v, bool& out, const std::string& key) const {
        if (!v.is_boolean()) {
            error("property '" + key + "' expects true or false");
            return false;
        }
        out = v.get<bool>();
        return true;
    }

    bool text(const json& v, std::string& out, const std::string& key) const {
        if (!v.is_string()) {
            error("property '" + key + "' expects a text");
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    bool vector(const json& v, vec2& out, const std::string& key) const {
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            out = {v[0].get<double>(), v[1].get<double>()};
            return true;
        }
        error("property '" + key + "' expects [x, y]");
        return false;
    }

    bool colour(const json& v, color& out, const std::string& key) const {
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            int c[4] = {0, 0, 0, 255};
            for (std::size_t i = 0; i < v.size(); ++i) {
                double channel = v[i].is_number() ? v[i].get<double>() : -1;
                if (!(channel >= 0 && channel <= 255)) {
                    error("property '" + key + "' expects [r, g, b] or [r, g, b, a] from 0 to 255");
                    return false;
                }
                c[i] = static_cast<int>(std::lround(channel));
            }
            out = color_rgba(c[0], c[1], c[2], c[3]);
            return true;
        }
        if (v.is_string()) {
            if (auto parsed = parse_hex_color(v.get<std::string>())) {
                out = *parsed;
                return true;
            }
        }
        error("property '" + key + "' expects a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
        return false;
    }

    bool flags(const json& v, alignment_flags& out, const std::string& key) const {
        if (v.is_string() && parse_alignment(v.get<std::string>(), out)) return true;
        error("property '" + key + "' expects alignment words such as \"left|vcenter\"");
        return false;
    }

    bool policy(const json& v, size_policy& out, const std::string& key) const {
        if (v.is_string() && parse_size_policy(v.get<std::string>(), out)) return true;
        error("property '" + key + "' expects fixed, minimum, maximum, preferred or expanding");
        return false;
    }

    text_style_ptr style(const json& v, const std::string& key) const {
        std::string name;
        if (!text(v, name, key)) return nullptr;
        auto found = text_styles().find(name);
        if (!found) error("unknown text style '" + name + "'");
        return found;
    }

    // "text" as written, or "text_key" looked up in the message catalogue.
    bool caption(const std::string& key, const json& v, std::string& out) const {
        if (key == "text") return text(v, out, key);
        std::string k;
        if (!text(v, k, key)) return false;
        out = widget_toolkit().message(k);
        return true;
    }

    // --- building ---

    widget_ptr build_widget(const json& j) const {
        if (!j.is_object()) {
            error("a widget must be an object");
            return std::make_shared<widget>();
        }
        std::string kind = "widget";
        if (auto it = j.find("kind"); it != j.end() && !text(*it, kind, "kind")) kind = "widget";
        widget_ptr w = make_widget(kind);
        if (!w) {
            error("unknown widget kind '" + kind + "'");
            w = std::make_shared<widget>();
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "kind" || it.key() == "comment") continue;
            if (!apply(*w, it.key(), it.value())) error("unknown property '" + it.key() + "' of " + w->kind());
        }
        return w;
    }

    layout_ptr build_layout(const json& j) const {
        std::string kind;
        if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
            error("a layout must be an object with a kind");
            return std::make_shared<vertical_layout>();
        }
        kind = j["kind"].get<std::string>();
        layout_ptr l;
        if (kind == "horizontal_layout") l = std::make_shared<horizontal_layout>();
        else if (kind == "vertical_layout") l = std::make_shared<vertical_layout>();
        else if (kind == "layer_layout") l = std::make_shared<layer_layout>();
        else {
            error("unknown layout kind '" + kind + "'");
            l = std::make_shared<vertical_layout>();
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "kind" || key == "comment") continue;
            if (key == "spacing") {
                double d;
                if (number(v, d, key)) l->set_spacing(d);
            } else if (key == "alignment") {
                alignment_flags a;
                if (flags(v, a, key)) l->set_alignment(a);
            } else if (key == "size_policy") {
                size_policy p;
                if (policy(v, p, key)) l->set_size_policy(p);
            } else if (key == "items") {
                if (!v.is_array()) {
                    error("property 'items' expects a list");
                    continue;
                }
                for (const auto& item : v) {
                    bool nested = item.is_object() && item.contains("kind") && item["kind"].is_string() &&
                                  item["kind"].get<std::string>().ends_with("_layout");
                    if (nested) l->add_layout(build_layout(item));
                    else l->add_widget(build_widget(item));
                }
            } else {
                error("unknown property '" + key + "' of " + l->kind());
            }
        }
        return l;
    }

    bool apply(widget& w, const std::string& key, const json& v) const {
        if (apply_common(w, key, v)) return true;
        if (auto* x = dynamic_cast<frame*>(&w)) return apply_frame(*x, key, v);
        if (auto* x = dynamic_cast<picture*>(&w)) return apply_picture(*x, key, v);
        if (auto* x = dynamic_cast<count_badge*>(&w)) return apply_badge(*x, key, v);
        if (auto* x = dynamic_cast<text_label*>(&w)) return apply_label(*x, key, v);
        if (auto* x = dynamic_cast<rich_text_label*>(&w)) return apply_rich(*x, key, v);
        if (auto* x = dynamic_cast<animated_title_label*>(&w)) return apply_title(*x, key, v);
        if (auto* x = dynamic_cast<button*>(&w)) return apply_button(*x, key, v);
        if (auto* x = dynamic_cast<scroll_area*>(&w)) return apply_scroll(*x, key, v);
        if (auto* x = dynamic_cast<progress_bar*>(&w)) return apply_bar(*x, key, v);
        if (auto* x = dynamic_cast<police_exposure_bar*>(&w)) return apply_heat(*x, key, v);
        if (auto* x = dynamic_cast<line_edit*>(&w)) return apply_edit(*x, key, v);
        if (auto* x = dynamic_cast<tab_view*>(&w)) return apply_tabs(*x, key, v);
        if (auto* x = dynamic_cast<scroll_reel*>(&w)) return apply_reel(*x, key, v);
        return false;
    }

    bool apply_common(widget& w, const std::string& key, const json& v) const {
        double d;
        bool b;
        vec2 p;
        std::string s;
        if (key == "id") {
            if (text(v, s, key)) w.set_id(s);
        } else if (key == "origin") {
            if (vector(v, p, key)) w.set_origin(p);
        } else if (key == "size") {
            if (vector(v, p, key)) w.set_size(p);
        } else if (key == "width") {
            if (number(v, d, key)) w.set_width(d);
        } else if (key == "height") {
            if (number(v, d, key)) w.set_height(d);
        } else if (key == "offset") {
            if (vector(v, p, key)) w.set_offset(p);
        } else if (key == "margins") {
            if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
                w.set_margins({v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()});
            } else {
                error("property 'margins' expects [left, right, top, bottom]");
            }
        } else if (key == "left_margin") {
            if (number(v, d, key)) w.set_left_margin(d);
        } else if (key == "right_margin") {
            if (number(v, d, key)) w.set_right_margin(d);
        } else if (key == "top_margin") {
            if (number(v, d, key)) w.set_top_margin(d);
        } else if (key == "bottom_margin") {
            if (number(v, d, key)) w.set_bottom_margin(d);
        } else if (key == "hsize_policy" || key == "vsize_policy") {
            size_policy sp;
            if (policy(v, sp, key)) (key[0] == 'h') ? w.set_hsize_policy(sp) : w.set_vsize_policy(sp);
        } else if (key == "alignment") {
            alignment_flags a;
            if (flags(v, a, key)) w.set_alignment(a);
        } else if (key == "layout_alignment") {
            alignment_flags a;
            if (flags(v, a, key)) w.set_layout_alignment(a);
        } else if (key == "self_anchor") {
            if (vector(v, p, key)) w.set_self_anchor(p);
        } else if (key == "parent_anchor") {
            if (vector(v, p, key)) w.set_parent_anchor(p);
        } else if (key == "pivot") {
            if (vector(v, p, key)) w.set_pivot(p);
        } else if (key == "scale") {
            if (v.is_number()) w.set_scale(v.get<double>());
            else if (vector(v, p, key)) w.set_scale(p);
        } else if (key == "hidden") {
            if (boolean(v, b, key)) w.set_hidden(b);
        } else if (key == "enabled") {
            if (boolean(v, b, key)) w.set_enabled(b);
        } else if (key == "layout") {
            w.set_layout(build_layout(v));
        } else if (key == "children") {
            if (!v.is_array()) error("property 'children' expects a list");
            else
                for (const auto& c : v) w.add_child(build_widget(c));
        } else {
            return false;
        }
        return true;
    }

    bool apply_frame(frame& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "relative_size") {
            if (boolean(v, b, key)) w.set_relative_size(b);
        } else {
            return false;
        }
        return true;
    }

    bool apply_picture(picture& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        color c;
        if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "mode") {
            picture_mode m;
            if (v.is_string() && parse_picture_mode(v.get<std::string>(), m)) w.set_mode(m);
            else error("property 'mode' expects stretch, keep_aspect, center or tile");
        } else if (key == "color") {
            if (colour(v, c, key)) w.set_color(c);
        } else if (key == "effect") {
            if (text(v, s, key)) w.set_effect(s);
        } else if (key == "scissors") {
            if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); }))
                w.set_scissors(rect{{v[0].get<double>(), v[1].get<double>()}, {v[2].get<double>(), v[3].get<double>()}});
            else error("property 'scissors' expects [x, y, w, h]");
        } else if (key == "style" && dynamic_cast<decorator*>(&w)) {
            if (text(v, s, key)) static_cast<decorator&>(w).set_style(s);
        } else if (key == "ornament" && dynamic_cast<status_strip*>(&w)) {
            if (boolean(v, b, key)) static_cast<status_strip&>(w).set_ornament_enabled(b);
        } else {
            return false;
        }
        return true;
    }

    bool apply_badge(count_badge& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        int n;
        if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "count") {
            if (whole(v, n, key)) w.set_count(n);
        } else if (key == "number_display") {
            if (boolean(v, b, key)) w.set_number_display(b);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else {
            return false;
        }
        return true;
    }

    bool apply_label(text_label& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        double d;
        color c;
        if (key == "text" || key == "text_key") {
            if (caption(key, v, s)) w.set_text(s);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else if (key == "text_alignment") {
            alignment_flags a;
            if (flags(v, a, key)) w.set_text_alignment(a);
        } else if (key == "word_wrap") {
            if (boolean(v, b, key)) w.set_word_wrap(b);
        } else if (key == "elide") {
            if (boolean(v, b, key)) w.set_elide(b);
        } else if (key == "rows") {
            if (int n; whole(v, n, key)) w.set_rows(n);
        } else if (key == "color") {
            if (colour(v, c, key)) w.set_color(c);
        } else if (key == "rotate") {
            if (number(v, d, key)) w.set_rotation(d);
        } else if (key == "zoom") {
            if (number(v, d, key)) w.set_zoom(d);
        } else {
            return false;
        }
        return true;
    }

    bool apply_rich(rich_text_label& w, const std::string& key, const json& v) const {
        std::string s;
        if (key == "text" || key == "text_key") {
            if (caption(key, v, s)) w.set_text(s);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else if (key == "horizontal_alignment") {
            alignment_flags a;
            if (flags(v, a, key)) w.set_horizontal_alignment(a);
        } else {
            return false;
        }
        return true;
    }

    bool apply_title(animated_title_label& w, const std::string& key, const json& v) const {
        double d;
        if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else if (key == "spacing") {
            if (number(v, d, key)) w.set_spacing(d);
        } else if (key == "animation_time") {
            if (number(v, d, key)) w.set_animation_time(d);
        } else {
            return false;
        }
        return true;
    }

    bool apply_button(button& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "tag") {
            if (int n; whole(v, n, key)) w.set_tag(n);
        } else if (key == "click_sound") {
            if (text(v, s, key)) w.set_click_sound(s);
        } else if (auto* t = dynamic_cast<text_button*>(&w)) {
            if (key == "text" || key == "text_key") {
                if (caption(key, v, s)) t->set_text(s);
            } else if (key == "text_style") {
                if (auto st = style(v, key)) t->set_text_style(st);
            } else {
                return false;
            }
        } else if (auto* c = dynamic_cast<container_button*>(&w)) {
            if (key != "animation") return false;
            if (text(v, s, key)) c->set_animation(s);
        } else if (auto* bb = dynamic_cast<badge_button*>(&w)) {
            if (key == "badge_texture") {
                if (text(v, s, key)) bb->set_badge_texture(s);
            } else if (key == "badge_style") {
                if (auto st = style(v, key)) bb->set_badge_style(st);
            } else if (key == "number_display") {
                if (boolean(v, b, key)) bb->set_number_display(b);
            } else if (key == "badge_alignment") {
                alignment_flags a;
                if (flags(v, a, key)) bb->set_badge_alignment(a);
            } else if (key == "count") {
                if (int n; whole(v, n, key)) bb->set_pending_count(n);
            } else {
                return false;
            }
        } else if (auto* pb = dynamic_cast<price_button*>(&w)) {
            if (key == "currency") {
                if (text(v, s, key)) pb->set_currency(s);
            } else if (key == "price") {
                if (text(v, s, key)) pb->set_price(s);
            } else if (key == "text" || key == "text_key") {
                if (caption(key, v, s)) pb->set_text(s);
            } else if (key == "text_style") {
                if (auto st = style(v, key)) pb->set_text_style(st);
            } else {
                return false;
            }
        } else {
            return false;
        }
        return true;
    }

    bool apply_scroll(scroll_area& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        if (key == "scroll_enabled") {
            if (boolean(v, b, key)) w.set_scroll_enabled(b);
        } else if (key == "scroll_type") {
            scroll_type t;
            if (v.is_string() && parse_scroll_type(v.get<std::string>(), t)) w.set_scroll_type(t);
            else error("property 'scroll_type' expects vertical, horizontal or both");
        } else if (key == "scroll_bar_texture") {
            if (text(v, s, key)) w.set_scroll_bar_texture(s);
        } else {
            return false;
        }
        return true;
    }

    bool apply_bar(progress_bar& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        double d;
        color c;
        if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "value") {
            if (number(v, d, key)) w.set_value(d);
        } else if (key == "text" || key == "text_key") {
            if (caption(key, v, s)) w.set_text(s);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else if (key == "left_to_right") {
            if (boolean(v, b, key)) w.set_left_to_right(b);
        } else if (auto* cb = dynamic_cast<cash_bar*>(&w); cb && key == "color") {
            if (colour(v, c, key)) cb->set_color(c);
        } else if (cb && key == "brightness") {
            if (number(v, d, key)) cb->set_brightness(d);
        } else {
            return false;
        }
        return true;
    }

    bool apply_heat(police_exposure_bar& w, const std::string& key, const json& v) const {
        std::string s;
        double d;
        if (key == "heat") {
            if (number(v, d, key)) w.set_heat(d);
        } else if (key == "text" || key == "text_key") {
            if (caption(key, v, s)) w.set_text(s);
        } else if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else {
            return false;
        }
        return true;
    }

    bool apply_edit(line_edit& w, const std::string& key, const json& v) const {
        std::string s;
        if (key == "text" || key == "text_key") {
            if (caption(key, v, s)) w.set_text(s);
        } else if (key == "hint" || key == "hint_key") {
            if (caption(key == "hint" ? "text" : "text_key", v, s)) w.set_hint(s);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else if (key == "hint_style") {
            if (auto st = style(v, key)) w.set_hint_style(st);
        } else if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "input_format") {
            input_format f;
            if (v.is_string() && parse_input_format(v.get<std::string>(), f)) w.set_input_format(f);
            else error("property 'input_format' expects text, number, email or password");
        } else if (key == "max_length") {
            if (int n; whole(v, n, key)) w.set_max_length(n);
        } else {
            return false;
        }
        return true;
    }

    bool apply_tabs(tab_view& w, const std::string& key, const json& v) const {
        if (key != "tabs") return false;
        if (!v.is_array()) {
            error("property 'tabs' expects a list of {\"title\", \"page\"}");
            return true;
        }
        for (const auto& t : v) {
            std::string title;
            if (!t.is_object() || !t.contains("title") || !t.contains("page") || !text(t["title"], title, "title")) {
                error("a tab needs a title and a page");
                continue;
            }
            w.add_tab(title, build_widget(t["page"]));
        }
        return true;
    }

    bool apply_reel(scroll_reel& w, const std::string& key, const json& v) const {
        std::string s;
        bool b;
        if (key == "values") {
            std::vector<std::string> values;
            if (v.is_array())
                for (const auto& e : v)
                    if (e.is_string()) values.push_back(e.get<std::string>());
            w.set_values(values);
        } else if (key == "text_style") {
            if (auto st = style(v, key)) w.set_text_style(st);
        } else if (key == "texture") {
            if (text(v, s, key)) w.set_texture(s);
        } else if (key == "looping") {
            if (boolean(v, b, key)) w.set_looping(b);
        } else if (key == "scroll_sound") {
            if (text(v, s, key)) w.set_scroll_sound(s);
        } else {
            return false;
        }
        return true;
    }
};

using factory = widget_ptr (*)();

template <class T>
widget_ptr make() {
    return std::make_shared<T>();
}

constexpr std::pair<std::string_view, factory> factories[] = {
    {"widget", &make<widget>},
    {"frame", &make<frame>},
    {"picture", &make<picture>},
    {"decorator", &make<decorator>},
    {"status_strip", &make<status_strip>},
    {"count_badge", &make<count_badge>},
    {"text_label", &make<text_label>},
    {"rich_text", &make<rich_text_label>},
    {"animated_title_label", &make<animated_title_label>},
    {"text_button", &make<text_button>},
    {"image_button", &make<image_button>},
    {"container_button", &make<container_button>},
    {"badge_button", &make<badge_button>},
    {"price_button", &make<price_button>},
    {"scroll_area", &make<scroll_area>},
    {"clip_area", &make<clip_area>},
    {"progress_bar", &make<progress_bar>},
    {"cash_bar", &make<cash_bar>},
    {"police_exposure_bar", &make<police_exposure_bar>},
    {"line_edit", &make<line_edit>},
    {"tab_view", &make<tab_view>},
    {"scroll_reel", &make<scroll_reel>},
    {"busy_spinner", &make<busy_spinner>},
};

}  // namespace

widget_ptr make_widget(std::string_view kind) {
    for (const auto& [name, make_one] : factories)
        if (name == kind) return make_one();
    return nullptr;
}

widget_ptr load_ui_text(std::string_view json_text, std::string_view source) {
    loader l{std::string(source)};
    json j = json::parse(json_text.begin(), json_text.end(), nullptr, false);
    if (j.is_discarded()) {
        l.error("not valid JSON");
        return std::make_shared<widget>();
    }
    return l.build_widget(j);
}

widget_ptr load_ui(std::string_view path) {
    if (path.find("..") != std::string_view::npos || path.starts_with("/")) {
        logs().error("ui file '" + std::string(path) + "': the path leaves the resource folder");
        return std::make_shared<widget>();
    }
    std::string full = widget_toolkit().resource_root();
    if (!full.empty() && full.back() != '/') full += '/';
    full += path;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        logs().error("ui file '" + std::string(path) + "': cannot be read");
        return std::make_shared<widget>();
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return load_ui_text(buffer.str(), path);
}

}  // namespace engine
