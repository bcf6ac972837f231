#pragma once
// One control of a dialog window: the child window that the dialog template
// made for it, and the state it shows, so that a refresh touches only what
// differs. The operator's input on it (its notifications) goes to the dialog.
#include "framework/ControlState.h"
#include "framework/ControlView.h"
#include "framework/DialogTemplate.h"
#include "framework/ShownControl.h"
#include "hosts/win32/WindowsApi.h"

#include <memory>
#include <string>

class CDialog;

namespace vantrel {

class Win32SkyView;
class Win32TextPane;

class Win32Control : public ControlView {
public:
    // `state` is the control's state when the window is built (controls
    // without an id have no state of their own: the template's).
    Win32Control(HWND hwnd, CDialog& dlg, const ControlTemplate& tpl, const ControlState& state);
    ~Win32Control() override;
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    int Id() const { return m_tpl.id; }
    ControlKind Kind() const { return m_tpl.kind; }
    HWND Handle() const { return m_hwnd; }
    // True when `hwnd` is the edit field of this control, a combo box with
    // an edit field.
    bool IsEditField(HWND hwnd) const;
    // A notification of the window (BN_CLICKED, CBN_SELCHANGE, ...).
    void Notified(WORD code);
    // The colours of a WM_CTLCOLOR... message for this control: the brush
    // to paint with, or null for the system's.
    HBRUSH Colours(HDC dc);

private:
    void SetUp();
    void ShowList(const ControlState& state, const ShownControl::Changes& changes) override;
    void ShowBar(const ControlState& state, const ShownControl::Changes& changes) override;
    void ShowText(const ControlState& state) override;
    // The brush and colours that Colours hands to WM_CTLCOLOR... from now on.
    void ShowColours(const ControlState& state) override;
    void ShowVisible(bool visible) override;
    void ShowEnabled(bool enabled) override;
    void ShowPane() override;
    void RepaintSky() override;
    void SelectAllText() override;
    void FitOpenList(const ControlState& state);
    void SetText(HWND hwnd, const std::wstring& text);

    HWND m_hwnd;
    CDialog& m_dlg;
    const ControlTemplate& m_tpl;
    // Own colours: always for a colour cell, for fields and panes once the
    // dialog has set colours of its own.
    bool m_coloured = false;
    HBRUSH m_brush = nullptr;
    COLORREF m_textColour = 0;
    COLORREF m_backColour = 0;
    HFONT m_font = nullptr;
    // Set while the host itself changes the window's text: that is no edit
    // of the operator's.
    bool m_quiet = false;
    std::unique_ptr<Win32TextPane> m_pane;
    std::unique_ptr<Win32SkyView> m_sky;
};

} // namespace vantrel
