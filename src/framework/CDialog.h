#pragma once
// A dialog built from a template: the state of every control, data exchange,
// timers, message boxes and message routing. The toolkit that shows it is a
// host (IHost); nothing here knows which one.
//
// Control accessors are safe from any thread: one lock guards the state of
// all controls of the dialog, and every change tells the host which control
// changed, after the lock is released. Reading a control returns what the
// last write put there. Accessors on a dialog without controls (not yet
// created, or destroyed) do nothing and read empty values.
#include "framework/ControlState.h"
#include "framework/ICanvas.h"
#include "framework/DialogTemplate.h"
#include "framework/IHost.h"
#include "framework/MessageMap.h"
#include "framework/Msg.h"
#include "framework/WinTypes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDataExchange;

class CDialog {
public:
    CDialog(vantrel::IHost& host, const vantrel::DialogTemplate& tpl, CDialog* parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    int DoModal();
    void EndDialog(int result);
    int ModalResult() const { return m_modalResult; }

    vantrel::IHost& Host() const { return m_host; }
    CDialog* Parent() const { return m_parent; }
    const vantrel::DialogTemplate& Template() const { return m_template; }

    // Life cycle, driven by the host's RunModal.
    void CreateControls();
    bool InitDialog();
    void DestroyWindow();
    bool IsWindow() const;

    // Input from the host, on the UI thread.
    void UserClicked(int id);
    void UserSelected(int id, int index);
    void UserEdited(int id, const std::string& text);
    void UserCommand(int command);
    void UserKey(const Msg& msg);
    void UserSysCommand(unsigned command);
    void UserFocus(int id);
    void UserClose();
    void TimerTick(int id);

    // Control state, any thread.
    bool HasControl(int id) const;
    std::optional<vantrel::ControlState> Snapshot(int id) const;
    std::vector<int> ControlIds() const;

    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    void SetItemTextColor(int id, COLORREF colour);
    COLORREF GetItemTextColor(int id) const;
    void SetItemBackColor(int id, COLORREF colour);
    COLORREF GetItemBackColor(int id) const;
    void SetBarColor(int id, COLORREF colour);
    COLORREF GetBarColor(int id) const;
    void SetRange(int id, int low, int high);
    void SetPos(int id, int pos);
    int GetPos(int id) const;
    int AddString(int id, const std::string& item);
    // The tool tip of one item of a list, shown while the pointer rests on
    // it in the open list.
    void SetItemTip(int id, int index, const std::string& tip);
    std::string GetItemTip(int id, int index) const;
    int DeleteString(int id, int index);
    void ResetContent(int id);
    int GetCount(int id) const;
    std::string GetLBText(int id, int index) const;
    int SetCurSel(int id, int index);
    int GetCurSel(int id) const;
    int FindStringPrefix(int id, const std::string& prefix) const;
    void SetCheck(int id, int check);
    int GetCheck(int id) const;
    void AppendText(int id, const std::string& text);
    int GetLineCount(int id) const;
    // Reads what a pane got since a view last showed `shownSize` characters
    // of text generation `resets`; sets `resets` and `shownSize` to the
    // current ones and `replaced` when the whole text must be shown anew.
    std::string TextSince(int id, std::uint64_t& resets, std::size_t& shownSize, bool& replaced) const;
    void SetFocusItem(int id);
    int GetFocusItem() const;
    // Selects the whole text of a field (CEdit::SetSel(0, -1)): what is
    // typed next replaces it.
    void SelectAllText(int id);
    // Asks the host to repaint a control whose state did not change.
    void RedrawItem(int id);

    // Owner-drawn controls (the sky view) paint through a painter that the
    // control object registers; hosts call PaintItem on the UI thread.
    using Painter = std::function<void(vantrel::ICanvas& canvas, int width, int height)>;
    void SetItemPainter(int id, Painter painter);
    bool PaintItem(int id, vantrel::ICanvas& canvas, int width, int height) const;

    // Items that hosts add to the window's system menu (command, text).
    void AppendSystemMenuItem(unsigned command, const std::string& text);
    std::vector<std::pair<unsigned, std::string>> SystemMenuItems() const;

    bool UpdateData(bool saveAndValidate = true);
    // Takes the controls into the members without showing a refusal; for
    // exchanges that repeat on their own, such as a timer's.
    bool UpdateDataQuietly();
    void SetTimer(int id, int periodMs);
    void KillTimer(int id);
    int MessageBox(const std::string& text, const std::string& caption, unsigned type = MB_OK);

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // True when the message has been handled and must not reach the dialog.
    virtual bool PreTranslateMessage(const Msg& msg);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnDestroy();
    virtual void OnTimer(int id);
    virtual void OnSysCommand(unsigned command);
    // Routes a notification through the dialog's message map.
    virtual bool OnCmdMsg(Notify code, int id);

private:
    bool Exchange(CDataExchange& dx);
    vantrel::ControlState* Find(int id);
    const vantrel::ControlState* Find(int id) const;
    // Runs `change` on the control under the lock and, if the control
    // exists, tells the host afterwards.
    void Change(int id, const std::function<void(vantrel::ControlState&)>& change);
    // The same for a write that may leave the control as it was: the host
    // hears of it only when `change` says it changed something, so writing
    // what a control already holds repaints nothing.
    void ChangeIfDifferent(int id, const std::function<bool(vantrel::ControlState&)>& change);
    template <class R>
    R Read(int id, R fallback, const std::function<R(const vantrel::ControlState&)>& read) const;

    vantrel::IHost& m_host;
    const vantrel::DialogTemplate& m_template;
    CDialog* m_parent;
    int m_modalResult = 0;

    mutable std::mutex m_mutex;
    bool m_created = false;
    std::vector<vantrel::ControlState> m_controls;
    // The place in m_controls of control `id` at m_index[id], -1 for none: a
    // lookup is one array read, as every control access makes one.
    std::vector<int> m_index;
    int m_focus = -1;
    std::unordered_map<int, Painter> m_painters;
    std::vector<std::pair<unsigned, std::string>> m_systemMenu;
};
