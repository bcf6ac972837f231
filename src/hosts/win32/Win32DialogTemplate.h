#pragma once
// A dialog template as Windows reads it: the in-memory DLGTEMPLATEEX of a
// DialogTemplate, with its font, its controls at their places in dialog
// units and their window classes and styles, for CreateDialogIndirectParamW.
// Windows then takes the dialog base units from the font itself, as it does
// for a dialog resource.
#include "framework/DialogTemplate.h"

#include "hosts/win32/WindowsApi.h"

#include <vector>

namespace vantrel {

class Win32DialogTemplate {
public:
    // The window class of the owner-drawn sky view (Win32SkyView).
    static constexpr const wchar_t* kSkyViewClass = L"VantrelSkyView";

    explicit Win32DialogTemplate(const DialogTemplate& tpl);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

    // The window style of each control kind, with the template's flags.
    static DWORD ControlStyle(const ControlTemplate& tpl);

private:
    void Header(const DialogTemplate& tpl);
    void Item(const ControlTemplate& tpl);
    void Word(WORD value);
    void Dword(DWORD value);
    void Text(const std::wstring& text);
    void AlignToDword();

    std::vector<WORD> m_words;
};

} // namespace vantrel
