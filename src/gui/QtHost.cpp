#include "gui/QtHost.h"

#include "framework/CDialog.h"
#include "gui/QtArtwork.h"
#include "gui/QtDialogView.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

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
    : m_app(std::move(app)), m_uiThread(std::this_thread::get_id()), m_context(new QObject),
      m_frame(new QTimer(m_context))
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
    CloseCancelled(m_boxes.ShutDown());
    delete m_context;
}

bool QtHost::IsUiThread() const
{
    return std::this_thread::get_id() == m_uiThread;
}

// ---- modal dialogs -------------------------------------------------------------

int QtHost::RunModal(CDialog& dlg)
{
    QWidget* parent = ParentWindow(dlg.Parent());
    dlg.CreateControls();
    Modal& modal = m_modals[&dlg];
    modal.view = std::make_unique<QtDialogView>(dlg, parent);
    m_modalStack.push_back(&dlg);
    m_boxes.WindowOpened(&dlg);
    dlg.InitDialog();
    if (!modal.ended) {
        // The first paint shows what OnInitDialog made of the controls.
        FlushNow();
        modal.view->show();
        QEventLoop loop;
        modal.loop = &loop;
        loop.exec();
        modal.loop = nullptr;
    }
    modal.view->hide();
    CloseWindowOf(dlg);
    dlg.DestroyWindow();
    KillTimersOf(dlg);
    std::erase(m_modalStack, &dlg);
    m_changed.Forget(dlg);
    m_modals.erase(&dlg);
    return dlg.ModalResult();
}

void QtHost::EndModal(CDialog& dlg, int)
{
    CloseWindowOf(dlg);
    if (IsUiThread())
        QuitModal(&dlg);
    else
        Post([this, target = &dlg] { QuitModal(target); });
}

void QtHost::QuitModal(const CDialog* dlg)
{
    const auto it = m_modals.find(dlg);
    if (it == m_modals.end())
        return;
    it->second.ended = true;
    if (it->second.loop)
        it->second.loop->exit();
}

void QtHost::CloseWindowOf(CDialog& dlg)
{
    // From here on the window takes no more message boxes, and the ones it
    // has are cancelled: a worker waiting for one must not be left hanging.
    CloseCancelled(m_boxes.WindowClosed(&dlg));
}

QtDialogView* QtHost::ViewOf(const CDialog& dlg) const
{
    return ViewFor(&dlg);
}

QtDialogView* QtHost::ViewFor(const CDialog* dlg) const
{
    const auto it = m_modals.find(dlg);
    return it == m_modals.end() ? nullptr : it->second.view.get();
}

QWidget* QtHost::ParentWindow(const CDialog* dlg) const
{
    if (QtDialogView* view = ViewFor(dlg))
        return view;
    // A dialog without a window of its own to belong to belongs, as on the
    // classic desktop, to the active one: the innermost modal window.
    return m_modalStack.empty() ? nullptr : ViewFor(m_modalStack.back());
}

// ---- control changes -----------------------------------------------------------

void QtHost::ControlChanged(CDialog& dlg, int id)
{
    if (!m_changed.Mark(dlg, id))
        return;
    if (IsUiThread())
        m_frame->start();
    else
        QMetaObject::invokeMethod(m_frame, [frame = m_frame] { frame->start(); }, Qt::QueuedConnection);
}

void QtHost::FlushNow()
{
    const auto dirty = m_changed.Drain();
    if (dirty.empty())
        return;
    ++m_flushes;
    // A dialog whose window has gone meanwhile is not looked at.
    for (const auto& [dlg, ids] : dirty) {
        if (QtDialogView* view = ViewFor(dlg))
            view->Refresh(ids);
    }
}

// ---- posted work, timers, waiting --------------------------------------------

void QtHost::Post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context, std::move(task), Qt::QueuedConnection);
}

void QtHost::SetTimer(CDialog& dlg, int id, int periodMs)
{
    if (IsUiThread())
        StartTimer(&dlg, id, periodMs);
    else
        Post([this, target = &dlg, id, periodMs] { StartTimer(target, id, periodMs); });
}

void QtHost::KillTimer(CDialog& dlg, int id)
{
    if (IsUiThread())
        StopTimer(&dlg, id);
    else
        Post([this, target = &dlg, id] { StopTimer(target, id); });
}

void QtHost::StartTimer(CDialog* dlg, int id, int periodMs)
{
    // Only a dialog with a window has timers, as only a window does.
    if (!ViewFor(dlg))
        return;
    QTimer*& timer = m_timers[{dlg, id}];
    if (!timer) {
        timer = new QTimer(m_context);
        // Ticks are counted as time (100-ms steps of a test): no slack.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, m_context, [dlg, id] { dlg->TimerTick(id); });
    }
    timer->start(std::max(periodMs, 1));
}

void QtHost::StopTimer(const CDialog* dlg, int id)
{
    const auto it = m_timers.find({dlg, id});
    if (it == m_timers.end())
        return;
    // The timer may be the one whose tick is running now.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

void QtHost::KillTimersOf(const CDialog& dlg)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == &dlg) {
            it->second->stop();
            it->second->deleteLater();
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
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
        return !shown.second.isNull() && !m_boxes.IsAnswered(*shown.first);
    });
}

// ---- message boxes --------------------------------------------------------------

int QtHost::MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type)
{
    const bool ui = IsUiThread();
    const BoxPtr box = m_boxes.Ask(owner, text, caption, type, ui);
    if (!box)
        return IDCANCEL;
    if (ui)
        ShowBox(box, true);
    else
        Post([this, box] { ShowBox(box, false); });
    return m_boxes.WaitForAnswer(*box);
}

void QtHost::ShowBox(const BoxPtr& box, bool blocking)
{
    if (m_boxes.IsAnswered(*box))
        return;
    auto* widget = new QMessageBox(ParentWindow(box->owner));
    widget->setWindowTitle(QString::fromStdString(box->caption));
    widget->setText(QString::fromStdString(box->text));
    widget->setIcon(IconOf(box->type));
    widget->setStandardButtons(QMessageBox::Ok);
    widget->setWindowModality(Qt::ApplicationModal);
    QPointer<QMessageBox>& shown = m_boxWidgets[box];
    shown = widget;
    // Closing an OK box in any way answers OK, as on the classic desktop;
    // only the host's cancelling answers IDCANCEL, and that stands.
    if (blocking) {
        widget->exec();
        delete shown.data();
        m_boxWidgets.erase(box);
        m_boxes.Answer(box, IDOK);
        return;
    }
    QObject::connect(widget, &QDialog::finished, widget, [this, box, widget] {
        m_boxWidgets.erase(box);
        m_boxes.Answer(box, IDOK);
        widget->deleteLater();
    });
    widget->show();
}

void QtHost::CloseCancelled(const std::vector<BoxPtr>& boxes)
{
    if (boxes.empty())
        return;
    if (IsUiThread())
        CloseBoxWidgets(boxes);
    else
        Post([this, boxes] { CloseBoxWidgets(boxes); });
}

void QtHost::CloseBoxWidgets(const std::vector<BoxPtr>& boxes)
{
    for (const auto& box : boxes) {
        const auto it = m_boxWidgets.find(box);
        if (it != m_boxWidgets.end() && it->second)
            it->second->done(QMessageBox::Cancel);
    }
}
