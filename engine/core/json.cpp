#include "engine/core/json.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using json = nlohmann::ordered_json;

constexpr int max_depth = 200;

json to_node(const util::value& v) {
    switch (v.kind()) {
    case util::kind::nil: return nullptr;
    case util::kind::boolean: return v.as_bool();
    case util::kind::integer: return v.as_integer();
    case util::kind::real: {
        double d = v.as_real();
        return std::isfinite(d) ? json(d) : json(nullptr);  // JSON has no infinities
    }
    case util::kind::text: return v.as_text();
    case util::kind::table: break;
    }
    const auto& t = v.as_table();
    if (!t.empty() && t.is_sequence()) {
        json arr = json::array();
        for (std::size_t i = 1; i <= t.size(); ++i) arr.push_back(to_node(t.get(static_cast<std::int64_t>(i))));
        return arr;
    }
    json obj = json::object();
    for (const auto& [k, item] : t) obj[k.is_integer() ? std::to_string(k.integer()) : k.text()] = to_node(item);
    return obj;
}

util::value from_node(const json& n) {
    switch (n.type()) {
    case json::value_t::null: return {};
    case json::value_t::boolean: return n.get<bool>();
    case json::value_t::number_integer: return n.get<std::int64_t>();
    case json::value_t::number_unsigned: {
        auto u = n.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
        return static_cast<double>(u);
    }
    case json::value_t::number_float: return n.get<double>();
    case json::value_t::string: return n.get<std::string>();
    case json::value_t::array: {
        util::table t;
        std::int64_t i = 1;
        for (const auto& item : n) {
            // A null inside an array keeps its place: the next element keeps its index.
            util::value v = from_node(item);
            if (!v.is_nil()) t.set(i, std::move(v));
            ++i;
        }
        return util::value(std::move(t));
    }
    case json::value_t::object: {
        util::table t;
        for (const auto& [k, item] : n.items()) t.set(k, from_node(item));
        return util::value(std::move(t));
    }
    default: return {};
    }
}

}  // namespace

std::string write_json(const util::value& v, bool pretty) {
    return to_node(v).dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

json_result read_json(std::string_view text) {
    json_result r;
    int depth = 0;
    bool too_deep = false;
    json::parser_callback_t limit = [&](int d, json::parse_event_t event, json&) {
        if (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) {
            depth = d;
            if (depth > max_depth) too_deep = true;
        }
        return !too_deep;
    };
    json node = json::parse(text.begin(), text.end(), limit, false);
    if (too_deep) {
        r.error = "JSON nested too deeply";
    } else if (node.is_discarded()) {
        r.error = "malformed JSON";
    } else {
        r.value = from_node(node);
    }
    return r;
}

}  // namespace engine
