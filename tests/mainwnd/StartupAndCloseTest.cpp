/*
 * Drives the main window as its user would, from the first look at its controls to closing it, and
 * checks what the window then shows. Controls are addressed by ID through dlg, while host answers
 * for timers and scripts modal boxes. Start() comes before any use of the window; Close() is
 * called where its effects matter or the window is to be opened again. The later tests feed the
 * status and raw panes directly, once from two threads at the same time.
 */
#include "res/resource.h"
#include "tests/mainwnd/MainWindowFixture.h"
#include "support/CVantrelDlgTestPeer.h"

#include <thread>

using vantrel::ReadFileBytes;
using vantrel::WriteFileBytes;

namespace {

class StartupAndClose : public MainWindowFixture {};

TEST_F(StartupAndClose, EveryControlStartsWithItsTextVisibilityAndState)
{
    Start();
    struct Case {
        int id;
        const char* text;
        bool visible;
        bool enabled;
    };
    // Two controls start hidden, IDC_BJTIME and IDC_CONTINUE, and only IDC_STOP starts disabled.
    // The 45 and the 1 are the defaults used when no settings are stored.
    std::vector<Case> cases = {
        {IDC_UTCTIME, "", true, true},
        {IDC_BJTIME, "", false, true},
        {IDC_LATITUDE, "", true, true},
        {IDC_LONGITUDE, "", true, true},
        {IDC_ALTITUDE, "", true, true},
        {IDC_SPEED, "", true, true},
        {IDC_TTFF, "", true, true},
        {IDC_FIXSTATE, "FixState", true, true},
        {IDC_AVGPOWER_TEXT, "AVG Power", true, true},
        {IDC_AVGPOWER_BAR, "", true, true},
        {IDC_SKYVIEW, "", true, true},
        {IDC_RAW, "", true, true},
        {IDC_SENDINFO, "[Send Information]:", true, true},
        {IDC_SAVELOG, "SAVELOG", true, true},
        {IDC_PAUSE, "PAUSE", true, true},
        {IDC_CONTINUE, "CONTINUE", false, true},
        {IDC_DEL, "DEL", true, true},
        {IDC_COMMAND, "", true, true},
        {IDC_SEND, "Send", true, true},
        {IDC_STARTTYPE, "", true, true},
        {IDC_TIMELIMIT, "45", true, true},
        {IDC_STATUS, "", true, true},
        {IDC_TESTTIMES, "1", true, true},
        {IDC_TTFF_TOTALS, "[0 Times]  [AVG TTFF:0s]", true, true},
        {IDC_INFO, "INFO:", true, true},
        {IDC_START, "Start", true, true},
        {IDC_STOP, "Stop", true, false},
    };
    // The controls of one kind have consecutive IDs, so channel i is the first ID plus i. The
    // IDC_CH_FIRST texts differ by channel; null leaves them out of the text comparison.
    for (int i = 0; i < kChannelCount; ++i) {
        cases.push_back({IDC_CNO_FIRST + i, "", true, true});
        cases.push_back({IDC_SIGNAL_FIRST + i, "", true, true});
        cases.push_back({IDC_SV_FIRST + i, "", true, true});
        cases.push_back({IDC_CH_FIRST + i, nullptr, true, true});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto state = dlg->Snapshot(c.id);
        // The snapshot is dereferenced next, so an unknown ID has to end the test here.
        ASSERT_TRUE(state.has_value());
        if (c.text) {
            EXPECT_EQ(state->text, c.text);
        }
        EXPECT_EQ(state->visible, c.visible);
        EXPECT_EQ(state->enabled, c.enabled);
    }
    // Channel labels count from 1 while IDs count from 0: offset 11 reads "12".
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CH_FIRST + 11), "12");
    EXPECT_EQ(dlg->GetCheck(IDC_SAVELOG), 1);
}

