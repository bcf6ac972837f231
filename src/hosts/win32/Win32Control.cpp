#include "hosts/win32/Win32Control.h"

#include "framework/CDialog.h"
#include "hosts/win32/Utf16.h"
#include "hosts/win32/Win32SkyView.h"
#include "hosts/win32/Win32TextPane.h"

#include <uxtheme.h>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The panes show their text in the station's 9-point pane font.
constexpr int kPanePoints = 9;

std::wstring WindowText(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

HFONT PaneFont(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    const int height = -MulDiv(kPanePoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(hwnd, dc);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

// The large bold form of the font that the dialog gave `hwnd`.
HFONT LargeFont(HWND hwnd)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
    font.lfHeight = static_cast<LONG>(std::lround(font.lfHeight * kLargeTextScale));
    font.lfWidth = 0;
    font.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&font);
}

// The edit field inside a combo box with one.
HWND ComboEdit(HWND combo)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

} // namespace

Win32Control::Win32Control(HWND hwnd, CDialog& dlg, const ControlTemplate& tpl, const ControlState& state)
    : ControlView(dlg, tpl), m_hwnd(hwnd), m_dlg(dlg), m_tpl(tpl)
{
    SetUp();
    Show(state);
}

Win32Control::~Win32Control()
{
    m_sky.reset();
    if (m_brush)
        DeleteObject(m_brush);
    if (m_font)
        DeleteObject(m_font);
}

void Win32Control::SetUp()
{
    switch (m_tpl.kind) {
    case ControlKind::RichEdit:
        m_font = PaneFont(m_hwnd);
        SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        m_pane = std::make_unique<Win32TextPane>(m_hwnd);
        break;
    case ControlKind::SkyView:
        m_sky = std::make_unique<Win32SkyView>(m_hwnd, m_dlg, m_tpl.id);
        break;
    case ControlKind::Icon:
        // The program's icon, which its window shows too.
        SendMessageW(m_hwnd, STM_SETICON, SendMessageW(GetParent(m_hwnd), WM_GETICON, ICON_BIG, 0), 0);
        break;
    case ControlKind::DropDownCombo:
        // The box's own field takes the typed letters as capitals.
        if (HWND edit = ComboEdit(m_hwnd); edit && (m_tpl.style & kUpperCase))
            SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) | ES_UPPERCASE);
        break;
    case ControlKind::ProgressH:
    case ControlKind::ProgressV:
        // A themed bar (wine themes them) ignores the dialog's colour. The
        // empty part is a field's white, as a bar's groove is.
        SetWindowTheme(m_hwnd, L" ", L" ");
        SendMessageW(m_hwnd, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
        break;
    default:
        if (m_tpl.style & kLarge) {
            m_font = LargeFont(m_hwnd);
            SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        }
        break;
    }
}

bool Win32Control::IsEditField(HWND hwnd) const
{
    if (m_tpl.kind != ControlKind::DropDownCombo)
        return false;
    // Keys typed into an editable combo box reach its field: either is the
    // field to the dialog.
    return hwnd && (hwnd == m_hwnd || hwnd == ComboEdit(m_hwnd));
}

