#include "res/resource.h"
#include "tests/mainwnd/MainWindowFixture.h"
#include "support/CVantrelDlgTestPeer.h"
#include "support/ModelIndex.h"

#include <algorithm>
#include <tuple>

using vantrel::ModelIndex;
using vantrel::ReadFileBytes;
using vantrel::WriteFileBytes;

namespace {

class SettingsDialog : public MainWindowFixture {
protected:
    void StartWithPorts()
    {
        Start();
        dlg->Settings()->SetPortSources({
            [] { return std::vector<std::string>{"COM2", "COM10", "COM1"}; },
            [] { return std::vector<std::string>{"COM6", "COM31"}; },
            [] { return std::vector<std::string>{"COM5", "COM31"}; },
            {},
        });
    }
    // Opens the dialog through Setup and lets `operate` act in it.
    int OpenSetup(const std::function<int(CDialog&)>& operate)
    {
        host.ScriptModal(IDD_SET, operate);
        dlg->OnSetup();
        return 0;
    }
};

TEST_F(SettingsDialog, EachModelShowsItsControlsAndFillsItsLists)
{
    const std::vector<int> mainRow = {IDC_SET_MAINCOM, IDC_SET_MAINCOM_LABEL, IDC_SET_MAINBAUD_LABEL,
                                      IDC_SET_MAINBAUD};
    const std::vector<int> pairAndRf = {IDC_SET_PAIRCOM, IDC_SET_PAIRCOM_LABEL, IDC_SET_RFTYPE_LABEL,
                                        IDC_SET_RFTYPE};
    struct Case {
        const char* name;
        bool mainShown;
        bool pairShown;
        // A module of another make is restarted by the protocol chosen for it.
        bool restartShown;
        std::vector<std::string> gps, main, pair;
    } cases[] = {
        {"RX10", true, false, false, {"COM1", "COM10", "COM2"}, {"COM1", "COM10", "COM2"}, {}},
        {"RX20", false, false, false, {"COM1", "COM10", "COM2"}, {}, {}},
        {"RX20MCU", true, false, false, {"COM1", "COM10", "COM2"}, {"COM1", "COM10", "COM2"}, {}},
        {"RX30", true, true, false, {"COM31", "COM6"}, {"COM1", "COM10", "COM2"}, {"COM31", "COM5"}},
        {"Other", true, false, true, {"COM1", "COM10", "COM2"}, {"COM1", "COM10", "COM2"}, {}},
    };
    StartWithPorts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSetup([&](CDialog& d) {
            // The list offers the models at the positions Config.ini keeps.
            EXPECT_EQ(d.GetLBText(IDC_SET_MODEL, ModelIndex(c.name)), c.name);
            d.UserSelected(IDC_SET_MODEL, ModelIndex(c.name));
            for (int id : mainRow)
                EXPECT_EQ(d.IsItemVisible(id), c.mainShown) << id;
            for (int id : pairAndRf)
                EXPECT_EQ(d.IsItemVisible(id), c.pairShown) << id;
            for (int id : {IDC_SET_RESTART_LABEL, IDC_SET_RESTART})
                EXPECT_EQ(d.IsItemVisible(id), c.restartShown) << id;
            // SiRF is chosen until another protocol is: no Custom texts.
            for (int id : {IDC_SET_RESTART_TYPE, IDC_SET_RESTART_TEXT})
                EXPECT_FALSE(d.IsItemVisible(id)) << id;
            for (int id : {IDC_SET_GPSCOM, IDC_SET_GPSCOM_LABEL, IDC_SET_GPSBAUD, IDC_SET_GPSBAUD_LABEL, IDOK})
                EXPECT_TRUE(d.IsItemVisible(id)) << id;
            auto items = [&d](int id) {
                std::vector<std::string> names;
                for (int i = 0; i < d.GetCount(id); ++i)
                    names.push_back(d.GetLBText(id, i));
                return names;
            };
            EXPECT_EQ(items(IDC_SET_GPSCOM), c.gps);
            EXPECT_EQ(items(IDC_SET_MAINCOM), c.main);
            EXPECT_EQ(items(IDC_SET_PAIRCOM), c.pair);
            return IDCANCEL;
        });
    }
}