TEST_F(StartupAndClose, BarsPanesAndCellsGetTheirRangesAndColours)
{
    Start();
    for (int id : {IDC_AVGPOWER_BAR, IDC_SIGNAL_FIRST, IDC_SIGNAL_FIRST + 11}) {
        SCOPED_TRACE(id);
        const auto bar = dlg->Snapshot(id);
        EXPECT_EQ(bar->rangeMin, 0);
        EXPECT_EQ(bar->rangeMax, 60);
        EXPECT_EQ(bar->pos, 0);
    }
    EXPECT_EQ(dlg->GetItemBackColor(IDC_RAW), RGB(204, 204, 153));
    EXPECT_EQ(dlg->GetItemBackColor(IDC_STATUS), RGB(204, 204, 153));
    // A coloured text starts black on the button face.
    EXPECT_EQ(dlg->GetItemTextColor(IDC_FIXSTATE), RGB(0, 0, 0));
    EXPECT_EQ(dlg->GetItemBackColor(IDC_FIXSTATE), kButtonFace);
    // Opening the window does not start timer 1, which is why the closing test further down has to
    // set it by hand.
    EXPECT_FALSE(host.IsTimerRunning(*dlg, 1));
    // Stops the test on an empty list before element 0 is read.
    ASSERT_EQ(dlg->SystemMenuItems().size(), 1u);
    EXPECT_EQ(dlg->SystemMenuItems()[0].second, "关于 Vantrel(&A)...");
}

