#pragma once
// The view of a rich-edit pane: read-only text that grows at its end. It
// keeps its place in the pane's append journal and adds only what is new;
// a pane that was emptied or replaced is shown anew. CR LF, a lone CR and a
// lone LF each show as one line break, NULs are not shown, and the view
// stays scrolled to the end.
#include "framework/PaneFeed.h"

#include <QPlainTextEdit>
#include <QStringDecoder>

class CDialog;

namespace vantrel {

class QtTextPane : public QPlainTextEdit {
public:
    QtTextPane(QWidget* parent, bool horizontalScroll);

    // Brings the view up to the text of pane `id` of `dlg`.
    void Catch(const CDialog& dlg, int id);

private:
    // Turns the pane's bytes, line breaks folded, into text as it is shown.
    QString Shown(const std::string& bytes);

    PaneFeed m_feed{"\n"};
    // A multi-byte character may be cut between two appends.
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

} // namespace vantrel
