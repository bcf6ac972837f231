#include "platform/TemporaryDirectory.h"

#include <windows.h>

#include <random>
#include <stdexcept>

namespace vantrel {

namespace {

// Names tried before giving up: a clash means another program took the
// name a moment before, never many times in a row.
constexpr int kAttempts = 100;

std::wstring RandomSuffix(std::mt19937_64& random)
{
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kLetters) - 2);
    std::wstring suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[pick(random)];
    return suffix;
}

} // namespace

// The folder inherits the access of the user's own temporary folder, which
// others may not enter.
std::filesystem::path TemporaryDirectory::Make(const std::filesystem::path& base, const std::string& prefix)
{
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::filesystem::path candidate =
            base / (std::filesystem::path(prefix).wstring() + L"-" + RandomSuffix(random));
        // Fails when the name is taken, so a folder made is this one's own.
        if (CreateDirectoryW(candidate.c_str(), nullptr))
            return candidate;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error("cannot create a temporary directory under " + base.string());
}

} // namespace vantrel
