# The build stamp (engine/common/build_stamp.h): a digest of the sources of
# every program and library of this system, remade whenever one of them
# changes. Each library carries it in a small unit of its own, made here
# (veldra_module_stamp), so that a new stamp recompiles those units and the
# programs' check, and nothing else. The programs carry it in their check
# (the object library build_stamp_check) and refuse a library of another
# build, or one without a stamp, before their first command.
#
# Included once, from engine/CMakeLists.txt; the function is used in the
# folder of each library.

set(VELDRA_STAMP_DIR ${CMAKE_BINARY_DIR}/generated/build_stamp)

# Every file of the folders that the programs and libraries are built from
# (hidden files and editors' backups left out); the tests, the benchmarks
# and the scripts are not.
file(GLOB_RECURSE veldra_stamp_sources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/CMakeLists.txt
  ${PROJECT_SOURCE_DIR}/cmake/*
  ${PROJECT_SOURCE_DIR}/engine/*
  ${PROJECT_SOURCE_DIR}/outside/*
  ${PROJECT_SOURCE_DIR}/interfaces/*
  ${PROJECT_SOURCE_DIR}/console/*
  ${PROJECT_SOURCE_DIR}/main/*)
list(FILTER veldra_stamp_sources EXCLUDE REGEX "(^|/)\\.|~$")
list(SORT veldra_stamp_sources)
list(JOIN veldra_stamp_sources "\n" veldra_stamp_list)
file(CONFIGURE OUTPUT ${VELDRA_STAMP_DIR}/sources.txt CONTENT "${veldra_stamp_list}\n")
list(TRANSFORM veldra_stamp_sources PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE veldra_stamp_inputs)
add_custom_command(
  OUTPUT ${VELDRA_STAMP_DIR}/build_stamp_value.h
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLIST=${VELDRA_STAMP_DIR}/sources.txt
          -DVERSION=${PROJECT_VERSION} -DOUT=${VELDRA_STAMP_DIR}/build_stamp_value.h
          -P ${PROJECT_SOURCE_DIR}/cmake/build_stamp_digest.cmake
  DEPENDS ${veldra_stamp_inputs} ${VELDRA_STAMP_DIR}/sources.txt ${PROJECT_SOURCE_DIR}/cmake/build_stamp_digest.cmake
  COMMENT "Stamping the build"
  VERBATIM)
add_custom_target(veldra_build_stamp DEPENDS ${VELDRA_STAMP_DIR}/build_stamp_value.h)

# The programs' check of the libraries loaded with them, with the stamp
# they were built with.
add_library(build_stamp_check OBJECT ${PROJECT_SOURCE_DIR}/engine/common/build_stamp.cpp)
add_dependencies(build_stamp_check veldra_build_stamp)
target_include_directories(build_stamp_check PRIVATE ${VELDRA_STAMP_DIR} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
target_link_libraries(build_stamp_check PUBLIC ${CMAKE_DL_LIBS})
veldra_sign_warnings(build_stamp_check)

# veldra_module_stamp(<library>)
# Makes lib<library>.so carry the build stamp: the text exported as
# veldra_build_stamp_<library>, which the programs read without running
# anything of the library (build_stamp.h names the libraries).
function(veldra_module_stamp library)
  set(unit ${CMAKE_BINARY_DIR}/generated/build_stamp/${library}_stamp.cpp)
  file(CONFIGURE OUTPUT ${unit} @ONLY CONTENT
"// Made by the build (cmake/build_stamp.cmake): the build stamp of lib@library@.so.
#include \"build_stamp_value.h\"

extern \"C\" __attribute__((visibility(\"default\"), used)) const char veldra_build_stamp_@library@[] =
    VELDRA_BUILD_STAMP;
")
  target_sources(${library} PRIVATE ${unit})
  add_dependencies(${library} veldra_build_stamp)
endfunction()