TEST_F(StartupAndClose, StartTypeListHasHotOnlyForTheRx30)
{
    // Hot is position 2. The two "stored HOT" rows write no Starttype and rely on 2 being the
    // default. The RX10 list has only positions 0 and 1, so 2 selects nothing and gives -1,
    // whereas Cold at position 1 fits.
    struct Case {
        const char* name;
        const char* config;
        int count;
        int selection;
    } cases[] = {
        {"RX30, stored HOT", "[Setting]\r\nModel=3\r\n", 3, 2},
        {"RX10, stored HOT", "[Setting]\r\nModel=0\r\n", 2, -1},
        {"RX10, stored COLD", "[Setting]\r\nModel=0\r\nStarttype=1\r\n", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes("Config.ini", c.config);
        Start();
        EXPECT_EQ(dlg->GetCount(IDC_STARTTYPE), c.count);
        EXPECT_EQ(dlg->GetCurSel(IDC_STARTTYPE), c.selection);
        Close();
    }
}

TEST_F(StartupAndClose, EnterSendsOnlyFromTheCommandEditAndNeverEndsTheWindow)
{
    Start();
    // The command control is a combo box, so its edit and its list share one ID and only
    // inComboEdit tells them apart.
    struct Case {
        const char* name;
        int focus;
        bool inComboEdit;
    } cases[] = {
        {"command edit", IDC_COMMAND, true},
        {"command list", IDC_COMMAND, false},
        {"time limit", IDC_TIMELIMIT, false},
        {"start button", IDC_START, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->UserKey(Msg{MsgType::KeyDown, Key::Return, c.focus, c.inComboEdit});
        // A modal result of 0 means the window has not ended. Start still being enabled shows that
        // Enter did not press it, even with the focus on that button.
        EXPECT_EQ(dlg->ModalResult(), 0);
        EXPECT_TRUE(dlg->IsItemEnabled(IDC_START));
    }
}

TEST_F(StartupAndClose, EscapeEndsTheWindowAndClosingSavesLogsAndStops)
{
    Start();
    // Both values differ from the defaults, 45 and 1, and are set in the controls alone. Finding
    // them in the file therefore proves that closing collects what the controls show.
    dlg->SetDlgItemText(IDC_TIMELIMIT, "30");
    dlg->SetCheck(IDC_SAVELOG, 0);
    dlg->SetTimer(1, 100);
    // Without an open log at this point, finding it closed later would prove nothing.
    ASSERT_TRUE(dlg->Station().LogOpen());

    dlg->UserKey(Msg{MsgType::KeyDown, Key::Escape, IDC_START, false});
    EXPECT_EQ(dlg->ModalResult(), IDCANCEL);
    Close();

    // The window object outlives Close(), so its log and timer can still be examined.
    EXPECT_FALSE(dlg->Station().LogOpen());
    EXPECT_FALSE(host.IsTimerRunning(*dlg, 1));
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_NE(config.find("FixTimeout=30\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("CKLog=0\r\n"), std::string::npos) << config;
}

TEST_F(StartupAndClose, AboutItemOpensTheAboutBox)
{
    Start();
    bool shown = false;
    // Scripted before the menu command, because the modal box opens and ends inside
    // UserSysCommand. If it never opens, shown stays false; returning IDOK is what closes it.
    host.ScriptModal(IDD_ABOUTBOX, [&](CDialog& about) {
        shown = about.GetDlgItemText(IDOK) == "确定";
        return IDOK;
    });
    dlg->UserSysCommand(IDM_ABOUTBOX);
    EXPECT_TRUE(shown);
}

TEST_F(StartupAndClose, AStatusLineOfAnyLengthIsShownWhole)
{
    Start();
    // With their line ends the two lines take 255 and 2102 characters. The comparison covers the
    // whole pane, so a cut, a split or a lost line end in either would show.
    const std::string exact(253, 'x');
    const std::string longer(2100, 'y');
    dlg->AppendStatus(exact);
    dlg->AppendStatus(longer);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STATUS), exact + "\r\n" + longer + "\r\n");
}

TEST_F(StartupAndClose, StatusLinesFromTwoThreadsNeverInterleave)
{
    Start();
    auto writer = [this](const std::string& tag) {
        for (int i = 0; i < 300; ++i)
            dlg->AppendStatus("[INFO:] " + tag + " line " + std::to_string(i));
    };
    // The worker and this thread append 300 lines each at the same time, with tags that tell their
    // lines apart.
    std::thread worker(writer, "worker");
    writer("ui");
    // Joined before the pane is read, so the text is complete and no failed check below can leave
    // the thread running.
    worker.join();
    const std::string text = dlg->GetDlgItemText(IDC_STATUS);
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // Must stop the test: npos plus 2 wraps round to 1, and the loop would start over near the
        // beginning without end.
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        // A line broken into by the other thread would lose its prefix or its line end; the final
        // count of 600 catches lines that vanished or were merged.
        EXPECT_TRUE(line.rfind("[INFO:] worker line ", 0) == 0 || line.rfind("[INFO:] ui line ", 0) == 0) << line;
        ++lines;
        at = end + 2;
    }
    EXPECT_EQ(lines, 600u);
}

TEST_F(StartupAndClose, RawPaneShowsTextWithoutNulBytes)
{
    Start();
    // The length is given because a plain C string would end at the NUL: 6 characters, the NUL, 2
    // more and the line end make 11. Only the NUL is dropped, and the text after it stays.
    dlg->AppendRaw(std::string("$GPGGA\0,1\r\n", 11));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_RAW), "$GPGGA,1\r\n");
}

TEST_F(StartupAndClose, PauseContinueAndDelGovernTheRawPane)
{
    Start();
    // Gives DEL something to clear, so the empty pane at the end means something.
    dlg->AppendRaw("abc");
    dlg->UserClicked(IDC_PAUSE);
    EXPECT_FALSE(dlg->IsItemVisible(IDC_PAUSE));
    EXPECT_TRUE(dlg->IsItemVisible(IDC_CONTINUE));
    // The two buttons take turns being visible, and the ShowRaw flag has to change with them: off
    // while CONTINUE shows, on while PAUSE does.
    EXPECT_FALSE(CVantrelDlgTestPeer(*dlg).ShowRaw());
    dlg->UserClicked(IDC_CONTINUE);
    EXPECT_TRUE(dlg->IsItemVisible(IDC_PAUSE));
    EXPECT_FALSE(dlg->IsItemVisible(IDC_CONTINUE));
    EXPECT_TRUE(CVantrelDlgTestPeer(*dlg).ShowRaw());
    dlg->UserClicked(IDC_DEL);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_RAW), "");
    // DEL also moves the focus from the button to the emptied pane.
    EXPECT_EQ(dlg->GetFocusItem(), IDC_RAW);
}

} // namespace
