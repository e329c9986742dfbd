// What this build of the game is: the project's version, the commit it was built from and how it
// was built. `catwalk-crown --version` prints it and a crash report starts with it.
#pragma once

#include <string>

namespace app {

struct BuildInfo {
    const char* version;    // the project's version, "0.1"
    const char* commit;     // the commit's short hash, "-modified" after it when the tree was
                            // changed; "unknown" outside a repository (or what packaging named)
    const char* buildType;  // "Release", "Debug", ...
    const char* compiler;   // "GNU 12.2.0"
    bool sanitized;         // built with the address and undefined-behaviour sanitizers
};

// Written at build time (cmake/build_info.cmake).
const BuildInfo& ThisBuild();

// "catwalk-crown 0.1 (commit 1a2b3c4d5e6f)": the line --version prints first.
std::string VersionLine();
// "Release build, GNU 12.2.0" (", sanitizers" when sanitized).
std::string BuildSettingsLine();

}  // namespace app
