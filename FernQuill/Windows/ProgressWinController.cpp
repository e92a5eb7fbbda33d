/*
 * Shows the progress of jobs in a window and passes job requests and the Cancel click on to the
 * queue. The controller is the queue's view from construction to destruction. window() builds the
 * widgets at first need, and the methods that set captions, button or bar call it first, so they
 * work before the window has been shown. Hiding stores the window's frame, which is read back when
 * the window is next built.
 */
#include "FernQuill/Windows/ProgressWinController.h"

#include "Common/AppUtil.h"
#include "FernQuill/Jobs/JobKeys.h"
#include "FernQuill/Jobs/TaskController.h"
#include "Platform/UserDefaults.h"
#include "ui_Progress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The bar counts in these many units of the maximum, so that files beyond 2 GiB show right.
constexpr int kBarUnits = 10'000;

QString captionText(const QString& key)
{
    return BSLocalizedString(key) + u": "_s;
}

} // namespace

ProgressWinController& ProgressWinController::sharedInstance()
{
    return Platform::SharedInstance<ProgressWinController>::get();
}

ProgressWinController::ProgressWinController()
{
    queue().setView(this);
}

ProgressWinController::~ProgressWinController()
{
    // Takes the pointer back so that the queue does not keep a view that is gone.
    queue().setView(nullptr);
}

QWidget* ProgressWinController::window()
{
    if (!m_window) {
        m_window = std::make_unique<QWidget>();
        m_ui = std::make_unique<Ui::Progress>();
        m_ui->setupUi(m_window.get());
        // Needs both m_window and the widgets that setupUi has just made.
        windowDidLoad();
    }
    return m_window.get();
}

void ProgressWinController::windowDidLoad()
{
    m_ui->_titleFileName->setText(captionText(JobKeys::kStrFile));
    m_ui->_titleSize->setText(captionText(JobKeys::kStrSize));
    m_ui->_titleStatus->setText(captionText(JobKeys::kStrStatus));
    m_ui->_cancelButton->setText(BSLocalizedString(JobKeys::kStrCancel));
    // m_receiver is the connection's context, so the connection ends when that object is
    // destroyed.
    QObject::connect(m_ui->_cancelButton, &QPushButton::clicked, &m_receiver, [] { queue().cancelButton(); });
    const auto frame =
        Platform::UserDefaults::standardUserDefaults().frameForAutosaveName(JobKeys::kProgressWindowAutosaveName);
    // Without a stored frame the form's own geometry stays. showProgressWindow centres the window
    // later, so what lasts of the stored frame is mainly its size.
    if (frame)
        m_window->setGeometry(*frame);
}

void ProgressWinController::addJobInfo(const QString& path, const DestinationInfo& destination,
                                       const std::optional<Platform::PlistDict>& printOption, bool useServerSetting,
                                       bool saveToFile)
{
    queue().addJobInfo(JobQueue::kNoRun, path, destination, printOption, useServerSetting, saveToFile);
}

void ProgressWinController::startJobs(EndCallback callback)
{
    // The wrapper hands this controller to the callback and must not outlive it. An empty callback
    // is passed on as empty, since a wrapper around it would count as set and fail when called.
    queue().startJobs(callback ? JobQueue::EndCallback([this, callback] { callback(*this); })
                               : JobQueue::EndCallback());
}

void ProgressWinController::showProgressWindow()
{
    QWidget* shown = window();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The outer frame is centred, title bar included, because move() places the frame's corner
        // and not the content's. Without a primary screen the window stays where it is.
        QRect frame = shown->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        shown->move(frame.topLeft());
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void ProgressWinController::hideProgressWindow()
{
    // Tests the member instead of calling window(), which would build a window just to hide it.
    if (!m_window)
        return;
    // Restored before its geometry is stored, so that the frame kept is that of the normal window.
    if (m_window->isMinimized())
        m_window->showNormal();
    Platform::UserDefaults::standardUserDefaults().setFrameForAutosaveName(m_window->geometry(),
                                                                           JobKeys::kProgressWindowAutosaveName);
    m_window->hide();
}

void ProgressWinController::setCancelEnabled(bool enabled)
{
    window();
    m_ui->_cancelButton->setEnabled(enabled);
}

void ProgressWinController::showCaption(const QString& text, int field)
{
    window();
    switch (field) {
    case TaskController::kCaptionTitle:
        m_window->setWindowTitle(text);
        break;
    case TaskController::kCaptionFile:
        // Drops the folders: "/a/b/c.tif" shows as "c.tif".
        m_ui->_fileName->setText(QFileInfo(text).fileName());
        break;
    case TaskController::kCaptionSize:
        m_ui->_size->setText(text);
        break;
    case TaskController::kCaptionStatus:
        m_ui->_status->setText(text);
        break;
    default:
        break;
    }
}

void ProgressWinController::showProgress(double value, double maximum, bool indeterminate, bool animated)
{
    window();
    QProgressBar* bar = m_ui->_progressBar;
    // A busy bar is the only animated form the toolkit has.
    if (indeterminate && animated) {
        // An empty range puts the bar in its busy state, where value and maximum play no part.
        bar->setRange(0, 0);
        return;
    }
    // Set again at each call, as an earlier busy state may have left the range at 0 to 0.
    bar->setRange(0, kBarUnits);
    // A maximum of zero or less shows an empty bar and avoids the division; values outside the
    // range are clamped. For example, 3e9 of 4e9 gives 0.75, and the bar is set to 7500.
    const double fraction = maximum > 0 ? std::clamp(value / maximum, 0.0, 1.0) : 0.0;
    bar->setValue(int(std::lround(fraction * kBarUnits)));
}
