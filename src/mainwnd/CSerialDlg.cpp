#include "mainwnd/CSerialDlg.h"

#include "framework/CDataExchange.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <utility>

using vantrel::SerialDialogTemplate;

namespace {

constexpr COLORREF kRefusalColour = RGB(192, 0, 0);

} // namespace

CSerialDlg::CSerialDlg(CDialog& parent, Check check)
    : CDialog(parent.Host(), SerialDialogTemplate(), &parent), m_check(std::move(check))
{
}

bool CSerialDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetItemTextColor(IDC_SERIAL_REFUSAL, kRefusalColour);
    // The scanner types into whatever has the focus.
    SetFocusItem(IDC_SERIAL_EDIT);
    return false;
}

void CSerialDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SERIAL_EDIT, m_serial);
}

void CSerialDlg::OnOK()
{
    UpdateData(true);
    const std::optional<std::string> refusal = m_check ? m_check(m_serial) : std::nullopt;
    if (!refusal) {
        EndDialog(IDOK);
        return;
    }
    SetDlgItemText(IDC_SERIAL_REFUSAL, *refusal);
    SetFocusItem(IDC_SERIAL_EDIT);
    SelectAllText(IDC_SERIAL_EDIT);
}
