#include "hosts/win32/Win32DialogWindow.h"

#include "framework/CDialog.h"
#include "framework/Msg.h"
#include "hosts/win32/Utf16.h"
#include "hosts/win32/Win32Artwork.h"
#include "hosts/win32/Win32Control.h"
#include "hosts/win32/Win32DialogTemplate.h"
#include "res/ArtworkRenderer.h"

#include <stdexcept>

namespace vantrel {

namespace {

// Between the tool bar's groups of buttons.
constexpr int kSeparatorWidth = 8;
constexpr int kPictureSide = vantrel::ArtworkRenderer::kToolBarSide;

bool IsList(ControlKind kind)
{
    return kind == ControlKind::DropDownList || kind == ControlKind::DropDownCombo;
}

} // namespace

Win32DialogWindow::Win32DialogWindow(CDialog& dlg, HWND owner, HICON smallIcon, HICON bigIcon)
    : HostWindow(dlg), m_dlg(dlg), m_tpl(dlg.Template())
{
    const Win32DialogTemplate tpl(m_tpl);
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tpl.Get(), owner, DialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (!m_hwnd)
        throw std::runtime_error("the window of dialog " + std::to_string(m_tpl.id) + " could not be made");
    // Before the controls: an Icon control shows its window's big icon.
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    BuildControls();
    if (m_tpl.toolBarId != 0)
        BuildToolBar();
}

Win32DialogWindow::~Win32DialogWindow()
{
    // The controls' own objects (fonts, brushes) outlive their windows.
    DestroyWindow(m_hwnd);
    m_controls.clear();
    if (m_images)
        ImageList_Destroy(m_images);
}

void Win32DialogWindow::BuildControls()
{
    // The dialog made the controls in template order, each below the one
    // before: the order of the children is the template's.
    HWND child = GetWindow(m_hwnd, GW_CHILD);
    for (const auto& tpl : m_tpl.controls) {
        if (!child)
            break;
        const auto snapshot = tpl.id == IDC_STATIC ? std::nullopt : m_dlg.Snapshot(tpl.id);
        auto control = std::make_unique<Win32Control>(child, m_dlg, tpl,
                                                      snapshot ? *snapshot : ControlState::FromTemplate(tpl));
        if (tpl.id != IDC_STATIC)
            m_byId[tpl.id] = control.get();
        m_byHandle[child] = control.get();
        m_controls.push_back(std::move(control));
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // Group boxes only frame the others, which stay on top of them.
    for (const auto& control : m_controls) {
        if (control->Kind() == ControlKind::GroupBox)
            SetWindowPos(control->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void Win32DialogWindow::BuildToolBar()
{
    m_toolBar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE |
                                    CCS_NOPARENTALIGN,
                                0, 0, 0, 0, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_tpl.toolBarId)),
                                GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(m_toolBar, WM_SETFONT, SendMessageW(m_hwnd, WM_GETFONT, 0, 0), FALSE);
    // Pictures only, as the Qt host shows them; the labels are the tips.
    SendMessageW(m_toolBar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    m_images = ImageList_Create(kPictureSide, kPictureSide, ILC_COLOR32 | ILC_MASK, 3, 0);
    SendMessageW(m_toolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
    std::vector<std::wstring> labels;
    labels.reserve(m_tpl.toolBar.size());
    std::vector<TBBUTTON> buttons;
    for (const auto& button : m_tpl.toolBar) {
        TBBUTTON b{};
        if (button.command == 0) {
            b.iBitmap = kSeparatorWidth;
            b.fsStyle = BTNS_SEP;
        } else {
            labels.push_back(Utf16(button.label));
            b.iBitmap = AddToolBarPicture(m_images, button.command);
            b.idCommand = button.command;
            b.fsState = TBSTATE_ENABLED;
            // A command without a picture shows its label.
            b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | (b.iBitmap == I_IMAGENONE ? BTNS_SHOWTEXT : 0);
            b.iString = reinterpret_cast<INT_PTR>(labels.back().c_str());
        }
        buttons.push_back(b);
    }
    SendMessageW(m_toolBar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(m_toolBar, TB_AUTOSIZE, 0, 0);
    // The bar takes the top left of the client area, over a band that the
    // controls leave free; the controls keep their places.
    SIZE size{};
    SendMessageW(m_toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    SetWindowPos(m_toolBar, HWND_TOP, 0, 0, size.cx, size.cy, SWP_NOACTIVATE);
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* window = reinterpret_cast<Win32DialogWindow*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        window->m_hwnd = hwnd;
        return TRUE;
    }
    auto* window = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return window ? window->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const auto from = reinterpret_cast<HWND>(lParam);
        if (from && from == m_toolBar)
            m_dlg.UserCommand(LOWORD(wParam));
        else if (Win32Control* control = from ? ControlOf(from) : nullptr)
            control->Notified(HIWORD(wParam));
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        Win32Control* control = ControlOf(reinterpret_cast<HWND>(lParam));
        HBRUSH brush = control ? control->Colours(reinterpret_cast<HDC>(wParam)) : nullptr;
        return reinterpret_cast<INT_PTR>(brush);
    }
    case WM_SYSCOMMAND:
        if (SysCommand(wParam)) {
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        // The close box asks the dialog; the window closes when the dialog ends.
        m_dlg.UserClose();
        return TRUE;
    default:
        return FALSE;
    }
}

bool Win32DialogWindow::SysCommand(WPARAM command)
{
    // The system's own commands keep their low four bits for itself.
    const auto chosen = static_cast<unsigned>(command & 0xFFF0);
    for (const auto& [item, text] : m_dlg.SystemMenuItems()) {
        if ((item & 0xFFF0) == chosen && chosen < SC_SIZE) {
            m_dlg.UserSysCommand(item);
            return true;
        }
    }
    return false;
}

void Win32DialogWindow::AddSystemMenuItems()
{
    const auto items = m_dlg.SystemMenuItems();
    HMENU menu = GetSystemMenu(m_hwnd, FALSE);
    if (items.empty() || !menu)
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const auto& [command, text] : items)
        AppendMenuW(menu, MF_STRING, command, Utf16(text).c_str());
}

Win32Control* Win32DialogWindow::ControlOf(HWND hwnd) const
{
    // The window itself or one inside it, as a combo box's field.
    while (hwnd && hwnd != m_hwnd) {
        if (const auto it = m_byHandle.find(hwnd); it != m_byHandle.end())
            return it->second;
        hwnd = GetParent(hwnd);
    }
    return nullptr;
}

void Win32DialogWindow::RefreshControl(int id)
{
    const auto it = m_byId.find(id);
    if (it != m_byId.end())
        it->second->Refresh();
}

void Win32DialogWindow::FocusControl(int id)
{
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return;
    HWND target = it->second->Handle();
    HWND now = GetFocus();
    if (now != target && !IsChild(target, now))
        SetFocus(target);
}

bool Win32DialogWindow::TakeKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
        return false;
    const Win32Control* control = ControlOf(msg.hwnd);
    // An open list takes its own Enter and Escape: they choose or close it.
    if (control && IsList(control->Kind()) && SendMessageW(control->Handle(), CB_GETDROPPEDSTATE, 0, 0))
        return false;
    Msg key;
    key.type = MsgType::KeyDown;
    key.key = msg.wParam == VK_RETURN ? Key::Return : Key::Escape;
    key.focusId = control ? control->Id() : IDC_STATIC;
    key.inComboEdit = control && control->IsEditField(msg.hwnd);
    m_dlg.UserKey(key);
    return true;
}

void Win32DialogWindow::NoteFocus()
{
    HWND now = GetFocus();
    if (now == m_focus)
        return;
    m_focus = now;
    if (!now || !IsChild(m_hwnd, now))
        return;
    const Win32Control* control = ControlOf(now);
    m_dlg.UserFocus(control ? control->Id() : IDC_STATIC);
}

} // namespace vantrel
