// The module under test in the main window: the serial-number prompt as a
// scanner and an operator meet it, and the verdict of the module tested
// last, its text and colours for each outcome.
#include "records/TestRun.h"
#include "res/resource.h"
#include "tests/mainwnd/MainWindowFixture.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The scanner's or the operator's input to the open prompt.
void Type(CDialog& prompt, const std::string& text)
{
    // The text is the field's whole new content, not keys added to it: "DUP-1" followed by "DUP-2"
    // leaves "DUP-2".
    prompt.UserEdited(IDC_SERIAL_EDIT, text);
}

// The key goes to the control that holds the focus at this moment, read from the prompt itself.
// Return is therefore tested from where the prompt left the focus, as a scanner would send it.
void Press(CDialog& prompt, Key key)
{
    Msg msg;
    msg.key = key;
    msg.focusId = prompt.GetFocusItem();
    prompt.UserKey(msg);
}

// Each test hands Ask a script for the operator and then looks at two results: the optional serial
// that comes back, and the list of numbers that reached the check.
class SerialPrompt : public MainWindowFixture {
protected:
    // Asks for a serial with `act` playing the operator's part in the open
    // prompt; the check refuses numbers that begin with "DUP".
    std::optional<std::string> Ask(const std::function<void(CDialog&)>& act)
    {
        // The script has to be in place before AskSerial opens the prompt. It ends with the
        // prompt's own result, so what closes the prompt is the key or button that the script
        // used.
        host.ScriptModal(IDD_SERIAL, [act](CDialog& prompt) {
            act(prompt);
            return prompt.ModalResult();
        });
        // The check answers with a reason to refuse a number and with nullopt to accept it. The
        // number is recorded first, so refused ones are in the list too.
        return dlg->AskSerial([this](const std::string& serial) -> std::optional<std::string> {
            checked.push_back(serial);
            // Searching backwards from position 0 can match only at the start: "DUP-1" is refused,
            // while "SN-DUP" would pass.
            if (serial.rfind("DUP", 0) == 0)
                return serial + " was tested already";
            return std::nullopt;
        });
    }

    // The numbers in the order they were checked. They add up over several prompts in one test, so
    // a test that loops has to clear them.
    std::vector<std::string> checked;
};

TEST_F(SerialPrompt, ReturnAcceptsAScannedNumberAndEscapeCancelOrTheCloseBoxGiveNone)
{
    // An act ends the prompt in one of five ways; nullopt stands for a prompt that gave no serial,
    // which is not the same as an empty one.
    struct Case {
        const char* name;
        std::function<void(CDialog&)> act;
        std::optional<std::string> serial;
    } cases[] = {
        {"Return, as the scanner ends a number", [](CDialog& d) { Type(d, "SN-0042"); Press(d, Key::Return); },
         "SN-0042"},
        {"the OK button", [](CDialog& d) { Type(d, "SN-7"); d.UserClicked(IDOK); }, "SN-7"},
        {"Escape", [](CDialog& d) { Type(d, "SN-0042"); Press(d, Key::Escape); }, std::nullopt},
        {"the Cancel button", [](CDialog& d) { Type(d, "SN-0042"); d.UserClicked(IDCANCEL); }, std::nullopt},
        {"the close box", [](CDialog& d) { Type(d, "SN-0042"); d.UserClose(); }, std::nullopt},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the count below would otherwise include the numbers of
        // earlier cases.
        checked.clear();
        std::string titled;
        EXPECT_EQ(Ask([&](CDialog& d) {
                      // Copied out because the prompt is gone when the caption is compared after
                      // Ask.
                      titled = d.Template().caption;
                      // The scanner types into the field, which has the focus.
                      EXPECT_EQ(d.GetFocusItem(), IDC_SERIAL_EDIT);
                      c.act(d);
                  }),
                  c.serial);
        EXPECT_EQ(titled, "Serial number");
        // One check for an accepted number also shows that Return does not submit it twice.
        EXPECT_EQ(checked.size(), c.serial ? 1u : 0u) << "a cancelled prompt checks nothing";
    }
}

