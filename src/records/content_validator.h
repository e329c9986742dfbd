// Checks the shipped content before the game relies on it: every catalogue loads, the counts,
// ranges and indexes the game expects hold, every id fits the profile's arrays, and every
// address a catalogue names (or the game builds from catalogue numbers) is a safe relative
// path to a file that exists under the content root. Every prefab, material, layout, picture
// and settings asset under the root, named by a catalogue or not, must also load: each goes
// through the engine's own reader of its kind. `--validate-content` runs it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/catalogue_loader.h"

// Every problem of the content under `contentRoot`, loader problems first; empty when clean.
std::vector<ContentProblem> ValidateContent(const std::string& contentRoot);

// How much content of each kind the catalogues hold, in a fixed order: ("topics", 12),
// ("items", 288) — distinct item addresses of all rounds —, ("models", ...), ("body effects",
// ...), ("blink effects", ...), ("foot effects", ...), ("win animations", ...),
// ("walk animations", ...), ("maps", ...), ("daily days", ...), ("online gifts", ...),
// ("ranks", ...), ("clips", ...), ("music loops", ...).
std::vector<std::pair<std::string, int>> SummarizeContent(const Catalogues& catalogues);

// Prints each problem to stdout as "<file>: <field>: <message>" ("<file>: <message>" for a
// whole file), then one line per kind of content ("topics: 30") and one verdict line. Returns
// the exit status: 0 when clean, 1 otherwise.
int RunValidateContent(const std::string& contentRoot);

// The loader's address rule (engine::IsSafeAddress), for the game's records: an address read
// from a catalogue or a save file is held to exactly what the loader will accept.
bool IsSafeAddress(std::string_view address);