TEST_F(SettingsDialog, OkStoresListPositionsInSortedOrderAndTheNamesInTheRecord)
{
    StartWithPorts();
    OpenSetup([](CDialog& d) {
        d.UserSelected(IDC_SET_GPSCOM, 2);  // COM2
        d.UserSelected(IDC_SET_MAINCOM, 1); // COM10
        d.UserSelected(IDC_SET_GPSBAUD, 1); // 9600
        EXPECT_EQ(d.GetCheck(IDC_SET_TALKERS), 0);
        d.SetCheck(IDC_SET_TALKERS, 1);
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    const SET& set = *dlg->Settings();
    EXPECT_TRUE(CVantrelDlgTestPeer(*dlg).SettingsDone());
    EXPECT_EQ(set.m_bAllTalkers, 1);
    EXPECT_EQ(set.m_strGpsCom, "COM2");
    EXPECT_EQ(set.m_strMainCom, "COM10");
    EXPECT_EQ(set.m_nGpsBaud, 9600);
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_NE(config.find("DCOM1=2\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("DCOM2=1\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("BRLindex=1\r\nBRRindex=0\r\nLBaudrate=9600\r\nRBaudrate=4800\r\n"), std::string::npos)
        << config;
    EXPECT_NE(config.find("GpsComName=COM2\r\nMainComName=COM10\r\nPairComName=\r\nTalkers=ALL\r\n"),
              std::string::npos)
        << config;
}

TEST_F(SettingsDialog, CancelLeavesTheRecordTheStartTypesAndTheRunAsTheyWere)
{
    StartWithPorts();
    // Nothing stored: the dialog shows 4800 and COM1, the record keeps what
    // was loaded.
    OpenSetup([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_GPSBAUD), "4800");
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_GPSCOM), "COM1");
        return IDCANCEL;
    });
    EXPECT_EQ(dlg->Settings()->m_nGpsBaud, 115200);
    EXPECT_EQ(dlg->Settings()->m_strGpsCom, "");
    EXPECT_FALSE(CVantrelDlgTestPeer(*dlg).SettingsDone());

    OpenSetup([](CDialog& d) {
        d.UserEdited(IDC_SET_GPSCOM, "/dev/ttyUSB3");
        d.UserSelected(IDC_SET_MAINCOM, 1); // COM10
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    const SET& set = *dlg->Settings();
    const auto record = [&set] {
        return std::make_tuple(set.m_nModel, set.m_strGpsCom, set.m_strMainCom, set.m_strPairCom, set.m_nGpsBaud,
                               set.m_nMainBaud, set.m_nGpsBaudIndex, set.m_nMainBaudIndex, set.m_nGpsComIndex,
                               set.m_nMainComIndex, set.m_nPairComIndex, set.m_nRfType);
    };
    const auto active = record();
    const std::string stored = ReadFileBytes("Config.ini");
    CVantrelDlgTestPeer(*dlg).Run().SetRunning(true);
    CVantrelDlgTestPeer(*dlg).Run().SetModuleUp(true);

    for (int model : {3, 1, 4}) {
        SCOPED_TRACE(model);
        OpenSetup([model](CDialog& d) {
            d.UserSelected(IDC_SET_MODEL, model);
            d.UserSelected(IDC_SET_GPSCOM, 2);
            d.UserSelected(IDC_SET_GPSBAUD, 3);
            d.UserSelected(IDC_SET_MAINBAUD, 2);
            d.UserSelected(IDC_SET_RFTYPE, 4);
            return IDCANCEL;
        });
        EXPECT_EQ(record(), active);
        EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), 2);
        EXPECT_TRUE(dlg->Station().Running());
        EXPECT_TRUE(dlg->Station().ModuleUp());
        EXPECT_EQ(ReadFileBytes("Config.ini"), stored);
    }
}

