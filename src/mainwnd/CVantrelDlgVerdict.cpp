// The module under test: its serial number asked before a test, and the
// verdict of the module tested last, large and coloured.
#include "mainwnd/CVantrelDlg.h"

#include "records/EscapedText.h"
#include "records/TestRun.h"
#include "res/resource.h"

namespace {

struct VerdictLook {
    COLORREF text;
    COLORREF back;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Green, red and amber faces, each with the text colour that reads best on it.
VerdictLook LookOf(vantrel::RunOutcome outcome)
{
    switch (outcome) {
    case vantrel::RunOutcome::Pass:
        return {kWhite, RGB(0, 140, 0)};
    case vantrel::RunOutcome::Fail:
        return {kWhite, RGB(200, 0, 0)};
    case vantrel::RunOutcome::Error:
    case vantrel::RunOutcome::Aborted:
        break;
    }
    return {kBlack, RGB(255, 191, 0)};
}

std::string Detail(const vantrel::TestRun& run)
{
    std::string detail = run.serial.empty() ? std::string() : "Serial " + vantrel::EscapedText(run.serial);
    if (!detail.empty() && !run.reason.empty())
        detail += ": ";
    return detail + run.reason;
}

} // namespace

std::optional<std::string> CVantrelDlg::AskSerial(const CSerialDlg::Check& check)
{
    CSerialDlg prompt(*this, check);
    if (prompt.DoModal() != IDOK)
        return std::nullopt;
    return prompt.Serial();
}

void CVantrelDlg::ShowVerdict(const vantrel::TestRun& run)
{
    // A run under way has no verdict yet.
    if (!run.outcome) {
        ClearVerdict();
        return;
    }
    std::string headline = vantrel::OutcomeText(*run.outcome);
    if (*run.outcome == vantrel::RunOutcome::Pass && run.marginal)
        headline += " (MARGINAL)";
    const VerdictLook look = LookOf(*run.outcome);
    for (const int id : {IDC_VERDICT, IDC_VERDICT_DETAIL}) {
        SetItemTextColor(id, look.text);
        SetItemBackColor(id, look.back);
    }
    SetDlgItemText(IDC_VERDICT, headline);
    SetDlgItemText(IDC_VERDICT_DETAIL, Detail(run));
}

void CVantrelDlg::ClearVerdict()
{
    for (const int id : {IDC_VERDICT, IDC_VERDICT_DETAIL}) {
        SetDlgItemText(id, "");
        SetItemTextColor(id, kBlack);
        SetItemBackColor(id, kButtonFace);
    }
}
