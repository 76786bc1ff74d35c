/*
 * Tests LProcessDialog, which calls a process object's Run with itself as the ProgressReporter and
 * returns that call's OperationResult. The tests cover a cancel by Escape seen at the next
 * IsCancelled check, and a Sleep cut short by PressCancel. They also check that an uncancelled
 * result and the last progress value are kept, and that ShowError goes through the prompter under
 * the dialog's title.
 */
#include "support/ui/EventLoop.h"
#include "support/ui/ScriptedPrompter.h"
#include "support/TempHome.h"
#include "toolkit/LProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts until cancelled, the user pressing Escape after the third step.
struct CountingProcess {
    // steps keeps the index it reached when the loop returns early, so the test can compare it
    // with the status text.
    OperationResult Run(ProgressReporter& ui) {
        for (steps = 0; steps < 1000; ++steps) {
            ui.SetStatusText("Copying file " + std::to_string(steps), 0);
            ui.SetStatusText("to the backup folder", 1);
            // The last value set is 999/1000, which the uncancelled test reads back from the bar
            // as 999.
            ui.SetProgress(steps / 1000.0);
            // The Escape is posted, not sent, so it waits in the event queue. The test allows up
            // to step 5 before IsCancelled reports it.
            if (steps == 3 && escapeTo)
                QCoreApplication::postEvent(escapeTo(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            if (ui.IsCancelled()) return OperationResult::Cancelled;
        }
        return OperationResult::Done;
    }
    // This is left empty in the uncancelled test, so no key is posted there.
    std::function<QWidget*()> escapeTo;
    int steps = 0;
};

class ProgressDialogTest : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompter prompter;
};

TEST_F(ProgressDialogTest, EscapeCancelsTheRunningProcess) {
    CountingProcess process;
    LProcessDialog<CountingProcess> dialog(nullptr, "Back up Files", process);
    // The callback is set after the dialog exists, because it captures the dialog by reference.
    process.escapeTo = [&dialog] { return dialog.Widget(); };
    EXPECT_EQ(dialog.Run(), OperationResult::Cancelled);
    EXPECT_EQ(dialog.Result(), OperationResult::Cancelled);
    EXPECT_LE(process.steps, 5) << "the cancel is seen at the next IsCancelled";
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetItemText(LProgressDialog::kStatusLine0), "Copying file " + std::to_string(process.steps));
    EXPECT_EQ(dialog.GetItemText(LProgressDialog::kStatusLine1), "to the backup folder");
}

TEST_F(ProgressDialogTest, AnUncancelledProcessKeepsItsResult) {
    CountingProcess process;
    LProcessDialog<CountingProcess> dialog(nullptr, "Restore Files", process);
    EXPECT_EQ(dialog.Run(), OperationResult::Done);
    EXPECT_EQ(process.steps, 1000);
    // The bar reads 999, the value set at the final step.
    EXPECT_EQ(dialog.GetItemInt(LProgressDialog::kProgressBar), 999);
}

TEST_F(ProgressDialogTest, SleepEndsEarlyOnCancel) {
    struct SleepyProcess {
        OperationResult Run(ProgressReporter& ui) {
            ui.BeginProgress();
            ui.Sleep(20000);
            ui.EndProgress();
            return ui.IsCancelled() ? OperationResult::Cancelled : OperationResult::Done;
        }
    } process;
    LProcessDialog<SleepyProcess> dialog(nullptr, "Back up Files", process);
    // The cancel arrives 20 ms in, while Run is inside the 20-second Sleep.
    QTimer::singleShot(20, [&dialog] { dialog.PressCancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.Run(), OperationResult::Cancelled);
    // Finishing well under 10 seconds shows the Sleep ended on the cancel rather than running to
    // the end.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(ProgressDialogTest, ErrorsReachTheUserUnderTheDialogsTitle) {
    struct FailingProcess {
        OperationResult Run(ProgressReporter& ui) {
            ui.ShowError("Cannot write to the destination folder.");
            return OperationResult::Failed;
        }
    } process;
    LProcessDialog<FailingProcess> dialog(nullptr, "Back up Files", process);
    EXPECT_EQ(dialog.Run(), OperationResult::Failed);
    const PromptRecord message = prompter.LastMessage();
    EXPECT_EQ(message.title, "Back up Files");
    EXPECT_EQ(message.text, "Cannot write to the destination folder.");
    // A plain error offers only an OK button.
    EXPECT_EQ(message.buttons, std::vector<std::string>{"OK"});
}

}  // namespace