// Another adapter plugged in shifts every port's place in the list: the
// ports chosen before are found by their stored names, not their places.
TEST_F(SettingsDialog, StoredPortNamesSurviveAReorderedPortList)
{
    std::vector<std::string> com = {"ttyUSB0", "ttyUSB1"};
    const auto startWith = [&] {
        Start();
        dlg->Settings()->SetPortSources({[&] { return com; }, [] { return std::vector<std::string>{}; },
                                         [] { return std::vector<std::string>{}; }, {}});
    };
    startWith();
    OpenSetup([](CDialog& d) {
        d.UserSelected(IDC_SET_GPSCOM, 1);
        d.UserSelected(IDC_SET_MAINCOM, 0);
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    Close();
    dlg.reset();
    EXPECT_NE(ReadFileBytes("Config.ini").find("DCOM1=1\r\nDCOM2=0\r\n"), std::string::npos);

    com = {"ttyACM0", "ttyUSB0", "ttyUSB1"};
    startWith();
    OpenSetup([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_GPSCOM), "ttyUSB1");
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_MAINCOM), "ttyUSB0");
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_EQ(dlg->Settings()->m_strGpsCom, "ttyUSB1");
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_NE(config.find("DCOM1=2\r\nDCOM2=1\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("GpsComName=ttyUSB1\r\nMainComName=ttyUSB0\r\n"), std::string::npos) << config;
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STATUS).find("not present"), std::string::npos);
}

// A stored port that is not plugged in selects nothing, rather than the
// port that now stands in its place, and the status pane says so once;
// a file from before names were kept still selects by place.
TEST_F(SettingsDialog, AStoredPortThatIsAwayIsToldOnceAndNothingIsSelected)
{
    WriteFileBytes("Config.ini", "[Setting]\r\nDCOM1=0\r\nDCOM2=1\r\nGpsComName=ttyUSB3\r\n");
    Start();
    dlg->Settings()->SetPortSources({[] { return std::vector<std::string>{"ttyUSB0", "ttyUSB1"}; },
                                     [] { return std::vector<std::string>{}; },
                                     [] { return std::vector<std::string>{}; },
                                     {}});
    for (int open = 0; open < 2; ++open) {
        OpenSetup([](CDialog& d) {
            EXPECT_EQ(d.GetCurSel(IDC_SET_GPSCOM), -1);
            EXPECT_EQ(d.GetDlgItemText(IDC_SET_GPSCOM), "");
            EXPECT_EQ(d.GetDlgItemText(IDC_SET_MAINCOM), "ttyUSB1") << "no name stored: the place holds";
            return IDCANCEL;
        });
    }
    const std::string status = dlg->GetDlgItemText(IDC_STATUS);
    const std::string told = "[INFO] GPS COM port ttyUSB3 is not present; please select a COM port.";
    EXPECT_NE(status.find(told), std::string::npos) << status;
    EXPECT_EQ(status.find(told), status.rfind(told)) << status;
}

TEST_F(SettingsDialog, EachPortEntryTellsWhatTheSystemKnowsInItsToolTip)
{
    Start();
    // Two adapters of one kind, listed out of order: each tip stays with
    // its port in the sorted list; a port without a description has none.
    dlg->Settings()->SetPortSources({[] { return std::vector<std::string>{"ttyUSB10", "ttyUSB2", "ttyS0"}; },
                                     [] { return std::vector<std::string>{}; },
                                     [] { return std::vector<std::string>{}; },
                                     [](const std::string& port) {
                                         return port == "ttyS0" ? std::string()
                                                                : "CP2102 USB to UART, serial " + port.substr(6);
                                     }});
    OpenSetup([](CDialog& d) {
        EXPECT_EQ(d.GetCount(IDC_SET_GPSCOM), 3);
        for (int i = 0; i < d.GetCount(IDC_SET_GPSCOM); ++i) {
            d.SetCurSel(IDC_SET_GPSCOM, i);
            const std::string port = d.GetDlgItemText(IDC_SET_GPSCOM);
            EXPECT_EQ(d.GetItemTip(IDC_SET_GPSCOM, i),
                      port == "ttyS0" ? std::string() : "CP2102 USB to UART, serial " + port.substr(6))
                << port;
        }
        return IDCANCEL;
    });
}

