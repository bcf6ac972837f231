#include "gui/QtTextPane.h"

#include "framework/CDialog.h"

#include <QScrollBar>
#include <QTextCursor>

QtTextPane::QtTextPane(QWidget* parent, bool horizontalScroll) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(horizontalScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void QtTextPane::Catch(const CDialog& dlg, int id)
{
    bool replaced = false;
    const std::string fresh = dlg.TextSince(id, m_resets, m_shownSize, replaced);
    if (replaced) {
        clear();
        Restart();
    }
    if (fresh.empty())
        return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(Shown(fresh));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void QtTextPane::Restart()
{
    m_decoder.resetState();
    m_afterCr = false;
}

QString QtTextPane::Shown(const std::string& bytes)
{
    const QString decoded = m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QString shown;
    shown.reserve(decoded.size());
    for (const QChar c : decoded) {
        if (c == u'\0')
            continue;
        if (c == u'\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == u'\r';
        shown.append(m_afterCr ? QChar(u'\n') : c);
    }
    return shown;
}
