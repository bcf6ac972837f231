// The status pane, the raw pane, the information line and the alerts: what
// the station says, shown.
#include "mainwnd/CVantrelDlg.h"

#include "res/resource.h"

#include <algorithm>

void CVantrelDlg::AppendStatus(const std::string& text)
{
    // One locked append per line, so lines from the two threads never mix;
    // a line of any length is shown whole.
    AppendText(IDC_STATUS, text + "\r\n");
}

void CVantrelDlg::AppendRaw(const std::string& text)
{
    // The pane shows what was read; NUL bytes, which a text control cannot
    // show, are left out of the view only (the log keeps them). A read
    // without them, nearly every one, is appended without a copy.
    if (text.find('\0') == std::string::npos) {
        AppendText(IDC_RAW, text);
        return;
    }
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\0'), shown.end());
    AppendText(IDC_RAW, shown);
}

void CVantrelDlg::OnStatus(const vantrel::StatusLine& line)
{
    AppendStatus(line.text);
}

void CVantrelDlg::OnInfo(const std::string& text)
{
    SetDlgItemText(IDC_INFO, text);
}

void CVantrelDlg::OnAlert(const std::string& text)
{
    MessageBox(text, Template().caption);
}

void CVantrelDlg::OnRaw(const std::string& text)
{
    if (!m_showRaw)
        return;
    AppendRaw(text);
    m_rawPane.AfterAppend(text);
}

void CVantrelDlg::OnSent(const std::string& text)
{
    AppendRaw(text);
    m_rawPane.AfterAppend(text);
}

void CVantrelDlg::OnPhase(vantrel::StationPhase phase)
{
    // The reading loop begins: its output may be paused. A test that ends
    // returns to reading without showing the button again.
    const vantrel::StationPhase before = m_shownPhase.exchange(phase);
    if (phase == vantrel::StationPhase::Reading && before == vantrel::StationPhase::BringingUp)
        ShowItem(IDC_PAUSE, true);
}
