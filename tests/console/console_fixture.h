// The console program run as users run it: each test has a folder of its
// own (the engine tests' TempDirTest), writes its fixture files there by
// name, runs mvp5dos in it on a command line or on a command file, and
// reads back what the run left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../engine/orb_fixture.h"
#include "run_program.h"

class ConsoleTest : public TempDirTest {
protected:
    // Writes the file of that name in the folder; its path.
    std::string write(const std::string &name, const std::string &bytes) const {
        const std::string p = path(name);
        write_bytes(p, bytes);
        return p;
    }
    // The bytes of the file of that name ("" when there is none).
    std::string read(const std::string &name) const { return read_bytes(path(name)); }
    // The pixels of an image: its bytes after the 512 of the header (none
    // when the file is shorter), as bytes and as numbers.
    std::string pixel_bytes(const std::string &name) const {
        const std::string all = read(name);
        return all.size() < 512 ? std::string() : all.substr(512);
    }
    std::vector<uint8_t> pixels(const std::string &name) const { return pixels_of(path(name)); }

    // mvp5dos run in the folder (or in a folder under it): one argument is
    // a command file, more are a command's name and its values.
    ProgramResult run(const std::vector<std::string> &args, ChildSetup setup = nullptr) const {
        return run_in("", args, setup);
    }
    ProgramResult run_in(const std::string &folder, const std::vector<std::string> &args,
                         ChildSetup setup = nullptr) const {
        return run_program(MVP5DOS_PATH, args, folder.empty() ? dir_.string() : path(folder), setup);
    }
    // mvp5dos run in the folder on a command file of these lines; the file
    // goes with the run, so that the folder holds only what the run left.
    ProgramResult run_file(const std::string &commands, ChildSetup setup = nullptr) const {
        write(kCommandFile, commands);
        ProgramResult r = run({kCommandFile}, setup);
        std::filesystem::remove(path(kCommandFile));
        return r;
    }
    // mvp5dos started in the folder, its output discarded: its process id.
    pid_t start_mvp5dos(const std::vector<std::string> &args, ChildSetup setup = nullptr) const {
        return start_program(MVP5DOS_PATH, args, dir_.string(), setup);
    }

    // What a run printed from its first error on, or "(no error)".
    static std::string error_of(const ProgramResult &r) {
        const auto at = r.out.find("ERROR: ");
        return at == std::string::npos ? "(no error)" : r.out.substr(at);
    }

private:
    static constexpr const char *kCommandFile = "run.cmd";
};
