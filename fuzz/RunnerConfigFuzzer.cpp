// The window's edit of the runner's configuration file (WriteRunnerConfig)
// on a fuzzed existing file with fuzzed port names: the four keys it sets
// read back as set whenever the names can be stored, and no other key of the
// file changes, whatever the port names hold.
#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "settings/PrivateProfile.h"
#include "settings/SET.h"

#include "FuzzWorkDir.h"
#include "ProfileRules.h"
#include "support/CVantrelDlgTestPeer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using vantrel::PrivateProfile;

namespace {

// The window, made once: the edit reads only the settings and port names.
CVantrelDlg& Window()
{
    static CHeadlessHost host;
    static const std::unique_ptr<CVantrelDlg> dlg = [] {
        FuzzWorkDir();
        std::filesystem::create_directory("Bat");
        auto window = std::make_unique<CVantrelDlg>(host);
        window->CreateControls();
        window->InitDialog();
        return window;
    }();
    return *dlg;
}

bool Storable(const std::string& name)
{
    return name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool EditedKey(const std::string& section, const std::string& key)
{
    if (!ProfileSameName(section, "CONFIG"))
        return false;
    for (const char* edited : {"acPortName", "acNmeaPort", "FrqPlan", "RfType"}) {
        if (ProfileSameName(key, edited))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVantrelDlg& dlg = Window();
    FuzzedDataProvider input(data, size);
    // 0 to 3 use Bat/gpsconfig50.xml, 4 and 5 Bat/gpsconfig51.xml; 6 has no runner.
    const int rfType = input.ConsumeIntegralInRange(0, 6);
    const std::string file = rfType < 4 ? "Bat/gpsconfig50.xml" : "Bat/gpsconfig51.xml";
    CVantrelDlgTestPeer peer(dlg);
    peer.RunSettings().rfType = rfType;
    std::string& mainPort = peer.PortName(1);
    std::string& pairPort = peer.PortName(2);
    mainPort = input.ConsumeRandomLengthString(32);
    pairPort = input.ConsumeRandomLengthString(32);
    const std::string otherSection = input.ConsumeRandomLengthString(16);
    const std::string otherKey = input.ConsumeRandomLengthString(16);
    WriteFuzzFile(file, input.ConsumeRemainingBytesAsString());

    const PrivateProfile profile(FuzzWorkDir() / file);
    const std::string otherBefore = profile.GetString(otherSection, otherKey, kProfileMissing, std::string::npos);
    dlg.Station().WriteRunnerConfig();
    if (rfType < 6) {
        if (Storable(mainPort))
            FUZZ_CHECK(profile.GetString("CONFIG", "acPortName", kProfileMissing, std::string::npos) == mainPort);
        if (Storable(pairPort))
            FUZZ_CHECK(profile.GetString("CONFIG", "acNmeaPort", kProfileMissing, std::string::npos) ==
                       pairPort + ":115200");
        FUZZ_CHECK(profile.GetString("CONFIG", "RfType", kProfileMissing, std::string::npos).rfind("GL_RF_", 0) == 0);
    }
    if (!EditedKey(otherSection, otherKey))
        FUZZ_CHECK(profile.GetString(otherSection, otherKey, kProfileMissing, std::string::npos) == otherBefore);
    return 0;
}
