#pragma once
// A folder of the running test's own, empty when the test starts and gone when it ends, so that
// tests running in parallel never meet in one.

#include "PictureBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

class TestFolder {
  public:
    TestFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests
        m_path = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder() { std::filesystem::remove_all(m_path); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }
    // A file of these bytes in the folder; its full name.
    std::string write(const std::string& name, const Bytes& bytes) const {
        writeBytes(m_path / name, bytes);
        return (m_path / name).string();
    }

  private:
    std::filesystem::path m_path;
};
