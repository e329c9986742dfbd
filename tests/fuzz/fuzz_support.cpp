/*
 * Puts fuzz inputs on disk in scratch folders and stops the process at the first check that does
 * not hold. MakeScratchDirectory records each folder in one static list, whose destructor deletes
 * them at normal exit. Making folders and writing inputs go through Require, while deletions
 * ignore their errors.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// The scratch folders of this process, removed at exit. A crash leaves them behind; they
// are small.
struct ScratchFolders {
    std::vector<std::string> paths;
    ~ScratchFolders() {
        std::error_code ec;
        for (const std::string& path : paths)
            fs::remove_all(path, ec);
    }
};

ScratchFolders& Folders() {
    static ScratchFolders folders;
    return folders;
}

}  // namespace

void QuietLog() {
    engine::SetLogToStderr(std::getenv("CATWALK_FUZZ_LOG") != nullptr);
}

std::string MakeScratchDirectory() {
    std::error_code ec;
    fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string path = (base / "catwalk-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
    // path holds the real name afterwards.
    Require(mkdtemp(path.data()) != nullptr, "a scratch folder can be made");
    Folders().paths.push_back(path);
    return path;
}

void ClearDirectory(const std::string& dir) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "the scratch folder takes a file");
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first so that the file is closed even after a short write; it also flushes
    // buffered bytes, so a full disk may show up only here.
    Require(std::fclose(file) == 0 && written, "the scratch folder takes the input's bytes");
}

void Require(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %.*s\n", int(what.size()), what.data());
    std::abort();
}

void Touch(std::string_view text) {
    static volatile unsigned char sink;
    for (char c : text)
        sink = sink ^ static_cast<unsigned char>(c);
}

}  // namespace fuzz
