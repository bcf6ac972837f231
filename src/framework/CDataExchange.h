#pragma once
// One data exchange between a dialog's controls and its members, in the
// direction `m_bSaveAndValidate` says (true: controls to members). A value
// that cannot be taken shows the standard message and stops the exchange:
// members exchanged before keep their new values, the rest stay unchanged.
#include <stdexcept>
#include <string>

class CDialog;

namespace vantrel {

class DataExchangeFailure : public std::runtime_error {
public:
    DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};

// The standard refusal of a text that is not a whole number.
inline constexpr const char* kParseIntMessage = "Please enter an integer.";

// Parses a decimal integer the way the exchange accepts it: optional blanks,
// an optional sign, digits, optional blanks, and nothing else; in int range.
bool ParseExchangeInt(const std::string& text, int& value);

} // namespace vantrel

class CDataExchange {
public:
    CDataExchange(CDialog* dlg, bool saveAndValidate, bool quiet = false)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg), m_quiet(quiet)
    {
    }

    // Shows the refusal (unless the exchange is quiet) and stops the exchange.
    [[noreturn]] void Fail(int id, const char* message);

    const bool m_bSaveAndValidate;
    CDialog* const m_pDlgWnd;
    // A quiet exchange refuses without a message box and leaves the focus.
    const bool m_quiet;
};

void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);

// Binds a control object (CColorStatic, CMapStatic) to its control once.
template <class Control>
void DDX_Control(CDataExchange* pDX, int id, Control& control)
{
    if (!control.IsAttached())
        control.Attach(pDX->m_pDlgWnd, id);
}
