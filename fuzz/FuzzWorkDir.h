#pragma once
// The working directory of a fuzz target: a fresh directory in memory-backed
// /dev/shm when there is one, made once per process and entered, so that the
// files a target writes (log.txt, Config.ini, profile files) cost no disk
// and never meet another process's files. It is removed when the fuzzer
// exits normally; after a crash it stays for a look at the files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <stdlib.h>

inline const std::filesystem::path& FuzzWorkDir();

inline void RemoveFuzzWorkDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(FuzzWorkDir(), ignored);
}

inline const std::filesystem::path& FuzzWorkDir()
{
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vantrel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::filesystem::current_path(pattern);
        return std::filesystem::path(pattern);
    }();
    // Registered after dir is made, so that it runs before dir is destroyed.
    [[maybe_unused]] static const int removal = std::atexit(RemoveFuzzWorkDir);
    return dir;
}

inline void WriteFuzzFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string ReadFuzzFile(const std::filesystem::path& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, got);
        std::fclose(f);
    }
    return bytes;
}

// A property of the code under test did not hold: report it as a crash so
// that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                    \
            std::abort();                                                              \
        }                                                                              \
    } while (false)
