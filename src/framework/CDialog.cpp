#include "framework/CDialog.h"

#include "framework/CDataExchange.h"

#include <algorithm>
#include <cctype>
#include <utility>

using vantrel::ControlKind;
using vantrel::ControlState;
using vantrel::ControlTemplate;
using vantrel::DataExchangeFailure;
using vantrel::DialogTemplate;
using vantrel::ICanvas;
using vantrel::IHost;
using vantrel::kSorted;
using vantrel::kUpperCase;

namespace {

bool IsList(ControlKind kind)
{
    return kind == ControlKind::DropDownList || kind == ControlKind::DropDownCombo;
}

// Check boxes count as buttons here, so Return on a focused check box clicks it instead of
// confirming the dialog.
bool IsButton(ControlKind kind)
{
    return kind == ControlKind::Button || kind == ControlKind::DefButton || kind == ControlKind::CheckBox;
}

std::string ToUpper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative char values,
    // which bytes above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}


bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // Without this length check std::equal would read past the end of a text shorter than the
    // prefix.
    if (prefix.size() > text.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

CDialog::CDialog(IHost& host, const DialogTemplate& tpl, CDialog* parent)
    : m_host(host), m_template(tpl), m_parent(parent)
{
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    return m_host.RunModal(*this);
}

void CDialog::EndDialog(int result)
{
    // Stored before the host is told, so ModalResult is already valid while the host ends the
    // modal run.
    m_modalResult = result;
    m_host.EndModal(*this, result);
}

void CDialog::CreateControls()
{
    std::lock_guard lock(m_mutex);
    // Starting from empty lists lets a destroyed dialog be created again from its template.
    m_controls.clear();
    m_index.clear();
    for (const auto& tpl : m_template.controls) {
        if (tpl.id >= 0) {
            // The index grows to the highest id seen, with gaps set to -1: ids 3 and then 5 give
            // -1, -1, -1, 0, -1, 1. If an id occurs twice, the later control is the one found. A
            // control with a negative id is stored but cannot be reached by id.
            if (static_cast<std::size_t>(tpl.id) >= m_index.size())
                m_index.resize(static_cast<std::size_t>(tpl.id) + 1, -1);
            m_index[static_cast<std::size_t>(tpl.id)] = static_cast<int>(m_controls.size());
        }
        m_controls.push_back(ControlState::FromTemplate(tpl));
    }
    m_focus = -1;
    m_created = true;
}

bool CDialog::InitDialog()
{
    return OnInitDialog();
}

void CDialog::DestroyWindow()
{
    // A second call stops here, so OnDestroy runs once for each creation.
    if (!IsWindow())
        return;
    // The handler runs before the controls are cleared and without the lock, so an override can
    // still read their last values through the accessors.
    OnDestroy();
    std::lock_guard lock(m_mutex);
    m_created = false;
    m_controls.clear();
    m_index.clear();
}

bool CDialog::IsWindow() const
{
    std::lock_guard lock(m_mutex);
    return m_created;
}

// ---- input from the host -------------------------------------------------

void CDialog::UserClicked(int id)
{
    // An unknown id reads as Static and so is not toggled, but its click is still routed below.
    const auto kind = Read<ControlKind>(id, ControlKind::Static, [](const ControlState& s) { return s.kind; });
    // The box is toggled before the notification, so a handler that calls GetCheck sees the new
    // state. Any nonzero check goes to 0.
    if (kind == ControlKind::CheckBox)
        SetCheck(id, GetCheck(id) ? 0 : 1);
    if (id == IDOK || id == IDCANCEL) {
        // The message map has first say on OK and Cancel; the default action runs only when no
        // handler took the click.
        if (!OnCmdMsg(Notify::Clicked, id))
            id == IDOK ? OnOK() : OnCancel();
        return;
    }
    OnCmdMsg(Notify::Clicked, id);
}

void CDialog::UserSelected(int id, int index)
{
    // The selection is stored first, so the SelChange handler reads the new index and text.
    SetCurSel(id, index);
    OnCmdMsg(Notify::SelChange, id);
}

void CDialog::UserEdited(int id, const std::string& text)
{
    const ControlTemplate* tpl = m_template.Find(id);
    // The conversion happens before the text is stored, so readers never see the lower-case form.
    const std::string value = (tpl && (tpl->style & kUpperCase)) ? ToUpper(text) : text;
    Change(id, [&](ControlState& s) {
        s.text = value;
        ++s.textResets;
        // Typed text is no longer a pick from the list, so GetCurSel returns -1 even if the text
        // equals an entry.
        if (IsList(s.kind))
            s.curSel = -1;
    });
}

void CDialog::UserCommand(int command)
{
    OnCmdMsg(Notify::Command, command);
}

void CDialog::UserKey(const Msg& msg)
{
    // The derived window sees the key first; returning true there keeps Escape and Return from
    // their default actions.
    if (PreTranslateMessage(msg))
        return;
    if (msg.key == Key::Escape) {
        OnCancel();
    } else if (msg.key == Key::Return) {
        // Return presses the focused button if there is one; with the focus elsewhere, or nowhere
        // (-1), it confirms the dialog.
        const int focus = GetFocusItem();
        const auto kind = Read<ControlKind>(focus, ControlKind::Static, [](const ControlState& s) { return s.kind; });
        if (focus != -1 && IsButton(kind))
            UserClicked(focus);
        else
            OnOK();
    }
}

void CDialog::UserSysCommand(unsigned command)
{
    OnSysCommand(command);
}

void CDialog::UserFocus(int id)
{
    std::lock_guard lock(m_mutex);
    m_focus = id;
}

void CDialog::UserClose()
{
    OnCancel();
}

void CDialog::TimerTick(int id)
{
    OnTimer(id);
}

// ---- default behaviour ------------------------------------------------------

bool CDialog::OnInitDialog()
{
    // Fills the controls from the members. An override that skips this base call must run the
    // exchange itself, or controls bound in DoDataExchange stay unattached.
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::PreTranslateMessage(const Msg&)
{
    return false;
}

void CDialog::OnOK()
{
    // A refused value keeps the dialog open, since EndDialog is reached only when the whole
    // exchange succeeded.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnDestroy() {}

void CDialog::OnTimer(int) {}

void CDialog::OnSysCommand(unsigned) {}

bool CDialog::OnCmdMsg(Notify, int)
{
    return false;
}

// ---- control state -----------------------------------------------------------

ControlState* CDialog::Find(int id)
{
    // Reuses the const lookup; the cast is valid because this overload runs only on a non-const
    // dialog.
    return const_cast<ControlState*>(std::as_const(*this).Find(id));
}

// The caller must hold m_mutex, both for the lookup and for as long as it uses the pointer,
// because creating or destroying the controls invalidates it. Null means no such control, or a
// dialog that is not created.
const ControlState* CDialog::Find(int id) const
{
    if (!m_created || id < 0 || static_cast<std::size_t>(id) >= m_index.size())
        return nullptr;
    const int slot = m_index[static_cast<std::size_t>(id)];
    return slot < 0 ? nullptr : &m_controls[static_cast<std::size_t>(slot)];
}

// The inner block ends the lock before the host is called. The mutex is not recursive, so a host
// that read the control from ControlChanged would otherwise deadlock; for the same reason the
// change function must not call the dialog's accessors.
void CDialog::Change(int id, const std::function<void(ControlState&)>& change)
{
    {
        std::lock_guard lock(m_mutex);
        ControlState* state = Find(id);
        if (!state)
            return;
        change(*state);
    }
    m_host.ControlChanged(*this, id);
}

void CDialog::ChangeIfDifferent(int id, const std::function<bool(ControlState&)>& change)
{
    {
        std::lock_guard lock(m_mutex);
        ControlState* state = Find(id);
        if (!state || !change(*state))
            return;
    }
    m_host.ControlChanged(*this, id);
}

// The read function runs under the lock and returns by value, so nothing handed out refers to the
// guarded state. The fallback stands for a missing control.
template <class R>
R CDialog::Read(int id, R fallback, const std::function<R(const ControlState&)>& read) const
{
    std::lock_guard lock(m_mutex);
    const ControlState* state = Find(id);
    return state ? read(*state) : fallback;
}

bool CDialog::HasControl(int id) const
{
    std::lock_guard lock(m_mutex);
    return Find(id) != nullptr;
}

std::optional<ControlState> CDialog::Snapshot(int id) const
{
    std::lock_guard lock(m_mutex);
    const ControlState* state = Find(id);
    if (!state)
        return std::nullopt;
    // Copies the whole state under one lock, so its fields belong together, which separate
    // accessor calls cannot promise.
    return *state;
}

std::vector<int> CDialog::ControlIds() const
{
    std::lock_guard lock(m_mutex);
    std::vector<int> ids;
    for (const auto& s : m_controls) {
        if (s.id != IDC_STATIC)
            ids.push_back(s.id);
    }
    return ids;
}

void CDialog::SetDlgItemText(int id, const std::string& text)
{
    ChangeIfDifferent(id, [&](ControlState& s) {
        // Rewriting the same text leaves textResets alone, so a view that follows the text need
        // not show it anew.
        if (s.text == text)
            return false;
        s.text = text;
        ++s.textResets;
        return true;
    });
}

std::string CDialog::GetDlgItemText(int id) const
{
    return Read<std::string>(id, {}, [](const ControlState& s) { return s.text; });
}

void CDialog::ShowItem(int id, bool show)
{
    Change(id, [&](ControlState& s) { s.visible = show; });
}

bool CDialog::IsItemVisible(int id) const
{
    return Read<bool>(id, false, [](const ControlState& s) { return s.visible; });
}

void CDialog::EnableItem(int id, bool enable)
{
    Change(id, [&](ControlState& s) { s.enabled = enable; });
}

bool CDialog::IsItemEnabled(int id) const
{
    return Read<bool>(id, false, [](const ControlState& s) { return s.enabled; });
}

void CDialog::SetItemTextColor(int id, COLORREF colour)
{
    // std::exchange stores the new colour and yields the old one, so the comparison is true only
    // for a real change.
    ChangeIfDifferent(id, [&](ControlState& s) { return std::exchange(s.textColor, colour) != colour; });
}

COLORREF CDialog::GetItemTextColor(int id) const
{
    return Read<COLORREF>(id, 0, [](const ControlState& s) { return s.textColor; });
}

void CDialog::SetItemBackColor(int id, COLORREF colour)
{
    ChangeIfDifferent(id, [&](ControlState& s) { return std::exchange(s.backColor, colour) != colour; });
}

COLORREF CDialog::GetItemBackColor(int id) const
{
    return Read<COLORREF>(id, 0, [](const ControlState& s) { return s.backColor; });
}

void CDialog::SetBarColor(int id, COLORREF colour)
{
    ChangeIfDifferent(id, [&](ControlState& s) {
        // The first call counts as a change even if the colour equals the stored one, because
        // hasBarColor turns true.
        const bool same = s.hasBarColor && s.barColor == colour;
        s.barColor = colour;
        s.hasBarColor = true;
        return !same;
    });
}

COLORREF CDialog::GetBarColor(int id) const
{
    return Read<COLORREF>(id, 0, [](const ControlState& s) { return s.barColor; });
}

void CDialog::SetRange(int id, int low, int high)
{
    Change(id, [&](ControlState& s) {
        s.rangeMin = low;
        s.rangeMax = high;
        // The position is pulled into the new range at once: 80 in a range of 0 to 50 becomes 50.
        // std::clamp needs ordered bounds, so a high below low is raised to low.
        s.pos = std::clamp(s.pos, low, std::max(low, high));
    });
}

void CDialog::SetPos(int id, int pos)
{
    // A progress bar caps its position at its range.
    ChangeIfDifferent(id, [&](ControlState& s) {
        // With a range of 0 to 100, 130 is stored as 100, and a following 140 changes nothing and
        // so tells the host nothing.
        const int capped = std::clamp(pos, s.rangeMin, std::max(s.rangeMin, s.rangeMax));
        return std::exchange(s.pos, capped) != capped;
    });
}

int CDialog::GetPos(int id) const
{
    return Read<int>(id, 0, [](const ControlState& s) { return s.pos; });
}

int CDialog::AddString(int id, const std::string& item)
{
    const ControlTemplate* tpl = m_template.Find(id);
    const bool sorted = tpl && (tpl->style & kSorted);
    // Stays -1 when the control does not exist, since the change function then never runs.
    int index = -1;
    Change(id, [&](ControlState& s) {
        // upper_bound puts an item after its equals and relies on the list already being in
        // ItemLess order.
        auto where = sorted ? std::upper_bound(s.items.begin(), s.items.end(), item, ControlState::ItemLess) : s.items.end();
        // The index is taken before the insertion, which may invalidate the iterator.
        index = static_cast<int>(where - s.items.begin());
        s.items.insert(where, item);
        // Tips may be fewer than items, so they are first padded to the old item count; the new
        // empty tip then lands at the same index as its item.
        s.itemTips.resize(s.items.size() - 1);
        s.itemTips.insert(s.itemTips.begin() + index, std::string());
        // Keeps the same entry selected: with entry 1 selected, an insertion at 1 moves the
        // selection to 2.
        if (s.curSel >= index)
            ++s.curSel;
    });
    return index;
}

void CDialog::SetItemTip(int id, int index, const std::string& tip)
{
    Change(id, [&](ControlState& s) {
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return;
        // Fills missing tips with empty ones so that the index below is in range.
        s.itemTips.resize(s.items.size());
        s.itemTips[static_cast<std::size_t>(index)] = tip;
    });
}

std::string CDialog::GetItemTip(int id, int index) const
{
    return Read<std::string>(id, {}, [&](const ControlState& s) {
        return index >= 0 && index < static_cast<int>(s.itemTips.size()) ? s.itemTips[static_cast<std::size_t>(index)]
                                                                            : std::string();
    });
}

int CDialog::DeleteString(int id, int index)
{
    int remaining = -1;
    Change(id, [&](ControlState& s) {
        if (index < 0 || index >= static_cast<int>(s.items.size()))
            return;
        s.items.erase(s.items.begin() + index);
        // The item is already gone, so one more than the current size is the old count; the tips
        // are brought to it before the matching one is erased.
        s.itemTips.resize(s.items.size() + 1);
        s.itemTips.erase(s.itemTips.begin() + index);
        // Deleting the selected entry clears the selection, and in a drop-down list its text too,
        // while a combo keeps its text. A selection further down moves up: 3 becomes 2 when entry
        // 1 goes.
        if (s.curSel == index) {
            s.curSel = -1;
            if (s.kind == ControlKind::DropDownList)
                s.text.clear();
        } else if (s.curSel > index) {
            --s.curSel;
        }
        remaining = static_cast<int>(s.items.size());
    });
    return remaining;
}

void CDialog::ResetContent(int id)
{
    Change(id, [](ControlState& s) {
        s.items.clear();
        s.itemTips.clear();
        s.curSel = -1;
        s.text.clear();
        ++s.textResets;
    });
}

int CDialog::GetCount(int id) const
{
    return Read<int>(id, 0, [](const ControlState& s) { return static_cast<int>(s.items.size()); });
}

std::string CDialog::GetLBText(int id, int index) const
{
    return Read<std::string>(id, {}, [index](const ControlState& s) {
        return index >= 0 && index < static_cast<int>(s.items.size()) ? s.items[index] : std::string();
    });
}

int CDialog::SetCurSel(int id, int index)
{
    int result = -1;
    Change(id, [&](ControlState& s) {
        // An index outside the list, such as -1, clears both selection and text and returns -1.
        if (index >= 0 && index < static_cast<int>(s.items.size())) {
            s.curSel = index;
            s.text = s.items[index];
            result = index;
        } else {
            s.curSel = -1;
            s.text.clear();
        }
        ++s.textResets;
    });
    return result;
}

int CDialog::GetCurSel(int id) const
{
    return Read<int>(id, -1, [](const ControlState& s) { return s.curSel; });
}

int CDialog::FindStringPrefix(int id, const std::string& prefix) const
{
    // The first match in list order wins, and an empty prefix matches the first entry of a
    // non-empty list.
    return Read<int>(id, -1, [&](const ControlState& s) {
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            if (StartsWithNoCase(s.items[i], prefix))
                return static_cast<int>(i);
        }
        return -1;
    });
}

void CDialog::SetCheck(int id, int check)
{
    Change(id, [&](ControlState& s) { s.check = check; });
}

int CDialog::GetCheck(int id) const
{
    return Read<int>(id, 0, [](const ControlState& s) { return s.check; });
}

void CDialog::AppendText(int id, const std::string& text)
{
    // textResets is deliberately not raised: this is how TextSince tells text added at the end
    // from text replaced, and it can return just the new part.
    Change(id, [&](ControlState& s) { s.text += text; });
}

int CDialog::GetLineCount(int id) const
{
    // Lines as a text control counts them: one more than the line breaks,
    // where CR LF, a lone CR and a lone LF each end a line.
    // Counted as every CR plus every LF that no CR comes right before: a
    // pane of a few thousand lines is counted after every read.
    return Read<int>(id, 0, [](const ControlState& s) {
        const std::string& t = s.text;
        // "a\r\nb" counts 1 plus one CR, and its LF is skipped below, giving 2; an empty text
        // gives 1.
        int lines = 1 + static_cast<int>(std::count(t.begin(), t.end(), '\r'));
        for (std::size_t at = t.find('\n'); at != std::string::npos; at = t.find('\n', at + 1)) {
            if (at == 0 || t[at - 1] != '\r')
                ++lines;
        }
        return lines;
    });
}

std::string CDialog::TextSince(int id, std::uint64_t& resets, std::size_t& shownSize, bool& replaced) const
{
    std::lock_guard lock(m_mutex);
    const ControlState* state = Find(id);
    if (!state) {
        replaced = false;
        return {};
    }
    // A different generation, or a text shorter than what was shown, means the old part no longer
    // stands. If 10 characters were shown and the text has grown to 15 in the same generation,
    // only the last 5 are returned.
    replaced = state->textResets != resets || shownSize > state->text.size();
    const std::size_t from = replaced ? 0 : shownSize;
    resets = state->textResets;
    shownSize = state->text.size();
    return state->text.substr(from);
}

void CDialog::SetFocusItem(int id)
{
    {
        std::lock_guard lock(m_mutex);
        // An unknown control leaves the focus where it was, and the host is not told.
        if (!Find(id))
            return;
        m_focus = id;
    }
    m_host.ControlChanged(*this, id);
}

int CDialog::GetFocusItem() const
{
    std::lock_guard lock(m_mutex);
    return m_focus;
}

void CDialog::SelectAllText(int id)
{
    Change(id, [](ControlState& s) { ++s.selectAlls; });
}

void CDialog::RedrawItem(int id)
{
    if (HasControl(id))
        m_host.ControlChanged(*this, id);
}

void CDialog::SetItemPainter(int id, Painter painter)
{
    {
        std::lock_guard lock(m_mutex);
        // A later painter for the same id replaces the earlier one. Painters are kept apart from
        // the controls, so they can be set before creation and outlast DestroyWindow.
        m_painters[id] = std::move(painter);
    }
    RedrawItem(id);
}

bool CDialog::PaintItem(int id, ICanvas& canvas, int width, int height) const
{
    Painter painter;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_painters.find(id);
        if (it == m_painters.end())
            return false;
        // The painter is copied out and called without the lock, so it may use the dialog's
        // accessors and may be replaced while it runs.
        painter = it->second;
    }
    painter(canvas, width, height);
    return true;
}

void CDialog::AppendSystemMenuItem(unsigned command, const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_systemMenu.emplace_back(command, text);
}

std::vector<std::pair<unsigned, std::string>> CDialog::SystemMenuItems() const
{
    std::lock_guard lock(m_mutex);
    return m_systemMenu;
}

// ---- exchange, timers, message boxes -------------------------------------------

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    return Exchange(dx);
}

bool CDialog::UpdateDataQuietly()
{
    CDataExchange dx(this, true, true);
    return Exchange(dx);
}

bool CDialog::Exchange(CDataExchange& dx)
{
    // Only a refusal becomes false; other exceptions pass through to the caller.
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

void CDialog::SetTimer(int id, int periodMs)
{
    m_host.SetTimer(*this, id, periodMs);
}

void CDialog::KillTimer(int id)
{
    m_host.KillTimer(*this, id);
}

int CDialog::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    return m_host.MessageBox(this, text, caption, type);
}
