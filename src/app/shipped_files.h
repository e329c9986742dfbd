// Where the game finds the files it ships (its content and its font). A game run from its build
// tree reads the source tree's content and the build's copy of the font, as the tests do. An
// installed game never does: it reads them beside its own binary (<prefix>/bin/catwalk-crown
// reads <prefix>/share/catwalk-crown/), so a moved prefix still works, else under the prefix it
// was built for.
#pragma once

#include <string>
#include <vector>

namespace app {

struct ShippedFiles {
    enum class Where {
        BuildTree,  // the binary is the build's own: the engine's defaults hold
        Installed,  // contentRoot and fontDir name the installed files
        Missing,    // installed, but nothing at any of `searched`
    };
    Where where = Where::BuildTree;
    std::string contentRoot;
    std::string fontDir;
    std::vector<std::string> searched;  // the share folders looked at, in order
};

// Looks for the shipped files of the binary at `executable` (the running one: "/proc/self/exe").
ShippedFiles FindShippedFiles(const std::string& executable);

}  // namespace app
