#include "framework/CDataExchange.h"

#include "framework/CDialog.h"

#include <cctype>
#include <charconv>

using vantrel::DataExchangeFailure;
using vantrel::kParseIntMessage;
using vantrel::ParseExchangeInt;

void CDataExchange::Fail(int id, const char* message)
{
    // A quiet exchange skips the box and the focus change but still throws, so the caller learns
    // of the refusal.
    if (!m_quiet) {
        m_pDlgWnd->MessageBox(message, m_pDlgWnd->Template().caption, MB_OK | MB_ICONEXCLAMATION);
        m_pDlgWnd->SetFocusItem(id);
    }
    throw DataExchangeFailure();
}

bool vantrel::ParseExchangeInt(const std::string& text, int& value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end)
        return false;
    int parsed = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, parsed);
    if (ec != std::errc() || ptr != text.data() + end)
        return false;
    value = parsed;
    return true;
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    CDialog* dlg = pDX->m_pDlgWnd;
    if (!pDX->m_bSaveAndValidate) {
        dlg->SetDlgItemText(id, std::to_string(value));
        return;
    }
    int parsed = 0;
    if (!ParseExchangeInt(dlg->GetDlgItemText(id), parsed))
        pDX->Fail(id, kParseIntMessage);
    value = parsed;
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetCheck(id);
    else
        pDX->m_pDlgWnd->SetCheck(id, value);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    if (pDX->m_bSaveAndValidate)
        index = pDX->m_pDlgWnd->GetCurSel(id);
    else
        pDX->m_pDlgWnd->SetCurSel(id, index);
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value)
{
    CDialog* dlg = pDX->m_pDlgWnd;
    if (pDX->m_bSaveAndValidate) {
        value = dlg->GetDlgItemText(id);
        return;
    }
    // The entry may be longer than the value, and selecting it puts the entry's full text in the
    // control.
    const int found = dlg->FindStringPrefix(id, value);
    if (found >= 0)
        dlg->SetCurSel(id, found);
    else
        dlg->SetDlgItemText(id, value);
}
