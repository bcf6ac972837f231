#include "hosts/qt/QtHost.h"

#include "framework/CDialog.h"
#include "hosts/qt/QtArtwork.h"
#include "hosts/qt/QtDialogView.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

// One flush per frame of a 60-Hz screen: changes closer together than this
// are shown together.
constexpr int kFrameMs = 16;
// How often WaitPumping looks at its condition when nothing else wakes it.
constexpr int kPollMs = 5;

constexpr unsigned kIconMask = 0xF0;

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & kIconMask) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

QtHost::QtHost() : QtHost(nullptr) {}

QtHost::QtHost(std::unique_ptr<QApplication> app)
    : m_app(std::move(app)), m_context(new QObject), m_frame(new QTimer(m_context))
{
    m_frame->setSingleShot(true);
    m_frame->setInterval(kFrameMs);
    QObject::connect(m_frame, &QTimer::timeout, m_context, [this] { FlushNow(); });
    // The program ends when its main dialog returns, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
}

QtHost::~QtHost()
{
    ShutDownBoxes();
    delete m_context;
}

// ---- modal windows -------------------------------------------------------------

std::unique_ptr<HostWindow> QtHost::OpenWindow(CDialog& dlg, HostWindow* owner)
{
    return std::make_unique<QtDialogView>(dlg, static_cast<QtDialogView*>(owner));
}

void QtHost::ServeModal(HostWindow& window, HostWindow*, const bool&)
{
    static_cast<QtDialogView&>(window).show();
    QEventLoop loop;
    m_loops[&window] = &loop;
    loop.exec();
    m_loops.erase(&window);
}

void QtHost::WakeModal(HostWindow& window)
{
    const auto it = m_loops.find(&window);
    if (it != m_loops.end())
        it->second->exit();
}

void QtHost::HideWindow(HostWindow& window)
{
    static_cast<QtDialogView&>(window).hide();
}

QtDialogView* QtHost::ViewOf(const CDialog& dlg) const
{
    return static_cast<QtDialogView*>(WindowFor(&dlg));
}

// ---- posted work, timers, waiting --------------------------------------------

void QtHost::Post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context, std::move(task), Qt::QueuedConnection);
}

void QtHost::StartFrame()
{
    m_frame->start();
}

void QtHost::StartNativeTimer(TimerKey key, int periodMs)
{
    QTimer*& timer = m_timers[key];
    if (!timer) {
        timer = new QTimer(m_context);
        // Ticks are counted as time (100-ms steps of a test): no slack.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, m_context, [this, key] { TimerFired(key); });
    }
    timer->start(periodMs);
}

void QtHost::StopNativeTimer(TimerKey key)
{
    const auto it = m_timers.find(key);
    if (it == m_timers.end())
        return;
    // The timer may be the one whose tick is running now.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

void QtHost::WaitPumping(const std::function<bool()>& done)
{
    // The poll timer wakes the loop, so `done` is looked at even when
    // nothing else happens (a worker ending sends no event).
    QTimer poll;
    poll.start(kPollMs);
    while (!done()) {
        // The handler that waits has not returned: the operator's clicks and
        // keys stay queued, to be handled in order after it, so that no
        // handler runs inside another. Painting, timers and posted work go
        // on. A worker's message box is the exception: it must be answerable
        // while its worker is waited for, and being modal it keeps the
        // input away from the window behind it.
        const auto input = MessageBoxShown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(input | QEventLoop::WaitForMoreEvents);
    }
}

bool QtHost::MessageBoxShown() const
{
    return std::any_of(m_boxWidgets.begin(), m_boxWidgets.end(), [this](const auto& shown) {
        return !shown.second.isNull() && !IsAnswered(shown.first);
    });
}

// ---- message boxes --------------------------------------------------------------

void QtHost::ShowBox(const BoxPtr& box, HostWindow* owner, bool blocking)
{
    auto* widget = new QMessageBox(static_cast<QtDialogView*>(owner));
    widget->setWindowTitle(QString::fromStdString(box->caption));
    widget->setText(QString::fromStdString(box->text));
    widget->setIcon(IconOf(box->type));
    widget->setStandardButtons(QMessageBox::Ok);
    widget->setWindowModality(Qt::ApplicationModal);
    QPointer<QMessageBox>& shown = m_boxWidgets[box];
    shown = widget;
    if (blocking) {
        widget->exec();
        delete shown.data();
        m_boxWidgets.erase(box);
        BoxClosed(box);
        return;
    }
    QObject::connect(widget, &QDialog::finished, widget, [this, box, widget] {
        m_boxWidgets.erase(box);
        BoxClosed(box);
        widget->deleteLater();
    });
    widget->show();
}

void QtHost::CloseBoxes(const std::vector<BoxPtr>& boxes)
{
    for (const auto& box : boxes) {
        const auto it = m_boxWidgets.find(box);
        if (it != m_boxWidgets.end() && it->second)
            it->second->done(QMessageBox::Cancel);
    }
}

} // namespace vantrel
