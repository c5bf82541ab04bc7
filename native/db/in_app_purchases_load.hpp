#pragma once
// The load of the gold packs database, part of `native::load_databases`.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora2::native {

// Reads "in_app_purchases.json" of `data_dir`; an error naming the file is appended to `errors`
// and the database stays empty.
void load_in_app_purchases(const std::filesystem::path& data_dir, std::vector<std::string>& errors);

}  // namespace velmora2::native
