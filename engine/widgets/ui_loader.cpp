/*
 * Turns the JSON text of a layout file into a tree of widgets. load_ui() checks the path and reads
 * the file, load_ui_text() parses it under a depth limit, and build_widget() makes the root
 * object. From there apply_all() looks up each JSON member in the property registry of the
 * object's kind, read() converts it to the type the property wants, and nested widgets and layouts
 * send read() back into build_widget() and build_layout(). An error is logged with the source name
 * and costs only the value or object concerned, so both load functions give a plain widget where
 * the root cannot be built.
 */
#include "engine/widgets/ui_loader.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/data_file.hpp"
#include "engine/core/vec2.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widgets.hpp"

namespace engine {

namespace {

using json = nlohmann::json;

// One loader serves a whole file. Its only state is the name used in messages, and every method is
// const, so the recursive builders share it freely. The value readers log their own error and
// return false, so a caller only has to drop the value.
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
        // Casting a double outside the range of int is undefined in C++, so the range is checked
        // before the cast. The test is written as "not inside", which also turns away NaN. After
        // it 3.9 becomes 3 and -3.9 becomes -3.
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
            // Alpha starts at 255, so a list of three channels gives an opaque colour.
            int c[4] = {0, 0, 0, 255};
            for (std::size_t i = 0; i < v.size(); ++i) {
                // An entry that is not a number becomes -1, which fails the range test below; one
                // check and one message thus cover both a wrong type and a wrong value.
                double channel = v[i].is_number() ? v[i].get<double>() : -1;
                if (!(channel >= 0 && channel <= 255)) {
                    error("property '" + key + "' expects [r, g, b] or [r, g, b, a] from 0 to 255");
                    return false;
                }
                // Rounds to the nearest channel value, halves upward: 127.5 gives 128.
                c[i] = static_cast<int>(std::lround(channel));
            }
            out = color_rgba(c[0], c[1], c[2], c[3]);
            return true;
        }
        if (v.is_string()) {
            // A string that does not parse falls through to the general message at the end, which
            // names all accepted forms. A list of three or four entries never gets there, as its
            // branch returns either way.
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

    // Null means the error is already logged, whether the value was no text or the name is not
    // known; read() then leaves the property unset.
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

    bool margins(const json& v, edges& out, const std::string& key) const {
        if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
            out = {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
            return true;
        }
        error("property '" + key + "' expects [left, right, top, bottom]");
        return false;
    }

    bool rectangle(const json& v, rect& out, const std::string& key) const {
        if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
            out = rect{{v[0].get<double>(), v[1].get<double>()}, {v[2].get<double>(), v[3].get<double>()}};
            return true;
        }
        error("property '" + key + "' expects [x, y, w, h]");
        return false;
    }

    // Shared reader for the enum properties. `parse` fills in the enum and tells whether the word
    // was known; `expected` is the list of words shown in the error.
    template <class E, class Parse>
    std::optional<property_value> named(const json& v, const std::string& key, const char* expected, Parse parse) const {
        // Left without a value on purpose of the order below: it is read only after `parse` has
        // returned true.
        E e;
        if (v.is_string() && parse(v.get<std::string>(), e)) return property_value(e);
        error("property '" + key + "' expects " + expected);
        return std::nullopt;
    }

