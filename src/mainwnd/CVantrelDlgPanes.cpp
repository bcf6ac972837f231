// The status pane, the raw pane and log.txt.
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
    // show, are left out of the view only (the log keeps them).
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\0'), shown.end());
    AppendText(IDC_RAW, shown);
}

std::string CVantrelDlg::LogHeader(const std::tm& date)
{
    const std::string stars(40, '*');
    char middle[32];
    std::snprintf(middle, sizeof middle, "Log_%d%02d%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return stars + middle + stars + "\r\n";
}

void CVantrelDlg::OpenLog()
{
    // Appends to what earlier runs wrote; the file is created when missing.
    std::FILE* file = std::fopen("log.txt", "ab");
    if (!file)
        return;
    std::tm today{};
    if (m_dateSource) {
        today = m_dateSource();
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &today);
    }
    const std::string header = LogHeader(today);
    std::fwrite(header.data(), 1, header.size(), file);
    std::fflush(file);
    m_logFile = file;
    m_logOpen = true;
}

void CVantrelDlg::CloseLog()
{
    if (!m_logOpen)
        return;
    std::fclose(m_logFile);
    m_logFile = nullptr;
    m_logOpen = false;
}
