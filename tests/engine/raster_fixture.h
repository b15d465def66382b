// Runs engine commands in-process on small images written by the test.
#pragma once

#include "common/files.h"
#include "common/pending_error.h"
#include "image/orb_header.h"
#include "orb_fixture.h"
#include "toplevel/interpreter.h"
#include "toplevel/thresholds.h"

class RasterCommandTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        engine::thresholds() = engine::Thresholds{};
    }
    void TearDown() override {
        engine::thresholds() = engine::Thresholds{};
        TempDirTest::TearDown();
    }
    // Runs the command; true when no error is pending afterwards. The
    // pending error stays for the test to read.
    bool run(const std::string &name, const std::string &parameters) {
        engine::clear_dll_error();
        engine::interpretfunction(name, parameters);
        return engine::dll_status() == 1;
    }
    std::string error() const { return engine::dll_error_message(); }
    std::string routine() const { return engine::dll_error_routine(); }
    // The 512 header bytes as stored.
    std::string header_bytes(const std::string &p) { return read_bytes(p).substr(0, 512); }
    static uint8_t byte_at(const std::string &bytes, int offset) { return static_cast<uint8_t>(bytes[offset]); }
};