void Win32Control::ShowVisible(bool visible)
{
    ShowWindow(m_hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Control::ShowEnabled(bool enabled)
{
    EnableWindow(m_hwnd, enabled);
}

void Win32Control::ShowPane()
{
    m_pane->Catch(m_dlg, m_tpl.id);
}

void Win32Control::RepaintSky()
{
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void Win32Control::SelectAllText()
{
    SendMessageW(m_hwnd, EM_SETSEL, 0, -1);
}

void Win32Control::ShowText(const ControlState& state)
{
    // Compared with the window, not with the last state: the operator
    // types into fields.
    const std::wstring text = Utf16(state.text);
    if (WindowText(m_hwnd) != text)
        SetText(m_hwnd, text);
    if (m_tpl.kind == ControlKind::CheckBox) {
        const WPARAM check = state.check == 0 ? BST_UNCHECKED : (state.check == 1 ? BST_CHECKED : BST_INDETERMINATE);
        if (static_cast<WPARAM>(SendMessageW(m_hwnd, BM_GETCHECK, 0, 0)) != check)
            SendMessageW(m_hwnd, BM_SETCHECK, check, 0);
    }
}

void Win32Control::SetText(HWND hwnd, const std::wstring& text)
{
    m_quiet = true;
    SetWindowTextW(hwnd, text.c_str());
    m_quiet = false;
}

void Win32Control::ShowList(const ControlState& state, const ShownControl::Changes& changes)
{
    m_quiet = true;
    // The closed list shows no tips: only its items matter here.
    if (changes.items) {
        SendMessageW(m_hwnd, CB_RESETCONTENT, 0, 0);
        for (const auto& item : state.items) {
            const std::wstring text = Utf16(item);
            SendMessageW(m_hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        FitOpenList(state);
    }
    // While the operator types into the edit field the dialog has no
    // selection; the list keeps its place so that the field is not reset.
    const bool editable = m_tpl.kind == ControlKind::DropDownCombo;
    const bool selects = !editable || state.curSel >= 0;
    if (selects && SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0) != state.curSel)
        SendMessageW(m_hwnd, CB_SETCURSEL, static_cast<WPARAM>(state.curSel), 0);
    if (editable) {
        const std::wstring text = Utf16(state.text);
        if (WindowText(m_hwnd) != text) {
            SetWindowTextW(m_hwnd, text.c_str());
            // A long port path shows its end, where the port's name is.
            const auto end = static_cast<WORD>(text.size());
            SendMessageW(m_hwnd, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
        }
    }
    m_quiet = false;
}

void Win32Control::FitOpenList(const ControlState& state)
{
    // The open list is at least as wide as its longest entry, however narrow
    // the closed box is: port paths are long.
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hwnd, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const auto& item : state.items) {
        const std::wstring text = Utf16(item);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    constexpr int kItemMargins = 8;
    const int width = widest + kItemMargins + GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(m_hwnd, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void Win32Control::ShowBar(const ControlState& state, const ShownControl::Changes& changes)
{
    if (changes.range) {
        // An empty range would leave the bar without a scale.
        SendMessageW(m_hwnd, PBM_SETRANGE32, static_cast<WPARAM>(state.rangeMin),
                     static_cast<LPARAM>(std::max(state.rangeMax, state.rangeMin + 1)));
    }
    if (changes.pos)
        SendMessageW(m_hwnd, PBM_SETPOS, static_cast<WPARAM>(state.pos), 0);
    if (changes.barColour)
        SendMessageW(m_hwnd, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(state.barColor));
}

void Win32Control::ShowColours(const ControlState& state)
{
    m_coloured = true;
    if (m_brush)
        DeleteObject(m_brush);
    m_brush = CreateSolidBrush(state.backColor);
    m_textColour = state.textColor;
    m_backColour = state.backColor;
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

HBRUSH Win32Control::Colours(HDC dc)
{
    if (!m_coloured || !m_brush) {
        // A read-only pane is white, as a text pane is, not a grey field.
        if (m_tpl.kind != ControlKind::RichEdit)
            return nullptr;
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    SetTextColor(dc, m_textColour);
    SetBkColor(dc, m_backColour);
    return m_brush;
}

void Win32Control::Notified(WORD code)
{
    const int id = m_tpl.id;
    switch (m_tpl.kind) {
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox:
        if (code == BN_CLICKED)
            m_dlg.UserClicked(id);
        break;
    case ControlKind::Edit:
        if (code == EN_CHANGE && !m_quiet)
            m_dlg.UserEdited(id, Utf8(WindowText(m_hwnd)));
        break;
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
        if (code == CBN_SELCHANGE && !m_quiet)
            m_dlg.UserSelected(id, static_cast<int>(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0)));
        else if (code == CBN_EDITCHANGE && !m_quiet)
            m_dlg.UserEdited(id, Utf8(WindowText(m_hwnd)));
        break;
    default:
        break;
    }
}

} // namespace vantrel
