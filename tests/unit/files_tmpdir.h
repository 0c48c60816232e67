// files_tmpdir.h - each data-file test runs in a fresh temporary directory of its own,
// the program's current directory, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/dos/dosfile.h"

// SetUp moves the process into a new directory, and the static helpers resolve bare names against
// it, so they belong between SetUp and TearDown. The fault hooks are globals; both ends clear them
// so that one test's fault cannot reach the next.
class TmpDirTest : public ::testing::Test {
protected:
    std::filesystem::path old_cwd, dir;

    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        // mkdtemp writes the chosen name over the Xs, so this must be a writable array.
        char tmpl[] = "/tmp/glymark-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);
        dos_fault = nullptr;
        crit_hook = nullptr;
    }
    void TearDown() override
    {
        dos_fault = nullptr;
        crit_hook = nullptr;
        // Leave the directory before deleting it, or the process would be left without a valid
        // current directory.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    static void put(const std::string &name, const std::string &bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string get(const std::string &name)
    {
        // A missing file also reads as an empty string; exists tells the two apart.
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool exists(const std::string &name)
    {
        return std::filesystem::exists(std::filesystem::symlink_status(name));
    }
    // Every entry of the directory but . and .., sorted.
    static std::vector<std::string> entries()
    {
        std::vector<std::string> v;
        for (auto &e : std::filesystem::directory_iterator("."))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};
