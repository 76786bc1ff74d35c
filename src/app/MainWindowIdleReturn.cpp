// The bar under the running strip that offers, after the return from an idle
// stop, what the status notification offers: keep the idle time, resume the
// stopped task or drop the idle time. Ignoring it drops the idle time, as
// before the bar existed; it is there for desktops without notifications and
// for users who missed the notification.
#include <QGridLayout>

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "tracking/EntryTime.h"

namespace {

// "09:10" of a time.
std::string HoursAndMinutes(std::time_t time) { return TimeOfDayText(time).substr(0, 5); }

std::string IdleReturnText(const IdleSpell& spell) {
    const long minutes = static_cast<long>((spell.to - spell.from) / 60);
    return "Idle from " + HoursAndMinutes(spell.from) + " to " + HoursAndMinutes(spell.to) + " (" +
           std::to_string(minutes) + " min) is not recorded.";
}

}  // namespace

void MainWindow::DeclareIdleReturnBar() {
    AddControls({
        {kIdleReturnGroup, LControlKind::Group, "", 1, 0, 1, 4, kRunningGroup},
        {kIdleReturnText, LControlKind::Label, "", 0, 0, 1, 1, kIdleReturnGroup},
        {kKeepIdleTimeButton, LControlKind::Button, "Keep Idle Time", 0, 1, 1, 1, kIdleReturnGroup},
        {kResumeAfterIdleButton, LControlKind::Button, "Resume", 0, 2, 1, 1, kIdleReturnGroup},
        {kDropIdleTimeButton, LControlKind::Button, "Drop Idle Time", 0, 3, 1, 1, kIdleReturnGroup},
    });
    Grid(kIdleReturnGroup)->setColumnStretch(0, 1);
    SetItemToolTip(kKeepIdleTimeButton, "Record the idle time as worked on the task");
    SetItemToolTip(kResumeAfterIdleButton, "Start the stopped task again");
    SetItemToolTip(kDropIdleTimeButton, "Leave the idle time out of the time sheet");
    ShowItem(kIdleReturnGroup, false);
}

void MainWindow::ShowIdleReturnBar() {
    const std::optional<IdleSpell>& returned = idleMonitor_.ReturnedFrom();
    const bool stale = !returned || offeredSpellTask_ != tracker_.CurrentTask();
    if (offeredSpell_ && stale) offeredSpell_.reset();
    ShowItem(kIdleReturnGroup, offeredSpell_.has_value());
    if (!offeredSpell_) return;
    SetItemText(kIdleReturnText, IdleReturnText(*offeredSpell_));
    ShowItem(kResumeAfterIdleButton, !tracker_.IsRunning());
}

void MainWindow::KeepIdleTimeCommand() { AnswerIdleChoice("keep"); }
void MainWindow::ResumeAfterIdleCommand() { AnswerIdleChoice("resume"); }
void MainWindow::DropIdleTimeCommand() { AnswerIdleChoice("drop"); }
