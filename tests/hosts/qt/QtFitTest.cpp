// Every control of every dialog whole at the screen scale the test runs at
// (CTest runs these cases again at device pixel ratios 1.25, 1.5 and 2):
// none cut off by another or by the window's edge, every text inside its
// control, the texts that the station writes at run time among them. The
// sky view's marks stay on the picture's disc.
#include "GuiTestSupport.h"

#include "hosts/qt/QtColorStatic.h"
#include "controls/CMapStatic.h"
#include "hosts/qt/QtSkyView.h"
#include "res/resource.h"
#include "settings/RestartProtocol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using vantrel::AboutDialogTemplate;
using vantrel::SerialDialogTemplate;
using vantrel::DialogTemplate;
using vantrel::ICanvas;
using vantrel::QtColorStatic;
using vantrel::QtDialogView;
using vantrel::QtHost;
using vantrel::QtSkyView;
using vantrel::SettingsDialogTemplate;

namespace {

// Texts that the station writes into controls at run time, longest forms.
struct RunTimeText {
    int id;
    const char* text;
};
const RunTimeText kRunTimeTexts[] = {
    {IDC_FIXSTATE, "NO FIX"},
    {IDC_AVGPOWER_TEXT, "No signal"},
    {IDC_TTFF_TOTALS, "[100 Times]  [AVG TTFF: 123.4s]"},
    {IDC_TTFF_TOTALS, "[100 Times]  [TTFF timeout!]"},
    {IDC_INFO, "[FAIL] Connect timeout!please check."},
    {IDC_INFO, "[INFO:] [Testing TTFF: 123.0 s]"},
    {IDC_CNO_FIRST + 11, "99"},
    {IDC_SV_FIRST + 11, "193"},
    {IDC_PAUSE, "PAUSE"},
    {IDC_VERDICT, "PASS (MARGINAL)"},
    {IDC_VERDICT_DETAIL, "Serial SN-2024-000123: TTFF p95 48.2 s > 45.0 s"},
};

// The text a widget shows and the room it has for it, or an empty text.
struct TextRoom {
    QString text;
    int needed = 0;
    int width = 0;
};

TextRoom RoomOf(QWidget* widget)
{
    const QFontMetrics metrics(widget->font());
    TextRoom room;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        room.text = label->text();
        room.needed = metrics.horizontalAdvance(room.text);
        room.width = label->contentsRect().width() - 2 * label->margin();
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        room.text = check->text();
        const QStyle* style = check->style();
        room.needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check) +
                      metrics.horizontalAdvance(room.text);
        room.width = check->width();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        room.text = button->text();
        // The frame and the focus rectangle inside it take a few pixels.
        room.needed = metrics.horizontalAdvance(room.text) + 4;
        room.width = button->width();
    } else if (auto* cell = dynamic_cast<QtColorStatic*>(widget)) {
        room.text = cell->Text();
        room.needed = metrics.horizontalAdvance(room.text);
        room.width = cell->width();
    }
    return room;
}

// Group boxes lie under the controls they frame (the template lets some
// controls cross a frame's line): they cut nothing off.
bool IsFrame(QWidget* widget)
{
    return qobject_cast<QGroupBox*>(widget) != nullptr;
}

std::vector<std::string> LayoutProblems(QtDialogView& view)
{
    std::vector<std::string> problems;
    const auto name = [&](std::size_t i) {
        QWidget* w = view.TemplateWidget(i);
        return "control " + std::to_string(i) + " (id " + w->property("controlId").toString().toStdString() + ")";
    };
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; QWidget* w = view.TemplateWidget(i); ++i) {
        if (w->isVisible())
            shown.push_back(i);
    }
    for (std::size_t i : shown) {
        QWidget* a = view.TemplateWidget(i);
        if (!view.rect().contains(a->geometry()))
            problems.push_back(name(i) + " is cut off by the window's edge");
        const TextRoom room = RoomOf(a);
        if (!room.text.isEmpty() && room.needed > room.width) {
            problems.push_back(name(i) + " \"" + room.text.toStdString() + "\" needs " + std::to_string(room.needed) +
                               " pixels, has " + std::to_string(room.width));
        }
        if (QFontMetrics(a->font()).height() > a->height() && !room.text.isEmpty())
            problems.push_back(name(i) + " is lower than its text");
        for (std::size_t j : shown) {
            QWidget* b = view.TemplateWidget(j);
            if (j > i && !IsFrame(a) && !IsFrame(b) && a->geometry().intersects(b->geometry()))
                problems.push_back(name(i) + " and " + name(j) + " overlap");
        }
    }
    return problems;
}

void ExpectWhole(QtDialogView& view)
{
    for (const std::string& problem : LayoutProblems(view))
        ADD_FAILURE() << problem << " at device pixel ratio " << view.devicePixelRatioF();
}

} // namespace

TEST(QtFit, EveryControlOfTheMainWindowIsWholeWithTheLongestTexts)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        ExpectWhole(view);
        for (const RunTimeText& sample : kRunTimeTexts) {
            SCOPED_TRACE(sample.text);
            dlg.SetDlgItemText(sample.id, sample.text);
            host.FlushNow();
            for (const std::string& problem : LayoutProblems(view))
                ADD_FAILURE() << problem;
        }
    });
}

