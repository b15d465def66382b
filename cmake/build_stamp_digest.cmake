# Writes the build stamp: the project's version and a digest of the sources
# of every program and library of this system (their names and contents),
# so that two builds of different sources never carry one stamp.
#
# Run as a script: cmake -DROOT=<source dir> -DLIST=<file naming the sources,
# one a line, relative to ROOT> -DVERSION=<version> -DOUT=<header> -P this.
# The header is rewritten only when the stamp changes, so that a build whose
# sources did not change recompiles nothing.
file(STRINGS "${LIST}" sources)
set(digests "")
foreach(source IN LISTS sources)
  file(SHA256 "${ROOT}/${source}" digest)
  string(APPEND digests "${source} ${digest}\n")
endforeach()
string(SHA256 stamp "${digests}")
string(SUBSTRING "${stamp}" 0 16 stamp)
set(text "// Made by the build (cmake/build_stamp_digest.cmake): the stamp of this build.\n#define VELDRA_BUILD_STAMP \"${VERSION}-${stamp}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
