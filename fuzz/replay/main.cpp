// The driver of the fuzz targets in a build without libFuzzer (any compiler): runs the target
// once over each input named on the command line (a file, or every file of a folder, in name
// order), so that the test suite builds every target and runs it over its seeds. Fails when no
// input was found or one could not be read, so that a run over nothing never passes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path named = argv[i];
        std::error_code ec;
        if (!fs::is_directory(named, ec)) {
            inputs.push_back(named);
            continue;
        }
        std::vector<fs::path> in_folder;
        for (const auto& e : fs::directory_iterator(named, ec))
            if (e.is_regular_file()) in_folder.push_back(e.path());
        if (ec) {
            std::fprintf(stderr, "cannot list %s: %s\n", named.c_str(), ec.message().c_str());
            return 2;
        }
        std::sort(in_folder.begin(), in_folder.end());
        inputs.insert(inputs.end(), in_folder.begin(), in_folder.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs: name files or folders of them\n");
        return 2;
    }
    for (const auto& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        std::string bytes;
        if (in.is_open()) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return 2;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs\n", inputs.size());
    return 0;
}
