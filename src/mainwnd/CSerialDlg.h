#pragma once
// The serial-number prompt: one field that a bar-code scanner types into,
// ending with Enter. A number the check refuses keeps the prompt open with
// the reason under the field and the number selected, so that the next scan
// replaces it. Each prompt starts empty.
#include "framework/CDialog.h"

#include <functional>
#include <optional>
#include <string>

class CSerialDlg : public CDialog {
public:
    // None: the number is accepted; else why it is refused.
    using Check = std::function<std::optional<std::string>(const std::string& serial)>;

    CSerialDlg(CDialog& parent, Check check);

    // The number accepted, after DoModal returned IDOK.
    const std::string& Serial() const { return m_serial; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    Check m_check;
    std::string m_serial;
};
