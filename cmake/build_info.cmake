# Writes the build's identity (version, commit, build settings) into a C++ file, rewriting it
# only when something changed, so a build at the same commit compiles nothing again. Run at
# every build by the build_info target (src/app/CMakeLists.txt):
#   cmake -DSOURCE_DIR=... -DOUT=... -DVERSION=... -DCOMMIT=... -DBUILD_TYPE=... -DCOMPILER=...
#         -DSANITIZED=... -P build_info.cmake
# COMMIT, when given, wins over git (a build from a source tarball has no repository).
if(NOT COMMIT)
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(COMMIT "")
    endif()
    if(COMMIT)
      # Uncommitted changes to tracked files: the commit alone does not say what was built.
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND COMMIT "-modified")
      endif()
    endif()
  endif()
endif()
if(NOT COMMIT)
  set(COMMIT "unknown")
endif()
if(SANITIZED)
  set(SANITIZED true)
else()
  set(SANITIZED false)
endif()
set(text "// Written by cmake/build_info.cmake at build time; not in the repository.
#include \"app/build_info.h\"

namespace app {

const BuildInfo& ThisBuild() {
    static const BuildInfo info{\"${VERSION}\", \"${COMMIT}\", \"${BUILD_TYPE}\", \"${COMPILER}\",
                                ${SANITIZED}};
    return info;
}

}  // namespace app
")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
