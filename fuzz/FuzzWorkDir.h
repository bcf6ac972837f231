#pragma once
// The working directory of a fuzz target: a fresh directory in memory-backed
// /dev/shm when there is one, made once per process and entered, so that the
// files a target writes (log.txt, Config.ini, profile files) cost no disk
// and never meet another process's files. It is removed when the fuzzer
// exits normally; after a crash it stays for a look at the files.
#include "platform/TemporaryDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

inline const std::filesystem::path& FuzzWorkDir()
{
    // A static's destructor runs at a normal exit only, so a crash keeps it.
    static const vantrel::TemporaryDirectory dir("vantrel-fuzz", std::filesystem::is_directory("/dev/shm")
                                                                     ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path());
    [[maybe_unused]] static const bool entered = (std::filesystem::current_path(dir.Path()), true);
    return dir.Path();
}

inline void WriteFuzzFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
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
