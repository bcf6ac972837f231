// The window following the dialog's state: coloured text repainted after a
// change from a worker, changes coalesced into few flushes, the panes'
// journal, the sky view painted through the canvas.
#include "GuiTestSupport.h"

#include "hosts/qt/QtColorStatic.h"
#include "hosts/qt/QtSkyView.h"
#include "res/SkyPicture.h"
#include "res/resource.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using vantrel::ICanvas;
using vantrel::SerialDialogTemplate;
using vantrel::QtColorStatic;
using vantrel::QtDialogView;
using vantrel::QtHost;
using vantrel::QtSkyView;
using vantrel::SkyPictureBmp;

namespace {

QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool HasPixelOf(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Runs `change` on a thread of its own, as the reading loop changes controls.
void FromWorker(const std::function<void()>& change)
{
    std::thread worker(change);
    worker.join();
}

} // namespace

TEST(QtState, ColouredTextRepaintsAfterAChangeFromAWorker)
{
    const COLORREF fixGreen = RGB(0, 220, 0);
    const COLORREF red = RGB(255, 0, 0);
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        QWidget* cell = view.ControlWidget(IDC_FIXSTATE);
        const QImage before = Grab(cell);
        EXPECT_EQ(before.pixelColor(1, 1), ToQColor(kButtonFace));
        EXPECT_EQ(before.pixelColor(before.width() - 2, before.height() - 2), ToQColor(kButtonFace));

        const std::size_t flushes = host.FlushCount();
        FromWorker([&] {
            dlg.SetItemBackColor(IDC_FIXSTATE, fixGreen);
            dlg.SetItemTextColor(IDC_FIXSTATE, red);
        });
        ASSERT_TRUE(PumpUntil([&] { return host.FlushCount() > flushes; }));
        const QImage after = Grab(cell);
        // The whole control, behind the text included, takes the colour.
        EXPECT_EQ(after.pixelColor(1, 1), ToQColor(fixGreen));
        EXPECT_EQ(after.pixelColor(after.width() - 2, after.height() - 2), ToQColor(fixGreen));
        EXPECT_TRUE(HasPixelOf(after, ToQColor(red))) << "the text is drawn in its colour";
        EXPECT_FALSE(HasPixelOf(after, ToQColor(kButtonFace)));
    });
}

TEST(QtState, ProgressBarShowsRangePositionAndColour)
{
    const COLORREF barColour = RGB(255, 0, 0);
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        FromWorker([&] {
            dlg.SetRange(IDC_SIGNAL_FIRST, 0, 60);
            dlg.SetPos(IDC_SIGNAL_FIRST, 60);
            dlg.SetBarColor(IDC_SIGNAL_FIRST, barColour);
        });
        host.FlushNow();
        auto* bar = qobject_cast<QProgressBar*>(view.ControlWidget(IDC_SIGNAL_FIRST));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
        EXPECT_FALSE(bar->isTextVisible());
        EXPECT_EQ(bar->maximum(), 60);
        EXPECT_EQ(bar->value(), 60);
        // Styles shade the bar a little: the middle is close to the colour.
        const QImage shot = Grab(bar);
        const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        EXPECT_GT(middle.red(), 200);
        EXPECT_LT(middle.green(), 60);
        EXPECT_LT(middle.blue(), 60);
    });
}

TEST(QtState, ListItemsCarryTheirToolTips)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        const int usb = dlg.AddString(IDC_STARTTYPE, "ttyUSB0");
        const int plain = dlg.AddString(IDC_STARTTYPE, "ttyS0");
        dlg.SetItemTip(IDC_STARTTYPE, usb, "CP2102 USB to UART 10c4:ea60 serial 0001");
        host.FlushNow();
        auto* combo = qobject_cast<QComboBox*>(view.ControlWidget(IDC_STARTTYPE));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->itemData(usb, Qt::ToolTipRole).toString(), "CP2102 USB to UART 10c4:ea60 serial 0001");
        EXPECT_FALSE(combo->itemData(plain, Qt::ToolTipRole).isValid());
    });
}

