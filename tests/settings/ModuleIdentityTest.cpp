// A module's answers to its identity queries, read into firmware and id.
#include "settings/ModuleIdentity.h"

#include "nmea/UbxFrame.h"

#include <gtest/gtest.h>

namespace {

using vantrel::ModuleIdentity;
using vantrel::UbxFrame;
using Id = vantrel::RestartProtocol::Id;

std::string Padded(std::string text, std::size_t size)
{
    text.resize(size, '\0');
    return text;
}

TEST(ModuleIdentity, EachMakersAnswerGivesItsFirmwareAndId)
{
    const std::string monVer = UbxFrame::Make(0x0A, 0x04,
                                              Padded("ROM CORE 3.01 (107888)", 30) + Padded("00080000", 10) +
                                                  Padded("FWVER=SPG 3.01", 30) + Padded("PROTVER=18.00", 30));
    const std::string uniqId = UbxFrame::Make(0x27, 0x03, std::string("\x01\x00\x00\x00\xA1\xB2\xC3\x04\xE5", 9));
    const struct {
        const char* what;
        Id protocol;
        std::string received;
        ModuleIdentity identity;
    } cases[] = {
        {"PMTK705", Id::Pmtk, "$GPGGA,,*00\r\n$PMTK705,AXN_5.1.7_3333_19020118,0027,SIM-PMTK,1.0*5B\r\n",
         {"AXN_5.1.7_3333_19020118", ""}},
        {"PMTK705 without its release: kept whole", Id::Pmtk, "$PMTK705,,0027,X,1.0*42\r\n", {",0027,X,1.0", ""}},
        {"PQTMVERNO", Id::Pair, "$PQTMVERNO,LC29HDANR01A03S,2022/07/28,17:36:41*38\r\n", {"LC29HDANR01A03S", ""}},
        {"PSTMVER", Id::Teseo, "$PSTMVER,BINIMG_4.6.15.1_CP_LIV3FL_RTM*5A\r\n", {"BINIMG_4.6.15.1_CP_LIV3FL_RTM", ""}},
        {"MON-VER and SEC-UNIQID", Id::Ubx, "$GPTXT*00\r\n" + monVer + uniqId, {"SPG 3.01", "A1B2C304E5"}},
        {"a damaged answer", Id::Pmtk, "$PMTK705,AXN_5.1.7_3333_19020118,0027,SIM-PMTK,1.0*00\r\n", {}},
        {"half an answer", Id::Pair, "$PQTMVERNO,LC29HDANR01A03S,2022", {}},
        {"a UBX frame cut short", Id::Ubx, monVer.substr(0, 40), {}},
        {"another maker's answer", Id::Teseo, "$PMTK705,AXN_5.1.7_3333_19020118,0027,SIM-PMTK,1.0*5B\r\n", {}},
        {"SiRF asks nothing", Id::Sirf, "$PMTK705,AXN_5.1.7_3333_19020118,0027,SIM-PMTK,1.0*5B\r\n", {}},
    };
    for (const auto& c : cases) {
        const ModuleIdentity read = ModuleIdentity::Read(c.protocol, c.received);
        EXPECT_EQ(read.firmware, c.identity.firmware) << c.what;
        EXPECT_EQ(read.uniqueId, c.identity.uniqueId) << c.what;
    }
}

TEST(ModuleIdentity, WhatAModuleSaysIsKeptPrintableAndShort)
{
    const std::string body = "PSTMVER,A\x07" "B" + std::string(100, 'x');
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    const ModuleIdentity read = ModuleIdentity::Read(Id::Teseo, "$" + body + "*" + hex + "\r\n");
    EXPECT_EQ(read.firmware.substr(0, 3), "ABx");
    EXPECT_EQ(read.firmware.size(), 64u);
}

TEST(ModuleIdentity, TheStatusTextLeavesOutWhatIsUnknown)
{
    EXPECT_EQ((ModuleIdentity{"SPG 3.01", "A1B2"}).Text(), "Module: SPG 3.01, id A1B2");
    EXPECT_EQ((ModuleIdentity{"SPG 3.01", ""}).Text(), "Module: SPG 3.01");
    EXPECT_EQ((ModuleIdentity{"", "A1B2"}).Text(), "Module: id A1B2");
}

} // namespace
