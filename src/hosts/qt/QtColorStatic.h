#pragma once
// The view of a coloured text control: its back colour over the whole
// control, its text on top in its text colour, on one line from the top.
#include <QColor>
#include <QString>
#include <QWidget>

namespace vantrel {

class QtColorStatic : public QWidget {
public:
    QtColorStatic(QWidget* parent, Qt::Alignment alignment);

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    void SetColours(const QColor& text, const QColor& back);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment m_alignment;
    QString m_text;
    QColor m_textColour = Qt::black;
    QColor m_backColour;
};

} // namespace vantrel
