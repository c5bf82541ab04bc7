// The layout file loader: any text gives a widget (an empty stand-in for a root that cannot be
// built), which then lays out.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/widgets/ui_loader.hpp"
#include "fuzz/quiet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = engine::load_ui_text(text, "fuzz.ui");
    fuzz::require(root != nullptr, "a widget for every text");
    root->update_layout();
    return 0;
}