    // The JSON of a property read by the property's value type; nothing (the error logged)
    // when it does not fit. `key` is the name as the file writes it.
    std::optional<property_value> read(value_type type, const std::string& key, const json& v) const {
        // A case returns as soon as it has a value. A break means the error is logged and leads to
        // the empty result at the end, on which apply_all() does not call the setter, so the
        // object keeps what it had.
        switch (type) {
            case value_type::boolean: {
                bool b;
                if (boolean(v, b, key)) return property_value(b);
                break;
            }
            case value_type::number: {
                double d;
                if (number(v, d, key)) return property_value(d);
                break;
            }
            case value_type::whole: {
                int n;
                if (whole(v, n, key)) return property_value(n);
                break;
            }
            case value_type::text: {
                std::string s;
                if (text(v, s, key)) return property_value(std::move(s));
                break;
            }
            case value_type::caption: {
                std::string s;
                // The value must be a text in both spellings; only the ending of `key` decides
                // whether it is shown as written or used as a message key.
                if (!text(v, s, key)) break;
                // "<name>_key": a message key, shown through the game's message lookup.
                if (key.ends_with("_key")) s = widget_toolkit().message(s);
                return property_value(std::move(s));
            }
            case value_type::vector: {
                vec2 p;
                if (vector(v, p, key)) return property_value(p);
                break;
            }
            case value_type::scale: {
                // A single number stays a number instead of being widened to a vector; the "scale"
                // setter of widget tells the two apart with is_vec2().
                if (v.is_number()) return property_value(v.get<double>());
                vec2 p;
                if (vector(v, p, key)) return property_value(p);
                break;
            }
            case value_type::colour: {
                color c;
                if (colour(v, c, key)) return property_value(c);
                break;
            }
            case value_type::rectangle: {
                rect r;
                if (rectangle(v, r, key)) return property_value(r);
                break;
            }
            case value_type::margins: {
                edges e;
                if (margins(v, e, key)) return property_value(e);
                break;
            }
            case value_type::alignment: {
                alignment_flags a;
                if (flags(v, a, key)) return property_value(a);
                break;
            }
            case value_type::size_policy: {
                size_policy p;
                if (policy(v, p, key)) return property_value(p);
                break;
            }
            case value_type::picture_mode:
                return named<picture_mode>(v, key, "stretch, keep_aspect, center or tile",
                                           [](const std::string& s, picture_mode& m) { return parse_picture_mode(s, m); });
            case value_type::scroll_type:
                return named<scroll_type>(v, key, "vertical, horizontal or both",
                                          [](const std::string& s, scroll_type& t) { return parse_scroll_type(s, t); });
            case value_type::input_format:
                return named<input_format>(v, key, "text, number, email or password",
                                           [](const std::string& s, input_format& f) { return parse_input_format(s, f); });
            case value_type::text_style:
                if (auto st = style(v, key)) return property_value(st);
                break;
            // Always yields a value: for a broken object build_layout() logs the error and
            // supplies a vertical_layout.
            case value_type::layout: return property_value(build_layout(v));
            case value_type::widgets: {
                if (!v.is_array()) {
                    error("property '" + key + "' expects a list");
                    break;
                }
                property_list children;
                // An entry that is not an object still becomes an empty widget, so the list keeps
                // its length: [5, {}] gives two children.
                for (const auto& c : v) children.emplace_back(build_widget(c));
                return property_value(std::move(children));
            }
            case value_type::layout_items: {
                if (!v.is_array()) {
                    error("property '" + key + "' expects a list");
                    break;
                }
                property_list items;
                for (const auto& item : v) {
                    // Layouts and widgets share one list and are told apart by the ending of their
                    // kind. contains() has to come before the [] access, because reading a missing
                    // key of a const JSON object is not allowed. Whatever is not recognised as a
                    // layout, including entries that are not objects, goes to build_widget(),
                    // which logs what is wrong with it.
                    bool nested = item.is_object() && item.contains("kind") && item["kind"].is_string() &&
                                  item["kind"].get<std::string>().ends_with("_layout");
                    if (nested) items.emplace_back(build_layout(item));
                    else items.emplace_back(build_widget(item));
                }
                return property_value(std::move(items));
            }
            case value_type::texts: {
                // Lenient: what is not a text is left out.
                property_list values;
                if (v.is_array())
                    for (const auto& e : v)
                        if (e.is_string()) values.emplace_back(e.get<std::string>());
                return property_value(std::move(values));
            }
            case value_type::tabs: {
                if (!v.is_array()) {
                    error("property '" + key + "' expects a list of {\"title\", \"page\"}");
                    break;
                }
                property_list tabs;
                for (const auto& t : v) {
                    std::string title;
                    // The presence checks come first, since [] on a const JSON object needs an
                    // existing key. A title of the wrong type is logged twice, once by text() and
                    // once here. Only the faulty tab is left out; the loop goes on with the next
                    // one.
                    if (!t.is_object() || !t.contains("title") || !t.contains("page") || !text(t["title"], title, "title")) {
                        error("a tab needs a title and a page");
                        continue;
                    }
                    // A tab travels as a list of two values, title first and page second, so
                    // whoever reads it depends on this order.
                    tabs.emplace_back(property_list{property_value(title), property_value(build_widget(t["page"]))});
                }
                return property_value(std::move(tabs));
            }
        }
        return std::nullopt;
    }

