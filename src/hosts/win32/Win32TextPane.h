#pragma once
// The view of a rich-edit pane on a multi-line read-only EDIT: it keeps its
// place in the pane's append journal and adds only what is new; a pane that
// was emptied or replaced is shown anew. CR LF, a lone CR and a lone LF each
// show as one line break (CR LF, as the EDIT control wants), NULs are not
// shown, and the view stays scrolled to the end.
#include "framework/PaneFeed.h"
#include "hosts/win32/WindowsApi.h"

#include <string>

class CDialog;

namespace vantrel {

class Win32TextPane {
public:
    explicit Win32TextPane(HWND edit);

    // Brings the view up to the text of pane `id` of `dlg`.
    void Catch(const CDialog& dlg, int id);

private:
    // Turns the pane's bytes, line breaks folded, into text as it is shown.
    std::wstring Shown(const std::string& bytes);
    void Append(const std::wstring& text);

    HWND m_edit;
    PaneFeed m_feed{"\r\n"};
    // A multi-byte character may be cut between two appends.
    std::string m_partial;
};

} // namespace vantrel
