#include "hosts/win32/Win32DialogTemplate.h"

#include "hosts/win32/Utf16.h"

namespace vantrel {

namespace {

DWORD Alignment(unsigned style, DWORD centre, DWORD right)
{
    if (style & kCentre)
        return centre;
    if (style & kRight)
        return right;
    return 0;
}

DWORD ScrollBars(unsigned style)
{
    return ((style & kVScroll) ? WS_VSCROLL : 0) | ((style & kHScroll) ? WS_HSCROLL : 0);
}

const wchar_t* ClassOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::RichEdit:
        return L"EDIT";
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::CheckBox:
    case ControlKind::GroupBox:
        return L"BUTTON";
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
        return L"COMBOBOX";
    case ControlKind::ProgressH:
    case ControlKind::ProgressV:
        return PROGRESS_CLASSW;
    case ControlKind::SkyView:
        return Win32DialogTemplate::kSkyViewClass;
    default:
        return L"STATIC";
    }
}

// The styles of the kind itself; state (hidden, disabled) and the frame
// are added by ControlStyle.
DWORD KindStyle(const ControlTemplate& tpl)
{
    const unsigned s = tpl.style;
    switch (tpl.kind) {
    case ControlKind::Static:
    case ControlKind::ColorStatic:
        // Plain text: an ampersand is a character, not a mnemonic.
        return SS_NOPREFIX | Alignment(s, SS_CENTER, SS_RIGHT);
    case ControlKind::Icon:
        return SS_ICON;
    case ControlKind::Edit:
        return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | Alignment(s, ES_CENTER, ES_RIGHT) |
               ((s & kReadOnly) ? ES_READONLY : 0) | ((s & kUpperCase) ? ES_UPPERCASE : 0) | ScrollBars(s);
    case ControlKind::Button:
        return WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::DefButton:
        return WS_TABSTOP | BS_DEFPUSHBUTTON;
    case ControlKind::CheckBox:
        // The dialog turns the check over on a click; the box shows its state.
        return WS_TABSTOP | BS_CHECKBOX;
    case ControlKind::GroupBox:
        return BS_GROUPBOX;
    case ControlKind::DropDownList:
        // Never CBS_SORT: the dialog keeps its lists in their order itself.
        return WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    case ControlKind::DropDownCombo:
        return WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    case ControlKind::ProgressH:
        return WS_BORDER | ((s & kSmooth) ? PBS_SMOOTH : 0);
    case ControlKind::ProgressV:
        return WS_BORDER | PBS_VERTICAL | ((s & kSmooth) ? PBS_SMOOTH : 0);
    case ControlKind::RichEdit:
        return WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL |
               ((s & kHScroll) ? ES_AUTOHSCROLL : 0) | ScrollBars(s);
    case ControlKind::SkyView:
        return (s & kBorder) ? WS_BORDER : 0;
    }
    return 0;
}

} // namespace

Win32DialogTemplate::Win32DialogTemplate(const DialogTemplate& tpl)
{
    Header(tpl);
    for (const auto& control : tpl.controls)
        Item(control);
}

DWORD Win32DialogTemplate::ControlStyle(const ControlTemplate& tpl)
{
    DWORD style = WS_CHILD | KindStyle(tpl);
    if (!(tpl.style & kHidden))
        style |= WS_VISIBLE;
    if (tpl.style & kDisabled)
        style |= WS_DISABLED;
    const bool framed = tpl.kind == ControlKind::Static || tpl.kind == ControlKind::ColorStatic;
    if (framed && (tpl.style & kBorder))
        style |= WS_BORDER;
    return style;
}

void Win32DialogTemplate::Header(const DialogTemplate& tpl)
{
    // The window is shown when the dialog has initialised it, so that the
    // first picture is already the dialog's.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER;
    if (tpl.minimizeBox)
        style |= WS_MINIMIZEBOX;
    Word(1);      // dlgVer
    Word(0xFFFF); // signature: the extended template
    Dword(0);     // helpID
    Dword(0);     // exStyle
    Dword(style);
    Word(static_cast<WORD>(tpl.controls.size()));
    Word(0);
    Word(0);
    Word(static_cast<WORD>(tpl.width));
    Word(static_cast<WORD>(tpl.height));
    Word(0); // no menu
    Word(0); // the dialog class
    Text(Utf16(tpl.caption));
    Word(static_cast<WORD>(tpl.fontPoints));
    Word(FW_NORMAL);
    Word(MAKEWORD(0, DEFAULT_CHARSET)); // italic, charset
    Text(Utf16(tpl.fontName.empty() ? std::string("MS Shell Dlg") : tpl.fontName));
}

void Win32DialogTemplate::Item(const ControlTemplate& tpl)
{
    AlignToDword();
    Dword(0); // helpID
    Dword(0); // exStyle
    Dword(ControlStyle(tpl));
    Word(static_cast<WORD>(tpl.rect.x));
    Word(static_cast<WORD>(tpl.rect.y));
    Word(static_cast<WORD>(tpl.rect.width));
    Word(static_cast<WORD>(tpl.rect.height));
    Dword(static_cast<DWORD>(tpl.id));
    Text(ClassOf(tpl.kind));
    Text(tpl.kind == ControlKind::Icon ? std::wstring() : Utf16(tpl.text));
    Word(0); // no creation data
}

void Win32DialogTemplate::Word(WORD value)
{
    m_words.push_back(value);
}

void Win32DialogTemplate::Dword(DWORD value)
{
    Word(LOWORD(value));
    Word(HIWORD(value));
}

void Win32DialogTemplate::Text(const std::wstring& text)
{
    for (wchar_t c : text)
        Word(static_cast<WORD>(c));
    Word(0);
}

void Win32DialogTemplate::AlignToDword()
{
    if (m_words.size() % 2 != 0)
        Word(0);
}

} // namespace vantrel
