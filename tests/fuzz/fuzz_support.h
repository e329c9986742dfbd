// What the fuzz targets share. Each target (tests/fuzz/<name>_fuzz.cpp) defines
// LLVMFuzzerTestOneInput: libFuzzer drives it in the fuzz build (tools/fuzz.sh), and
// corpus_main.cpp replays its corpus (tests/fuzz/corpus/<name>/) as a test in every build.
// A target checks promises that hold for any input; a broken one stops the run through Require.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Turns the log's stderr lines off (thousands of inputs a second each log several), unless
// CATWALK_FUZZ_LOG is set: then one input replayed by hand shows what the readers said.
void QuietLog();

// A new empty folder of this process, removed when the process exits normally: under /dev/shm
// when there is one (every input is written to disk), else in the system's temporary folder.
std::string MakeScratchDirectory();

// Removes everything inside `dir`: what one input left behind (backups, files kept aside).
void ClearDirectory(const std::string& dir);

// Puts `bytes` in `path` as they are, with plain writes and no sync: the readers only need the
// bytes, and a durable write per input would slow the fuzzer a hundredfold.
void WriteBytes(const std::string& path, std::string_view bytes);

// When `holds` is false, prints "broken promise: <what>" and aborts: a crash to libFuzzer, a
// failed test to the corpus replay.
void Require(bool holds, std::string_view what);

// Reads `text` in a way the optimizer cannot drop, so that a pointer a lookup returned is
// really dereferenced (the address sanitizer then sees a read out of range).
void Touch(std::string_view text);

}  // namespace fuzz
