#pragma once
// The device's protected credential storage: small secrets (access tokens) by name, kept
// apart from the game's plain files. Headless: one file, "/credentials/store" of the data
// folder, outside "/home" and "/public", created readable and writable by its owner only
// (0600) and written atomically (a temporary file of the same mode, then a rename). Its form
// is a table dump of name = secret, read as data.
//
// A secret is never written to a log; errors name the store, never the value. A store file that
// cannot be taken (garbled, unreadable, larger than `credential_store_max_bytes`, or a folder, a
// link or a FIFO in its place) is moved aside by the file store (renamed, never rewritten;
// logged), and the store reads as empty until the next write.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::string_view credential_store_path = "/credentials/store";
inline constexpr std::uint64_t credential_store_max_bytes = std::uint64_t(1) << 20;

class credential_store {
public:
    std::optional<std::string> read(std::string_view name) const;
    bool write(std::string_view name, std::string_view secret);
    // Removing what is not there succeeds.
    bool remove(std::string_view name);
    std::vector<std::string> names() const;

    // Every change made, as "write <name>" or "remove <name>", for tests.
    const std::vector<std::string>& changes() const { return changes_; }

private:
    std::vector<std::string> changes_;
};

credential_store& credentials();

}  // namespace engine
