#pragma once
// A static text whose text and background colours change at run time. The
// colours live in the dialog's control state, so a change is seen by the
// host (which repaints the whole control) and by any thread that reads it.
#include "framework/WinTypes.h"

#include <string>

class CDialog;

class CColorStatic {
public:
    CColorStatic() = default;
    CColorStatic(const CColorStatic&) = delete;
    CColorStatic& operator=(const CColorStatic&) = delete;

    bool IsAttached() const { return m_dialog != nullptr; }
    // Binds the object to its control; a new control shows black text on
    // the button-face colour (the control state's defaults).
    void Attach(CDialog* dialog, int id);
    int Id() const { return m_id; }

    void SetBackColor(COLORREF colour);
    void SetTextColor(COLORREF colour);
    COLORREF BackColor() const;
    COLORREF TextColor() const;
    void SetWindowText(const std::string& text);

private:
    CDialog* m_dialog = nullptr;
    int m_id = -1;
};
