#include "controls/CColorStatic.h"

#include "framework/CDialog.h"

void CColorStatic::Attach(CDialog* dialog, int id)
{
    m_dialog = dialog;
    m_id = id;
}

void CColorStatic::SetBackColor(COLORREF colour)
{
    // Every call repaints, also when the colour is the one already shown.
    if (m_dialog)
        m_dialog->SetItemBackColor(m_id, colour);
}

void CColorStatic::SetTextColor(COLORREF colour)
{
    if (m_dialog)
        m_dialog->SetItemTextColor(m_id, colour);
}

COLORREF CColorStatic::BackColor() const
{
    return m_dialog ? m_dialog->GetItemBackColor(m_id) : kButtonFace;
}

COLORREF CColorStatic::TextColor() const
{
    return m_dialog ? m_dialog->GetItemTextColor(m_id) : RGB(0, 0, 0);
}

void CColorStatic::SetWindowText(const std::string& text)
{
    if (m_dialog)
        m_dialog->SetDlgItemText(m_id, text);
}