    // Sets every property of a widget or layout object through its kind's registry.
    template <class Object>
    void apply_all(Object& object, const object_kind<Object>& kind, const json& j) const {
        // nlohmann::json keeps object members sorted by name, so setters run in alphabetical order
        // and not in the order of the file. With "size": [0.2, 0.1] and "width": 0.3 the width
        // ends up 0.3 wherever the two are written, and "children" are added before "layout" is
        // set.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // The kind was used by the builder to choose the object, and "comment" leaves room for
            // notes in a file; neither is looked up as a property.
            if (key == "kind" || key == "comment") continue;
            const auto* p = kind.find(key);
            // Only a name the registry does not know itself is tried without its "_key" ending.
            // "text_key" becomes "text" and is accepted if that property is a caption; "width_key"
            // finds "width", which is a number, and is reported as unknown.
            if (!p && key.ends_with("_key")) {
                p = kind.find(std::string_view(key).substr(0, key.size() - 4));
                if (p && p->type != value_type::caption) p = nullptr;
            }
            if (!p) {
                error("unknown property '" + key + "' of " + object.kind());
                continue;
            }
            // Passes the key as the file spells it, not the shortened name: read() needs the
            // "_key" ending to know that the text must go through the message lookup.
            if (auto value = read(p->type, key, it.value())) p->set(object, *value);
        }
    }

    // --- building ---

    widget_ptr build_widget(const json& j) const {
        // Anything but an object is replaced by an empty widget, so parents and lists can use the
        // result without a null check.
        if (!j.is_object()) {
            error("a widget must be an object");
            return std::make_shared<widget>();
        }
        std::string kind = "widget";
        // A missing kind silently means a plain widget, while a kind that is not a text is logged
        // and then treated the same way.
        if (auto it = j.find("kind"); it != j.end() && !text(*it, kind, "kind")) kind = "widget";
        const widget_kind* k = widget_kinds().widget(kind);
        if (!k || k->abstract()) {
            error("unknown widget kind '" + kind + "'");
            k = &widget::registered_kind();
        }
        widget_ptr w = k->make();
        apply_all(*w, *k, j);
        return w;
    }

    layout_ptr build_layout(const json& j) const {
        if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
            error("a layout must be an object with a kind");
            return std::make_shared<vertical_layout>();
        }
        std::string kind = j["kind"].get<std::string>();
        const layout_kind* k = widget_kinds().layout(kind);
        // Here the kind is at least a text, so the vertical_layout that replaces an unknown or
        // abstract one does get the properties that follow.
        if (!k || k->abstract()) {
            error("unknown layout kind '" + kind + "'");
            k = &vertical_layout::registered_kind();
        }
        layout_ptr l = k->make();
        apply_all(*l, *k, j);
        return l;
    }
};

// JSON nesting of a file deeper than this is refused before anything is built: the builder
// recurses once per level, and real layouts stay far below it.
constexpr int max_depth = 200;

}  // namespace

// Gives null for a name the directory does not have, where build_widget() would fall back to a
// plain widget; callers have to check.
widget_ptr make_widget(std::string_view kind) {
    const widget_kind* k = widget_kinds().widget(kind);
    return k ? k->make() : nullptr;
}

widget_ptr load_ui_text(std::string_view json_text, std::string_view source) {
    loader l{std::string(source)};
    bool too_deep = false;
    // The parser itself keeps no stack of calls; a part nested too deeply is dropped as it is
    // read, so the tree in memory never holds it.
    json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t event, json&) {
        // Only the start of an object or list adds a level, so the other events pass unchecked.
        if (depth > max_depth && (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)) {
            // Has to be remembered outside the parser: returning false merely drops the part, and
            // the parse as a whole can still succeed.
            too_deep = true;
            return false;
        }
        return true;
    };
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next. That test runs before the one for depth, so text that is both malformed and too
    // deep is reported as not valid JSON.
    json j = json::parse(json_text.begin(), json_text.end(), limit, false);
    if (j.is_discarded()) {
        l.error("not valid JSON");
        return std::make_shared<widget>();
    }
    if (too_deep) {
        l.error("nested deeper than " + std::to_string(max_depth) + " levels");
        return std::make_shared<widget>();
    }
    return l.build_widget(j);
}

widget_ptr load_ui(std::string_view path) {
    // Paths are relative to the resource root. The check looks at the characters alone and refuses
    // ".." anywhere, even inside a name such as "a..b.ui".
    if (path.find("..") != std::string_view::npos || path.starts_with("/")) {
        logs().error("ui file '" + std::string(path) + "': the path leaves the resource folder");
        return std::make_shared<widget>();
    }
    std::string full = widget_toolkit().resource_root();
    // Adds the separator only where it is missing: "game" and "game/" both lead to "game/ui/x.ui".
    // An empty root gets none, since a leading slash would turn the relative path into an absolute
    // one.
    if (!full.empty() && full.back() != '/') full += '/';
    full += path;
    // Through the data-file reader, so that a folder or another non-file in a layout's place is
    // named as such rather than read as an empty text that is "not valid JSON".
    auto file = read_data_file(full);
    if (!file.content) {
        logs().error("ui file '" + std::string(path) + "': " + file.problem);
        return std::make_shared<widget>();
    }
    // The short path, not the full one, becomes the source name, so errors inside the file read
    // like the ones logged above.
    return load_ui_text(*file.content, path);
}

}  // namespace engine