TEST_F(SettingsDialog, ATypedPortNameIsTakenAndStoredWithoutAPosition)
{
    StartWithPorts();
    OpenSetup([](CDialog& d) {
        d.UserEdited(IDC_SET_GPSCOM, "/dev/ttyUSB3");
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_EQ(dlg->Settings()->m_strGpsCom, "/dev/ttyUSB3");
    EXPECT_NE(ReadFileBytes("Config.ini").find("DCOM1=-1\r\n"), std::string::npos);
}

TEST_F(SettingsDialog, OkOffersHotForTheRx30AndTakesItAwayForOtherModels)
{
    StartWithPorts();
    OpenSetup([&](CDialog& d) {
        d.UserSelected(IDC_SET_MODEL, 3);
        EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), 2) << "the start types change with the record, on OK";
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_EQ(dlg->Settings()->m_nModel, 3);
    EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), 3);
    EXPECT_EQ(dlg->GetLBText(IDC_STARTTYPE, 2), "HOT");

    OpenSetup([&](CDialog& d) {
        EXPECT_EQ(d.GetCurSel(IDC_SET_MODEL), 3) << "Setup reloads the stored model";
        d.UserSelected(IDC_SET_MODEL, 0);
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), 2);
}

// The protocol list of a module of another make: its entries, what OK
// stores of a choice and whether the window then offers HOT.
TEST_F(SettingsDialog, OkTakesTheRestartProtocolOfAModuleOfAnotherMakeAndOffersHotWhenItHasOne)
{
    const struct {
        const char* protocol;
        const char* stored; // null: no Restart key
        int startTypes;
    } rows[] = {
        {"SiRF", nullptr, 2},
        {"MediaTek PMTK", "Restart=pmtk\r\n", 3},
        // Once another protocol has been chosen, SiRF is stored as well.
        {"SiRF", "Restart=sirf\r\n", 2},
    };
    StartWithPorts();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.protocol);
        OpenSetup([&](CDialog& d) {
            d.UserSelected(IDC_SET_MODEL, ModelIndex("Other"));
            std::vector<std::string> names;
            for (int i = 0; i < d.GetCount(IDC_SET_RESTART); ++i)
                names.push_back(d.GetLBText(IDC_SET_RESTART, i));
            EXPECT_EQ(names, (std::vector<std::string>{"SiRF", "MediaTek PMTK", "Airoha PAIR", "u-blox UBX", "ST Teseo",
                                                       "Custom"}));
            const auto place = std::find(names.begin(), names.end(), row.protocol);
            d.UserSelected(IDC_SET_RESTART, static_cast<int>(place - names.begin()));
            EXPECT_FALSE(d.IsItemVisible(IDC_SET_RESTART_TEXT));
            d.UserClicked(IDOK);
            return d.ModalResult();
        });
        const std::string config = ReadFileBytes("Config.ini");
        if (row.stored)
            EXPECT_NE(config.find(row.stored), std::string::npos) << config;
        else
            EXPECT_EQ(config.find("Restart"), std::string::npos) << config;
        EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), row.startTypes);
        OpenSetup([&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_SET_RESTART), row.protocol) << "Setup shows the stored protocol";
            return IDCANCEL;
        });
    }
    // The start-up offers what the stored choice offers.
    OpenSetup([&](CDialog& d) {
        d.UserSelected(IDC_SET_RESTART, 1); // MediaTek PMTK
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    Close();
    dlg.reset();
    Start();
    EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), 3);
    EXPECT_EQ(dlg->GetLBText(IDC_STARTTYPE, 2), "HOT");
}

