#pragma once
// `velmora2.blacklist`: a small persistent map from key to value, written whole to a file as a
// table dump and read back as data (game/scripts/lib/stored_table.hpp). The inbox keeps its
// blocked players in one (player id -> true).
//
// - `set(key, value)` stores the value; nil removes the key. `get(key)` is the value or nil.
// - `all()` is the map itself (a table).
// - `save(path)` writes the map (false, logged, when it could not).
// - `load(path)` replaces the map by the file's table when the file exists; a damaged file
//   (not a table, unreadable, larger than `max_file_bytes`) is moved aside and the map stays as
//   it was.

#include <cstddef>
#include <string_view>

#include "engine/core/value.hpp"

namespace velmora2 {

class blacklist {
public:
    static constexpr std::size_t max_file_bytes = 1u << 20;

    blacklist() = default;

    void set(const util::key& key, util::value value = {});
    const util::value& get(const util::key& key) const { return data_.get(key); }
    const util::value& all() const { return data_; }

    bool save(std::string_view path) const;
    void load(std::string_view path);

private:
    util::value data_ = util::value::make_table();
};

}  // namespace velmora2
