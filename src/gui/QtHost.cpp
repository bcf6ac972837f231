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
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
    }
    CancelBoxes(nullptr);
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
    {
        std::lock_guard lock(m_mutex);
        m_open.insert(&dlg);
    }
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
    {
        std::lock_guard lock(m_mutex);
        m_dirty.erase(&dlg);
    }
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
    {
        std::lock_guard lock(m_mutex);
        m_open.erase(&dlg);
    }
    CancelBoxes(&dlg);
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
    {
        std::lock_guard lock(m_mutex);
        m_dirty[&dlg].insert(id);
        if (m_flushPending)
            return;
        m_flushPending = true;
    }
    if (IsUiThread())
        m_frame->start();
    else
        QMetaObject::invokeMethod(m_frame, [frame = m_frame] { frame->start(); }, Qt::QueuedConnection);
}

void QtHost::FlushNow()
{
    std::unordered_map<const CDialog*, std::set<int>> dirty;
    {
        std::lock_guard lock(m_mutex);
        dirty.swap(m_dirty);
        m_flushPending = false;
    }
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
    std::lock_guard lock(m_mutex);
    return std::any_of(m_boxes.begin(), m_boxes.end(), [](const BoxPtr& box) { return !box->widget.isNull(); });
}

// ---- message boxes --------------------------------------------------------------

int QtHost::MessageBox(CDialog* owner, const std::string& text, const std::string& caption, unsigned type)
{
    auto box = std::make_shared<PendingBox>();
    box->owner = owner;
    box->text = text;
    box->caption = caption;
    box->type = type;
    const bool ui = IsUiThread();
    {
        std::lock_guard lock(m_mutex);
        // A worker's box for a window that has closed would never be
        // answered: it is cancelled at once.
        if (m_shuttingDown || (!ui && owner && m_open.count(owner) == 0))
            return IDCANCEL;
        m_boxes.push_back(box);
    }
    if (ui)
        ShowBox(box, true);
    else
        Post([this, box] { ShowBox(box, false); });
    std::unique_lock lock(m_mutex);
    m_boxAnswered.wait(lock, [&] { return box->done; });
    return box->result;
}

void QtHost::ShowBox(const BoxPtr& box, bool blocking)
{
    {
        std::lock_guard lock(m_mutex);
        if (box->done)
            return;
    }
    auto* widget = new QMessageBox(ParentWindow(box->owner));
    widget->setWindowTitle(QString::fromStdString(box->caption));
    widget->setText(QString::fromStdString(box->text));
    widget->setIcon(IconOf(box->type));
    widget->setStandardButtons(QMessageBox::Ok);
    widget->setWindowModality(Qt::ApplicationModal);
    box->widget = widget;
    if (blocking) {
        widget->exec();
        delete box->widget.data();
        AnswerBox(box, IDOK);
        return;
    }
    QObject::connect(widget, &QDialog::finished, widget, [this, box, widget] {
        AnswerBox(box, IDOK);
        widget->deleteLater();
    });
    widget->show();
}

void QtHost::AnswerBox(const BoxPtr& box, int result)
{
    {
        std::lock_guard lock(m_mutex);
        if (!box->done) {
            // Closing an OK box in any way answers OK, as on the classic
            // desktop; only the host's cancelling answers IDCANCEL.
            box->done = true;
            box->result = result;
        }
        std::erase(m_boxes, box);
    }
    m_boxAnswered.notify_all();
}

void QtHost::CancelBoxes(const CDialog* owner)
{
    std::vector<BoxPtr> cancelled;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& box : m_boxes) {
            if (owner == nullptr || box->owner == owner) {
                box->done = true;
                box->result = IDCANCEL;
                cancelled.push_back(box);
            }
        }
        std::erase_if(m_boxes, [](const BoxPtr& box) { return box->done; });
    }
    m_boxAnswered.notify_all();
    if (cancelled.empty())
        return;
    if (IsUiThread())
        CloseBoxWidgets(cancelled);
    else
        Post([this, cancelled] { CloseBoxWidgets(cancelled); });
}

void QtHost::CloseBoxWidgets(const std::vector<BoxPtr>& boxes)
{
    for (const auto& box : boxes) {
        if (box->widget)
            box->widget->done(QMessageBox::Cancel);
    }
}
