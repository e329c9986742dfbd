// Under the address sanitizer the game and the render tests never unload a shared library
// (linked into both, and into the window benchmarks, by the sanitized build:
// src/app/CMakeLists.txt, tests/CMakeLists.txt, bench/CMakeLists.txt).
//
// Opening a window and a GL context makes SDL load the GL vendor libraries, which load the
// driver, and SDL_Quit closes them all again. Whatever a driver still holds at that moment is
// lost with its data segment: LeakSanitizer, which looks after the process has finished, then
// reports those blocks as leaks from "<unknown module>", so a report cannot say which library
// made them and a suppression by library cannot match them. Left mapped, the libraries keep
// their blocks reachable from their own globals, and what the sanitizer still reports is a
// genuine leak with the name of the library, or of our function, that made it.
#include <dlfcn.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CATWALK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(CATWALK_ADDRESS_SANITIZER)

// The program comes first in symbol lookup, so every dlclose in the process binds here:
// SDL's, the GL vendor libraries' and the driver loader's.
extern "C" int dlclose(void* /*handle*/) noexcept {
    return 0;
}

#endif
