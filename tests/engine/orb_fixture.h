// Small native images written by the tests themselves: a temporary folder
// per test and a writer of a header plus pixel bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/pending_error.h"
#include "image/orb_header.h"
#include "orb_bytes.h"

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = folder_name();
        for (char &c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / ("veldra_" + std::to_string(::getpid()) + "_" + name);
        // A folder that an earlier run of the same process id left goes first.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::clear_dll_error();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        engine::clear_dll_error();
    }
    // The folder's name after "veldra_<process id>_": the suite's and the
    // test's. A test whose messages name the folder may keep it shorter.
    virtual std::string folder_name() const {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "_" + info->name();
    }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    static void write_bytes(const std::string &p, const std::string &bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read_bytes(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An 8-bit image of the given type and size holding `pixels` (row by
    // row); the header is built in memory, not corrected by the type.
    std::string write_image(const std::string &name, int type, int height, int width,
                            const std::vector<uint8_t> &pixels) const {
        engine::OrbHeader h;
        h.IMAGE_TYPE = static_cast<uint8_t>(type);
        h.HEIGHT = static_cast<int16_t>(height);
        h.WIDTH = static_cast<int16_t>(width);
        engine::hdr_type_defaults(h);
        std::string p = path(name);
        write_bytes(p, orb_file_bytes(h, pixels));
        return p;
    }
    // Every name in the folder, sorted: a file left behind (a temporary
    // one too) shows here.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The header as hdr_read returns it.
    static engine::OrbHeader header_of(const std::string &p) {
        engine::BinaryFile f;
        engine::OrbHeader h;
        EXPECT_TRUE(engine::OpenFile(f, p, engine::kRead));
        EXPECT_TRUE(engine::hdr_read(f, h));
        return h;
    }
    static std::vector<uint8_t> pixels_of(const std::string &p) {
        std::string all = read_bytes(p);
        if (all.size() < 512) return {};
        return std::vector<uint8_t>(all.begin() + 512, all.end());
    }
    std::filesystem::path dir_;
};