TEST_F(SerialPrompt, ARefusedNumberKeepsThePromptOpenWithTheReasonAndTheNumberSelected)
{
    Start();
    const auto serial = Ask([](CDialog& d) {
        Type(d, "DUP-1");
        Press(d, Key::Return);
        // A modal result of 0 means that nothing has closed the prompt yet. These checks have to
        // run inside the script, while the refusal is still on show.
        EXPECT_EQ(d.ModalResult(), 0) << "the prompt stays open";
        EXPECT_EQ(d.GetDlgItemText(IDC_SERIAL_REFUSAL), "DUP-1 was tested already");
        EXPECT_EQ(d.GetDlgItemText(IDC_SERIAL_EDIT), "DUP-1");
        EXPECT_EQ(d.GetFocusItem(), IDC_SERIAL_EDIT);
        // A running count of select-all requests. Being 1 here, it shows that opening the prompt
        // made none and that the one refusal made exactly one; the second refusal below raises it
        // to 2.
        EXPECT_EQ(d.Snapshot(IDC_SERIAL_EDIT)->selectAlls, 1u) << "the next scan replaces the number";
        // The next scan, refused again, is selected again.
        Type(d, "DUP-2");
        Press(d, Key::Return);
        EXPECT_EQ(d.GetDlgItemText(IDC_SERIAL_REFUSAL), "DUP-2 was tested already");
        EXPECT_EQ(d.Snapshot(IDC_SERIAL_EDIT)->selectAlls, 2u);
        Type(d, "SN-3");
        Press(d, Key::Return);
    });
    EXPECT_EQ(serial, "SN-3");
    // Both refused numbers and the accepted one were checked once each, in the order they were
    // scanned, within a single prompt.
    EXPECT_EQ(checked, (std::vector<std::string>{"DUP-1", "DUP-2", "SN-3"}));
}

TEST_F(SerialPrompt, EachOpeningStartsEmptyAfterARefusal)
{
    Start();
    // The refusal leaves both a number and a reason behind, and Escape then closes the prompt with
    // them still in it.
    Ask([](CDialog& d) {
        Type(d, "DUP-1");
        Press(d, Key::Return);
        Press(d, Key::Escape);
    });
    // Starting from "?" makes the test fail if the second script never runs; empty strings would
    // match the expected values by themselves.
    std::string field = "?";
    std::string refusal = "?";
    Ask([&](CDialog& d) {
        field = d.GetDlgItemText(IDC_SERIAL_EDIT);
        refusal = d.GetDlgItemText(IDC_SERIAL_REFUSAL);
        Press(d, Key::Escape);
    });
    EXPECT_EQ(field, "");
    EXPECT_EQ(refusal, "");
}

// Perceived brightness (0..255), for the contrast between text and face.
double Brightness(COLORREF c)
{
    // The weights add up to 1, so black gives 0 and white 255. Green counts most: RGB(0, 220, 0)
    // gives about 129.
    return 0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c);
}

enum class Hue { Green, Red, Amber };

// Accepts a range of shades, so a face may be retuned without touching the tests. The ranges do
// not overlap: red needs green below 80, amber needs it from 120 to 220, and green needs red below
// 80.
bool IsHue(COLORREF c, Hue hue)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (hue) {
    case Hue::Green:
        return g >= 100 && r < 80 && b < 80;
    case Hue::Red:
        return r >= 150 && g < 80 && b < 80;
    case Hue::Amber:
        return r >= 200 && g >= 120 && g <= 220 && b < 80;
    }
    return false;
}

class Verdict : public MainWindowFixture {};

