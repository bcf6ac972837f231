#include "hosts/qt/QtTextPane.h"

#include "framework/CDialog.h"

#include <QScrollBar>
#include <QTextCursor>

namespace vantrel {

QtTextPane::QtTextPane(QWidget* parent, bool horizontalScroll) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(horizontalScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void QtTextPane::Catch(const CDialog& dlg, int id)
{
    bool replaced = false;
    const auto fresh = m_feed.Catch(dlg, id, replaced);
    if (replaced) {
        clear();
        m_decoder.resetState();
    }
    if (!fresh)
        return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(Shown(*fresh));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString QtTextPane::Shown(const std::string& bytes)
{
    QString shown = m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    shown.remove(QChar(u'\0'));
    return shown;
}

} // namespace vantrel
