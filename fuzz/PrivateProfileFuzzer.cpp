// The private-profile reader and writer on a fuzzed file: a few writes, each
// followed by reads. A value written must read back as written (trimmed and
// unquoted by the reader's rules), another key must keep the value it had,
// and a refused write must leave every byte of the file as it was.
#include "settings/PrivateProfile.h"
#include "support/FileContents.h"

#include "FuzzWorkDir.h"
#include "ProfileRules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

using vantrel::PrivateProfile;
using vantrel::ReadFileBytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = FuzzWorkDir() / "profile.ini";
    FuzzedDataProvider input(data, size);
    const int writes = input.ConsumeIntegralInRange(1, 4);
    WriteFuzzFile(file, input.ConsumeRandomLengthString(4096));
    const PrivateProfile profile(file);

    for (int i = 0; i < writes; ++i) {
        const std::string section = input.ConsumeRandomLengthString(16);
        const std::string key = input.ConsumeRandomLengthString(16);
        const std::string value = input.ConsumeRandomLengthString(64);
        const std::string otherSection = input.ConsumeBool() ? section : input.ConsumeRandomLengthString(16);
        const std::string otherKey = input.ConsumeRandomLengthString(16);
        const bool sameKey = ProfileSameName(section, otherSection) && ProfileSameName(key, otherKey);

        const std::string before = ReadFileBytes(file);
        const std::string otherBefore = profile.GetString(otherSection, otherKey, kProfileMissing, std::string::npos);
        if (profile.WriteString(section, key, value)) {
            FUZZ_CHECK(profile.GetString(section, key, kProfileMissing, std::string::npos) == ProfileReadBack(value));
            if (!sameKey)
                FUZZ_CHECK(profile.GetString(otherSection, otherKey, kProfileMissing, std::string::npos) == otherBefore);
        } else {
            FUZZ_CHECK(ReadFileBytes(file) == before);
        }
    }
    return 0;
}
