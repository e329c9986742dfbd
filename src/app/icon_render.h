// The game's pictures, rendered offscreen from its own content by its own renderer: item card
// icons from the item prefabs, model cards from the figure dressed as each model, effect icons
// from the effect prefabs simulated a moment, topic icons and images from the topics' showpiece
// items, map pictures from the map prefabs, and walk and win cards from the rig posed mid-clip.
// Each is written at the address its catalogue names, under the content root; the same shots
// make the contact sheets, one PNG per kind, for looking at everything at once.
//
//   catwalk-crown --render-icons [--only items|models|effects|topics|maps|anims]
//   catwalk-crown --contact-sheets build/sheets
#pragma once

#include <string>

namespace app {

// The kinds --only takes.
bool IsPictureKind(const std::string& kind);

// Renders every picture of `only` (every kind when empty) into the content root. Exit status:
// 0 when all were written, 1 when any could not be.
int RunRenderPictures(const std::string& only);

// Writes the contact sheets into `outDir` (made when missing): every item of each slot worn
// by the figure (sheet_<Slot>.png), every model, every effect, every map picture, and the
// showcase strip of every walk and win animation posed at several phases. Exit status as above.
int RunContactSheets(const std::string& outDir);

}  // namespace app