TEST(QtState, ManyChangesFromAWorkerAreShownInFewFlushes)
{
    constexpr int kRounds = 100;
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        const std::size_t flushes = host.FlushCount();
        // The worker changes controls while the UI thread flushes them.
        std::thread worker([&] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kChannelCount; ++i) {
                    dlg.SetDlgItemText(IDC_CNO_FIRST + i, std::to_string(round));
                    dlg.SetPos(IDC_SIGNAL_FIRST + i, round % 60);
                }
            }
        });
        const QString last = QString::number(kRounds - 1);
        ASSERT_TRUE(PumpUntil([&] {
            for (int i = 0; i < kChannelCount; ++i) {
                if (static_cast<QtColorStatic*>(view.ControlWidget(IDC_CNO_FIRST + i))->Text() != last)
                    return false;
            }
            return true;
        })) << "the last change of every control is shown";
        worker.join();
        for (int i = 0; i < kChannelCount; ++i)
            EXPECT_EQ(qobject_cast<QProgressBar*>(view.ControlWidget(IDC_SIGNAL_FIRST + i))->value(), (kRounds - 1) % 60);
        // 2400 changes made as fast as the worker can: even on a loaded
        // machine they span a few frames, never one flush per change.
        const std::size_t changes = 2 * kRounds * kChannelCount;
        EXPECT_LT((host.FlushCount() - flushes) * 20, changes);
    });
}

TEST(QtState, PanesAppendOnlyWhatIsNewAndShowLineBreaksOnce)
{
    // Each step appends a text, or replaces the pane's text (reset).
    struct Step {
        bool reset;
        std::string text;
    };
    struct PaneCase {
        const char* name;
        std::vector<Step> steps;
        std::string shown;
    };
    const std::vector<PaneCase> cases = {
        {"CR LF is one line break", {{false, "A\r\nB\r\n"}}, "A\nB\n"},
        {"CR LF cut between two appends is one line break", {{false, "A\r"}, {false, "\nB"}}, "A\nB"},
        {"a lone CR or LF is a line break", {{false, "A\rB\nC"}}, "A\nB\nC"},
        {"NULs are not shown", {{false, std::string("$GP\0GGA\0", 8)}}, "$GPGGA"},
        {"appends are shown once each", {{false, "one "}, {false, "two "}, {false, "three"}}, "one two three"},
        {"an emptied pane starts anew", {{false, "old\r\n"}, {true, ""}, {false, "new"}}, "new"},
        {"a replaced text is shown alone", {{false, "old"}, {true, "X"}}, "X"},
        {"a character cut between two appends is shown whole", {{false, "\xE6\x89"}, {false, "\x93!"}}, "打!"},
    };
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        auto* pane = qobject_cast<QPlainTextEdit*>(view.ControlWidget(IDC_RAW));
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isReadOnly());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            dlg.SetDlgItemText(IDC_RAW, "");
            host.FlushNow();
            for (const auto& step : c.steps) {
                FromWorker([&] {
                    if (step.reset)
                        dlg.SetDlgItemText(IDC_RAW, step.text);
                    else
                        dlg.AppendText(IDC_RAW, step.text);
                });
                host.FlushNow();
            }
            EXPECT_EQ(pane->toPlainText().toStdString(), c.shown);
        }
    });
}

TEST(QtState, PaneStaysScrolledToItsEnd)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        auto* pane = qobject_cast<QPlainTextEdit*>(view.ControlWidget(IDC_STATUS));
        for (int i = 0; i < 300; ++i) {
            dlg.AppendText(IDC_STATUS, "[INFO:] line " + std::to_string(i) + "\r\n");
            if (i % 50 == 0)
                host.FlushNow();
        }
        host.FlushNow();
        QScrollBar* scroll = pane->verticalScrollBar();
        EXPECT_GT(scroll->maximum(), 0);
        EXPECT_EQ(scroll->value(), scroll->maximum());
    });
}

TEST(QtState, SkyViewPaintsThroughTheCanvasOnItsLogicalClientArea)
{
    const COLORREF green = RGB(0, 220, 0);
    const COLORREF blue = RGB(0, 0, 255);
    // The painter runs at every repaint until the window has gone: what it
    // writes lives as long as the dialog.
    std::atomic<int> paintedWidth{0};
    std::atomic<int> paintedHeight{0};
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        dlg.SetItemPainter(IDC_SKYVIEW, [&](ICanvas& canvas, int width, int height) {
            paintedWidth = width;
            paintedHeight = height;
            canvas.Ellipse(20, 20, 44, 44, green, RGB(0, 0, 0));
            canvas.Ellipse(60, 30, 84, 54, blue, RGB(0, 0, 0));
            canvas.TextOut(100, 100, "7", RGB(255, 255, 255));
        });
        host.FlushNow();
        auto* sky = qobject_cast<QFrame*>(view.ControlWidget(IDC_SKYVIEW));
        ASSERT_NE(sky, nullptr);
        const QImage shot = Grab(sky);
        const QRect client = sky->contentsRect();
        // The painter sees a client area 290 pixels across its shorter side,
        // magnified to the control's size.
        const double scale = QtSkyView::ScaleFor(client.size());
        EXPECT_EQ(std::min<int>(paintedWidth, paintedHeight), QtSkyView::kLogicalSide);
        EXPECT_EQ(paintedWidth, std::lround(client.width() / scale));
        EXPECT_EQ(paintedHeight, std::lround(client.height() / scale));
        const double ratio = shot.devicePixelRatioF();
        const auto at = [&](double x, double y) {
            return shot.pixelColor(std::lround((client.left() + x * scale) * ratio),
                                   std::lround((client.top() + y * scale) * ratio));
        };
        EXPECT_EQ(at(32, 32), ToQColor(green));
        EXPECT_EQ(at(72, 42), ToQColor(blue));
        // A disc 24 logical pixels across: outlined near its edge, nothing
        // beyond. Magnified, the one-pixel outline falls on the nearest
        // screen pixel, so it is looked for about the logical edge.
        bool outlined = false;
        for (double x = 19; x <= 21.5; x += 0.25)
            outlined = outlined || at(x, 32) == QColor(Qt::black);
        EXPECT_TRUE(outlined);
        EXPECT_NE(at(46, 32), QColor(Qt::black));
        EXPECT_NE(at(17, 32), QColor(Qt::black));
        EXPECT_TRUE(HasPixelOf(shot, Qt::white)) << "the label is drawn";
    });
}

