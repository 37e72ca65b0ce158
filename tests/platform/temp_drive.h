// A fresh host directory mapped as drive C: for the tests of the DOS
// services, with the critical-error codes the services record.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace temp_drive {

inline std::vector<int>& recorded_codes() {
    static std::vector<int> codes;
    return codes;
}

inline void record_code(int code) { recorded_codes().push_back(code); }

class TempDrive : public ::testing::Test {
protected:
    std::filesystem::path root;

    void SetUp() override {
        char pattern[] = "/tmp/re91-drive-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        platform::dos::reset();
        platform::dos::map_drive('C', root.string());
        platform::dos::set_drive(2);
        recorded_codes().clear();
        platform::dos::set_critical_error_handler(record_code);
    }

    void TearDown() override {
        platform::dos::reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Writes a host file below the drive's root.
    void host_file(const std::string& relative, const std::string& content = "x") {
        std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    std::string host_content(const std::string& relative) {
        std::ifstream in(root / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in one host directory, sorted.
    std::vector<std::string> host_names(const std::string& relative = "") {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root / relative))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace temp_drive
