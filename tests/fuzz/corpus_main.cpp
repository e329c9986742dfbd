// Replays a fuzz target's corpus without libFuzzer, so that every build (g++ included) runs the
// seeds and the inputs that once broke a reader:
//   corpus_<target> <file or folder>...
// Each file, and each file directly inside a folder (in name order), goes to
// LLVMFuzzerTestOneInput once. A broken promise aborts with the file's name printed just
// before; otherwise it prints how many inputs ran and exits 0.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            std::vector<fs::path> found;
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i], ec))
                if (entry.is_regular_file(ec)) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <corpus file or folder>...: no input found\n", argv[0]);
        return 2;
    }
    for (const fs::path& input : inputs) {
        std::string why;
        std::optional<std::string> bytes =
            engine::ReadFile(input.string(), engine::kMaxReadBytes, &why);
        if (!bytes) {
            std::fprintf(stderr, "%s: cannot read (%s)\n", input.c_str(), why.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s\n", input.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    }
    std::printf("%zu inputs ran\n", inputs.size());
    return 0;
}
