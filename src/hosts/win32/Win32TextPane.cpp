#include "hosts/win32/Win32TextPane.h"

#include "framework/CDialog.h"
#include "hosts/win32/Utf16.h"

namespace vantrel {

namespace {

// How many bytes at the end of `bytes` begin a UTF-8 character that the
// next append completes.
std::size_t UnfinishedTail(const std::string& bytes)
{
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        std::size_t length = 1;
        if ((c & 0xE0) == 0xC0)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

Win32TextPane::Win32TextPane(HWND edit) : m_edit(edit)
{
    // The pane holds the whole session, far more than the EDIT's default.
    SendMessageW(m_edit, EM_SETLIMITTEXT, 0, 0);
}

void Win32TextPane::Catch(const CDialog& dlg, int id)
{
    bool replaced = false;
    const auto fresh = m_feed.Catch(dlg, id, replaced);
    if (replaced) {
        SetWindowTextW(m_edit, L"");
        m_partial.clear();
    }
    if (fresh)
        Append(Shown(*fresh));
}

std::wstring Win32TextPane::Shown(const std::string& bytes)
{
    std::string whole = m_partial + bytes;
    const std::size_t tail = UnfinishedTail(whole);
    m_partial = whole.substr(whole.size() - tail);
    whole.resize(whole.size() - tail);
    std::wstring shown = Utf16(whole);
    std::erase(shown, L'\0');
    return shown;
}

void Win32TextPane::Append(const std::wstring& text)
{
    if (text.empty())
        return;
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(m_edit));
    SendMessageW(m_edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(m_edit, EM_SCROLLCARET, 0, 0);
}

} // namespace vantrel
