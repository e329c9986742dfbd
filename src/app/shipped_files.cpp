#include "app/shipped_files.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path : canonical;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

ShippedFiles FindShippedFiles(const std::string& executable) {
    ShippedFiles found;
#ifdef __EMSCRIPTEN__
    // The page's packed files hold the content and the font at the build tree's own paths.
    return found;
#endif
    fs::path binary = Canonical(executable);
    if (binary.parent_path() == Canonical(CATWALK_BUILD_DIR)) return found;
    // <prefix>/<bindir>/catwalk-crown beside <prefix>/<datadir>/catwalk-crown, then the prefix
    // the build was configured for.
    fs::path besideBinary = binary.parent_path().parent_path() / CATWALK_INSTALL_DATADIR;
    for (const fs::path& share : {besideBinary / "catwalk-crown",
                                  fs::path(CATWALK_INSTALL_FULL_DATADIR) / "catwalk-crown"}) {
        fs::path normal = share.lexically_normal();
        found.searched.push_back(normal.string());
        if (IsFolder(normal / "content") && IsFolder(normal / "fonts")) {
            found.where = ShippedFiles::Where::Installed;
            found.contentRoot = (normal / "content").string();
            found.fontDir = (normal / "fonts").string();
            return found;
        }
    }
    found.where = ShippedFiles::Where::Missing;
    return found;
}

}  // namespace app