TEST(QtFit, SettingsAndAboutDialogsAreWhole)
{
    QtHost host;
    for (const DialogTemplate* tpl : {&SettingsDialogTemplate(), &AboutDialogTemplate()}) {
        SCOPED_TRACE(tpl->caption);
        TestDialog dlg(host, *tpl);
        RunScript(host, dlg, [&](QtDialogView& view) { ExpectWhole(view); });
    }
}

TEST(QtFit, SerialPromptIsWholeWithALongNumberAndItsRefusal)
{
    QtHost host;
    TestDialog dlg(host, SerialDialogTemplate());
    RunScript(host, dlg, [&](QtDialogView& view) {
        dlg.SetDlgItemText(IDC_SERIAL_EDIT, "SN-2024-000123");
        dlg.SetDlgItemText(IDC_SERIAL_REFUSAL, "SN-2024-000123 was tested already: PASS");
        host.FlushNow();
        ExpectWhole(view);
    });
}

// A module of another make: its restart protocol where the RF type stands,
// the Custom text where the PAIR port stands; every protocol's name whole
// in the closed list.
TEST(QtFit, SettingsDialogOfAModuleOfAnotherMakeIsWholeWithEveryProtocolsName)
{
    QtHost host;
    TestDialog dlg(host, SettingsDialogTemplate());
    RunScript(host, dlg, [&](QtDialogView& view) {
        for (int id : {IDC_SET_RFTYPE_LABEL, IDC_SET_RFTYPE, IDC_SET_PAIRCOM_LABEL, IDC_SET_PAIRCOM})
            dlg.ShowItem(id, false);
        for (int id : {IDC_SET_RESTART_LABEL, IDC_SET_RESTART, IDC_SET_RESTART_TYPE, IDC_SET_RESTART_TEXT})
            dlg.ShowItem(id, true);
        dlg.SetCurSel(IDC_SET_RESTART_TYPE, 0);
        for (const vantrel::RestartProtocol& protocol : vantrel::RestartProtocol::All())
            dlg.AddString(IDC_SET_RESTART, protocol.name);
        host.FlushNow();
        ExpectWhole(view);
        auto* combo = qobject_cast<QComboBox*>(view.ControlWidget(IDC_SET_RESTART));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.currentText = combo->itemText(i);
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            EXPECT_LE(QFontMetrics(combo->font()).horizontalAdvance(option.currentText), field.width())
                << option.currentText.toStdString() << " at device pixel ratio " << view.devicePixelRatioF();
        }
    });
}

TEST(QtFit, PortListsOpenWideEnoughForTheirLongestEntryAndShowItWholeAsATip)
{
    const std::string longest = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    QtHost host;
    TestDialog dlg(host, SettingsDialogTemplate());
    RunScript(host, dlg, [&](QtDialogView& view) {
        for (int id : {IDC_SET_GPSCOM, IDC_SET_MAINCOM, IDC_SET_PAIRCOM}) {
            SCOPED_TRACE(id);
            dlg.AddString(id, "ttyS0");
            dlg.SetCurSel(id, dlg.AddString(id, longest));
            host.FlushNow();
            auto* combo = qobject_cast<QComboBox*>(view.ControlWidget(id));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->toolTip().toStdString(), longest);
            combo->showPopup();
            QAbstractItemView* list = combo->view();
            ASSERT_TRUE(PumpUntil([&] { return list->isVisible(); }));
            const int needed = QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(longest));
            EXPECT_GE(list->viewport()->width(), needed);
            combo->hidePopup();
        }
    });
}

TEST(QtFit, SkyMarksStayOnTheDiscAtEveryElevation)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        auto* sky = dynamic_cast<QtSkyView*>(view.ControlWidget(IDC_SKYVIEW));
        ASSERT_NE(sky, nullptr);
        dlg.SetItemPainter(IDC_SKYVIEW, [](ICanvas& canvas, int width, int height) {
            canvas.DrawBitmap(IDB_SKY, 0, 0);
            for (int elevation : {0, 15, 45, 90}) {
                for (int azimuth = 0; azimuth < 360; azimuth += 45)
                    CMapStatic::DrawSatellite(7, elevation, azimuth, canvas, RGB(0, 0, 255), width, height);
            }
        });
        sky->repaint();
        const QRect disc = sky->property("skyDisc").toRect();
        const QVariantList marks = sky->property("skyMarks").toList();
        ASSERT_FALSE(disc.isEmpty());
        ASSERT_EQ(marks.size(), 4 * 8);
        const QPointF centre = QRectF(disc).center();
        for (const QVariant& mark : marks) {
            const QPointF p = mark.toPoint();
            EXPECT_LT(std::hypot(p.x() - centre.x(), p.y() - centre.y()), disc.width() / 2.0)
                << p.x() << "," << p.y() << " off the disc " << disc.x() << "," << disc.y() << " " << disc.width();
        }
    });
}
