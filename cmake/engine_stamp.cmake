# Writes the build stamp of libengine_shared.so: the project's version and a
# digest of the library's sources (their names and contents), so that every
# change to the library gives another stamp and a module built with one
# library is told from a module built with another.
#
# Run as a script: cmake -DROOT=<source dir> -DLIST=<file naming the sources,
# one a line, relative to ROOT> -DVERSION=<version> -DOUT=<header> -P this.
# The header is rewritten only when the stamp changes, so that an unchanged
# library recompiles nothing.
file(STRINGS "${LIST}" sources)
set(digests "")
foreach(source IN LISTS sources)
  file(SHA256 "${ROOT}/${source}" digest)
  string(APPEND digests "${source} ${digest}\n")
endforeach()
string(SHA256 stamp "${digests}")
string(SUBSTRING "${stamp}" 0 16 stamp)
set(text "// Made by the build (cmake/engine_stamp.cmake): the stamp of libengine_shared.so.\n#define VELDRA_ENGINE_STAMP \"${VERSION}-${stamp}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
