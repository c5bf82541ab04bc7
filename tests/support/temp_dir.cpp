/*
 * Creates a uniquely named folder, then deletes its whole tree on destruction.
 */
#include "tests/support/temp_dir.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora_test {

temp_dir::temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // `mkdtemp` writes the final name over the X's in `pattern`.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

temp_dir::~temp_dir() {
    std::error_code ec;
    // Passing `ec` keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace velmora_test
