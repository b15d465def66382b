// The build stamp: which build a library of this system comes from, and the
// programs' check of the libraries loaded with them.
//
// A program runs only with the libraries of its own build: another build's
// library may lack a routine the program or another library calls (the
// process would end at that call with "symbol lookup error", its output
// lost) or do another thing under the same name, up to a crash at the first
// command. The stamp is the version and a digest of the sources of every
// program and library of this system, made by the build
// (cmake/build_stamp_digest.cmake), so two builds of different sources never
// carry one stamp.
//
// Each library of kStampedLibraries carries the stamp as an exported text,
// lib<name>.so as veldra_build_stamp_<name> (cmake/build_stamp.cmake). A
// program reads it as data, through a lookup of that symbol in the loaded
// library, and calls nothing of the library for it: a library of an older
// build, without the symbol or with a symbol of that name that is not such a
// text, carries no stamp, and is refused as one of another build is.
//
// Compiled into each program (the object library build_stamp_check), with the
// stamp it was built with. Programs refuse to start when the check fails
// (build_stamp_refusal.cpp); the main program checks again after loading each
// of its libraries, and refuses the library then. Before its first command
// the main program refuses only a shared library that its own start-up
// needs; the others are refused with its libraries, where a request that
// already waits is answered with the refusal.
//
//     const std::string fault = build_stamp::buildFault("veldra51");
//     if (!fault.empty()) { /* refuse, showing `fault` */ }
#pragma once

#include <optional>
#include <span>
#include <string>

namespace build_stamp {

// The libraries that carry the stamp, by name: lib<name>.so.
inline constexpr const char *kStampedLibraries[] = {"engine_shared", "mvp5", "mvd5", "ucal32"};

// The symbol of a library's stamp is this prefix and the library's name.
inline constexpr const char *kStampSymbolPrefix = "veldra_build_stamp_";

// The exit status of a program that refuses a library: the one the system's
// loader gives for a library it cannot load.
inline constexpr int kRefusalStatus = 127;

// The stamp this program was built with.
const char *ownStamp();

// The stamp that the object loaded in this process from `path` carries under
// `symbol` (its own, not one of a library it needs); nullopt when it carries
// none: the object is not loaded, has no such symbol, or the symbol is not a
// text of at most a few dozen bytes.
std::optional<std::string> loadedStamp(const std::string &path, const char *symbol);

// "" when every library of kStampedLibraries loaded in the process carries
// this program's stamp. A loaded object is such a library when its file is
// named lib<name>.so or when it defines one of their stamps' symbols,
// whatever its file name (one preloaded, or a copy under another name):
// it must carry this program's stamp under each symbol it is known by.
// Otherwise one line naming the first object that does not, by its own file
// name, with its folder, the stamps found and wanted, and what to do;
// `program` is the name of the program asking ("veldra51", "mvp5dos").
std::string buildFault(const std::string &program);

// As buildFault, for the libraries named in `libraries` only (names of
// kStampedLibraries).
std::string buildFault(const std::string &program, std::span<const char *const> libraries);

}  // namespace build_stamp