TEST(QtState, SkyPictureIsMagnifiedWithTheClientArea)
{
    const auto bytes = SkyPictureBmp();
    if (bytes.empty())
        GTEST_SKIP() << "the sky picture resource is empty";
    const QImage picture = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    ASSERT_FALSE(picture.isNull());
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        dlg.SetItemPainter(IDC_SKYVIEW, [](ICanvas& canvas, int, int) { canvas.DrawBitmap(IDB_SKY, 0, 0); });
        host.FlushNow();
        auto* sky = qobject_cast<QFrame*>(view.ControlWidget(IDC_SKYVIEW));
        const QImage shot = Grab(sky);
        const QRect client = sky->contentsRect();
        const double scale = QtSkyView::ScaleFor(client.size());
        const double ratio = shot.devicePixelRatioF();
        // Points amid one colour of the picture: magnified, they keep it.
        for (const QPoint p : {QPoint(3, 3), QPoint(276, 3), QPoint(200, 200), QPoint(40, 250)}) {
            const QColor expected = picture.pixelColor(p);
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy)
                    ASSERT_EQ(picture.pixelColor(p + QPoint(dx, dy)), expected) << "not amid one colour";
            }
            const QColor shown = shot.pixelColor(std::lround((client.left() + (p.x() + 0.5) * scale) * ratio),
                                                 std::lround((client.top() + (p.y() + 0.5) * scale) * ratio));
            EXPECT_EQ(shown, expected) << p.x() << "," << p.y();
        }
    });
}

// The verdict is read from a step away: its line is in a large bold form
// of the dialog font, the line under it in the dialog font.
TEST(QtState, ALargeTextIsDrawnInALargeBoldFont)
{
    QtHost host;
    TestDialog dlg(host);
    RunScript(host, dlg, [&](QtDialogView& view) {
        dlg.SetDlgItemText(IDC_VERDICT, "FAIL");
        dlg.SetDlgItemText(IDC_VERDICT_DETAIL, "Serial SN-1: no fix");
        host.FlushNow();
        const QFont large = view.ControlWidget(IDC_VERDICT)->font();
        const QFont detail = view.ControlWidget(IDC_VERDICT_DETAIL)->font();
        EXPECT_TRUE(large.bold());
        EXPECT_GE(large.pointSizeF(), 2 * view.font().pointSizeF());
        EXPECT_EQ(detail.pointSizeF(), view.font().pointSizeF());
        EXPECT_GE(QFontMetrics(large).height(), 2 * QFontMetrics(view.font()).height());
    });
}

// What the next scan types replaces the whole text of a field that the
// dialog selected, once per request, also when its text stayed the same.
TEST(QtState, AFieldSelectsItsWholeTextWhenTheDialogAsks)
{
    QtHost host;
    TestDialog dlg(host, SerialDialogTemplate());
    RunScript(host, dlg, [&](QtDialogView& view) {
        auto* field = qobject_cast<QLineEdit*>(view.ControlWidget(IDC_SERIAL_EDIT));
        ASSERT_NE(field, nullptr);
        dlg.SetDlgItemText(IDC_SERIAL_EDIT, "DUP-1");
        host.FlushNow();
        EXPECT_FALSE(field->hasSelectedText());
        for (int request = 0; request < 2; ++request) {
            SCOPED_TRACE(request);
            dlg.SelectAllText(IDC_SERIAL_EDIT);
            host.FlushNow();
            EXPECT_EQ(field->selectedText(), "DUP-1");
            field->deselect();
        }
    });
}