// Custom: one text field shows the text of the start type chosen beside
// it; OK refuses a text that stands for no bytes and shows it.
TEST_F(SettingsDialog, CustomTextsAreTypedPerStartTypeAndAWrongOneKeepsTheDialogOpen)
{
    const std::string hot = "hex:24 50 4D 54 4B 31 30 31 2A 33 32 0D 0A";
    StartWithPorts();
    OpenSetup([&](CDialog& d) {
        d.UserSelected(IDC_SET_MODEL, ModelIndex("Other"));
        d.UserSelected(IDC_SET_RESTART, 5); // Custom
        EXPECT_TRUE(d.IsItemVisible(IDC_SET_RESTART_TYPE));
        EXPECT_TRUE(d.IsItemVisible(IDC_SET_RESTART_TEXT));
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_RESTART_TYPE), "WARM");
        d.UserEdited(IDC_SET_RESTART_TEXT, "$PMTK102");
        d.UserSelected(IDC_SET_RESTART_TYPE, 1); // COLD
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_RESTART_TEXT), "");
        d.UserEdited(IDC_SET_RESTART_TEXT, "hex:24 5");
        d.UserSelected(IDC_SET_RESTART_TYPE, 2); // HOT
        d.UserEdited(IDC_SET_RESTART_TEXT, hot);
        d.UserSelected(IDC_SET_RESTART_TYPE, 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_RESTART_TEXT), "$PMTK102");

        d.UserClicked(IDOK);
        EXPECT_EQ(d.ModalResult(), 0) << "the dialog stays open";
        const auto boxes = host.MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
            EXPECT_NE(boxes[0].text.find("COLD restart text is not valid"), std::string::npos) << boxes[0].text;
            EXPECT_EQ(boxes[0].caption, "SET");
        }
        // The wrong text is shown, to be put right.
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_RESTART_TYPE), "COLD");
        EXPECT_EQ(d.GetDlgItemText(IDC_SET_RESTART_TEXT), "hex:24 5");
        EXPECT_EQ(d.GetFocusItem(), IDC_SET_RESTART_TEXT);
        d.UserEdited(IDC_SET_RESTART_TEXT, "$PMTK103");
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_TRUE(CVantrelDlgTestPeer(*dlg).SettingsDone());
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_NE(config.find("Restart=custom\r\nRestartWarm=$PMTK102\r\nRestartCold=$PMTK103\r\nRestartHot=" + hot +
                          "\r\n"),
              std::string::npos)
        << config;
    EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), 3) << "a hot text offers HOT";
}

TEST_F(SettingsDialog, ChangingAPortBaudOrModelStopsTheRunOnOkOnly)
{
    StartWithPorts();
    for (int id : {IDC_SET_GPSCOM, IDC_SET_MAINCOM, IDC_SET_GPSBAUD, IDC_SET_MAINBAUD, IDC_SET_MODEL}) {
        SCOPED_TRACE(id);
        CVantrelDlgTestPeer(*dlg).Run().SetRunning(true);
        CVantrelDlgTestPeer(*dlg).Run().SetModuleUp(true);
        OpenSetup([&](CDialog& d) {
            d.UserSelected(id, 1);
            EXPECT_TRUE(dlg->Station().Running()) << "the run goes on while the dialog is open";
            return IDCANCEL;
        });
        EXPECT_TRUE(dlg->Station().Running());
        EXPECT_TRUE(dlg->Station().ModuleUp());

        OpenSetup([id](CDialog& d) {
            d.UserSelected(id, 1);
            d.UserClicked(IDOK);
            return d.ModalResult();
        });
        EXPECT_FALSE(dlg->Station().Running());
        EXPECT_FALSE(dlg->Station().ModuleUp());
    }
    // OK without a change leaves the run alone.
    CVantrelDlgTestPeer(*dlg).Run().SetRunning(true);
    OpenSetup([](CDialog& d) {
        d.UserClicked(IDOK);
        return d.ModalResult();
    });
    EXPECT_TRUE(dlg->Station().Running());
}

} // namespace
