/*
 * Implements ProgressReporter as a Cancel-only dialog for an operation running on the calling
 * thread. BeginModalRun shows it application-modal without entering a loop of its own. IsCancelled
 * and Sleep process pending events, so the window repaints and a Cancel click is seen. OnCancel
 * only records the request, and EndModalRun closes the dialog with IDCANCEL or IDOK depending on
 * it.
 */
#include "toolkit/LProgressDialog.h"

#include "toolkit/LPrompter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

LProgressDialog::LProgressDialog(LWindow* parent, const std::string& title) : LDialog(parent, title, Buttons::Cancel) {
    AddControls({
        {kStatusLine0, LControlKind::Label, "", 0, 0, 1, 1, 0, kControlWrap},
        {kStatusLine1, LControlKind::Label, "", 1, 0, 1, 1, 0, kControlWrap},
        {kProgressBar, LControlKind::ProgressBar, "", 2, 0},
    });
    // Empty status lines keep their height, so the window does not jump when they fill.
    for (int line : {kStatusLine0, kStatusLine1}) GetItem(line)->setMinimumHeight(Widget()->fontMetrics().height());
    Widget()->setMinimumWidth(420);
}

void LProgressDialog::BeginModalRun() {
    cancelled_ = false;
    Widget()->setWindowModality(Qt::ApplicationModal);
    Show();
    // Lets the window appear before the operation takes over the thread.
    QCoreApplication::processEvents();
}

void LProgressDialog::EndModalRun() {
    // The result reflects whether Cancel was pressed at any time during the run.
    EndModal(cancelled_ ? IDCANCEL : IDOK);
    Widget()->setWindowModality(Qt::NonModal);
}

bool LProgressDialog::OnCancel() {
    cancelled_ = true;
    // Returning false leaves closing to EndModalRun once the operation notices the flag.
    return false;
}

bool LProgressDialog::IsCancelled() {
    QCoreApplication::processEvents();
    return cancelled_;
}

void LProgressDialog::Sleep(int milliseconds) {
    // Waits in slices of at most 50 ms, so a Cancel ends the wait soon after it is seen. For
    // example, Sleep(120) waits 50, 50 and then 20 ms.
    QDeadlineTimer deadline(milliseconds);
    while (!cancelled_ && !deadline.hasExpired()) {
        QEventLoop wait;
        QTimer::singleShot(std::min<qint64>(deadline.remainingTime(), 50), &wait, &QEventLoop::quit);
        wait.exec();
    }
}

void LProgressDialog::ShowError(const std::string& message) { ErrorBox(GetTitle(), message); }

void LProgressDialog::SetStatusText(const std::string& text, int line) {
    // Any line number other than 0 writes to the second status line.
    SetItemText(line == 0 ? kStatusLine0 : kStatusLine1, text);
}

void LProgressDialog::SetProgress(double fraction) {
    if (!std::isfinite(fraction)) return;
    // NaN and infinity are ignored. Other values are clamped to 0..1 and scaled to thousandths, so
    // 0.4567 gives 457 and 1.7 gives 1000.
    SetItemInt(kProgressBar, int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
}

void LProgressDialog::BeginProgress() { SetItemBusy(kProgressBar, true); }

void LProgressDialog::EndProgress() { SetItemBusy(kProgressBar, false); }
