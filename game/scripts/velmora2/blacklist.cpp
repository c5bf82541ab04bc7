/*
 * Changes, writes and reads back a single table value, leaving the file work to the stored-table
 * helpers.
 */
#include "game/scripts/velmora2/blacklist.hpp"

#include "game/scripts/lib/stored_table.hpp"

namespace velmora2 {

namespace {
constexpr std::string_view what = "blacklist";
}

void blacklist::set(const util::key& key, util::value value) { data_.as_table().set(key, std::move(value)); }

bool blacklist::save(std::string_view path) const { return write_stored_table(path, data_, what); }

void blacklist::load(std::string_view path) {
    // Only a table is accepted, so data_ remains one, as the as_table() call in set requires.
    stored_table_rules rules{what, max_file_bytes, [](const util::value& v, std::string& why) {
                                 if (v.is_table()) return true;
                                 why = "not a table";
                                 return false;
                             }};
    if (auto v = read_stored_table(path, rules)) data_ = std::move(*v);
}

}  // namespace velmora2
