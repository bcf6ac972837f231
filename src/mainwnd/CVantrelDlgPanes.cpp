// The status pane, the raw pane and the station log.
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

void CVantrelDlg::OpenLog()
{
    if (const std::string error = m_log.Open(); !error.empty())
        AppendStatus("[FAIL:] log.txt cannot be written, nothing read is logged: " + error);
}

void CVantrelDlg::CloseLog()
{
    m_log.Close();
}
