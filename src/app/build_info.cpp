/*
 * Formats the build's facts from ThisBuild() into two printable lines, noting sanitizers only when
 * that flag is set.
 */
#include "app/build_info.h"

#include "engine/core/str.h"

namespace app {

std::string VersionLine() {
    const BuildInfo& build = ThisBuild();
    return engine::Str("catwalk-crown ", build.version, " (commit ", build.commit, ")");
}

std::string BuildSettingsLine() {
    const BuildInfo& build = ThisBuild();
    return engine::Str(build.buildType, " build, ", build.compiler,
                       build.sanitized ? ", sanitizers" : "");
}

}  // namespace app