TEST_F(Verdict, EachOutcomeShowsItsWordInItsColourWithTheSerialAndTheReason)
{
    using vantrel::RunOutcome;
    // The detail joins serial and reason with a colon and drops whichever is empty, together with
    // the colon. The explicit length of 9 in the last row counts the bytes of the serial, control
    // bytes included.
    struct Case {
        RunOutcome outcome;
        bool marginal;
        std::string serial;
        std::string reason;
        std::string headline;
        std::string detail;
        Hue hue;
    } cases[] = {
        {RunOutcome::Pass, false, "SN-0042", "", "PASS", "Serial SN-0042", Hue::Green},
        {RunOutcome::Pass, true, "SN-0042", "TTFF p95 44.1 s within 1.0 s of 45.0 s", "PASS (MARGINAL)",
         "Serial SN-0042: TTFF p95 44.1 s within 1.0 s of 45.0 s", Hue::Green},
        {RunOutcome::Fail, false, "SN-0042", "TTFF p95 48.2 s > 45.0 s", "FAIL",
         "Serial SN-0042: TTFF p95 48.2 s > 45.0 s", Hue::Red},
        // A marginal band means nothing to a run that did not pass.
        {RunOutcome::Fail, true, "SN-1", "no fix", "FAIL", "Serial SN-1: no fix", Hue::Red},
        {RunOutcome::Error, false, "SN-0042", "the port was lost", "ERROR", "Serial SN-0042: the port was lost",
         Hue::Amber},
        {RunOutcome::Aborted, false, "", "Stop", "ABORTED", "Stop", Hue::Amber},
        // Control bytes that a scanner sent are shown, not obeyed.
        {RunOutcome::Fail, false, std::string("SN\t1\x1b[2J\x7f", 9), "no fix", "FAIL",
         "Serial SN\\x091\\x1B[2J\\x7F: no fix", Hue::Red},
    };
    // One window takes all the verdicts in turn, so each must fully replace the text and colours
    // of the one before.
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headline + " " + c.detail);
        vantrel::TestRun run;
        run.outcome = c.outcome;
        run.marginal = c.marginal;
        run.serial = c.serial;
        run.reason = c.reason;
        dlg->ShowVerdict(run);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_VERDICT), c.headline);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_VERDICT_DETAIL), c.detail);
        // Headline and detail carry the same face colour, so the strip reads as one.
        for (const int id : {IDC_VERDICT, IDC_VERDICT_DETAIL}) {
            const COLORREF back = dlg->GetItemBackColor(id);
            EXPECT_TRUE(IsHue(back, c.hue)) << std::hex << back;
            // With white text (255) the face may be no brighter than 130; with black text (0) it
            // must be at least 125.
            EXPECT_GE(std::abs(Brightness(dlg->GetItemTextColor(id)) - Brightness(back)), 125.0)
                << "the text stands out from its face";
        }
    }
}

TEST_F(Verdict, ClearingOrARunUnderWayLeavesTheStripEmptyInTheWindowsColours)
{
    // Two ways to the same empty strip: the explicit call, and a default-made run, which has no
    // outcome to show.
    const std::pair<const char*, std::function<void(CVantrelDlg&)>> clears[] = {
        {"ClearVerdict", [](CVantrelDlg& d) { d.ClearVerdict(); }},
        {"a run without an outcome", [](CVantrelDlg& d) { d.ShowVerdict(vantrel::TestRun{}); }},
    };
    Start();
    // Taken before any verdict is shown, so these are the window's own colours. They serve as the
    // reference for the detail control as well.
    const auto before = dlg->Snapshot(IDC_VERDICT);
    for (const auto& [name, clear] : clears) {
        // A red verdict is put up anew for each way of clearing, otherwise the second would start
        // from a strip already empty.
        vantrel::TestRun run;
        run.outcome = vantrel::RunOutcome::Fail;
        run.serial = "SN-0042";
        run.reason = "no fix";
        dlg->ShowVerdict(run);
        clear(*dlg);
        for (const int id : {IDC_VERDICT, IDC_VERDICT_DETAIL}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(id));
            EXPECT_EQ(dlg->GetDlgItemText(id), "");
            EXPECT_EQ(dlg->GetItemBackColor(id), before->backColor);
            EXPECT_EQ(dlg->GetItemTextColor(id), before->textColor);
        }
    }
}

} // namespace
