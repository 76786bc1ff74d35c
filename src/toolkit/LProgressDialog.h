#pragma once

// LProgressDialog: the window of a long operation (ProgressReporter,
// store/ProgressReporter.h): two status lines, a bar and Cancel (Escape
// too). The operation runs on this thread; IsCancelled and Sleep handle
// pending events, so the window repaints and Cancel is seen.
//
// LProcessDialog<T> runs a process object modally and keeps its result:
//
//     class CsvExport {
//     public:
//         OperationResult Run(ProgressReporter& ui);   // Failed: error shown via ui.ShowError
//     };
//     CsvExport process(...);
//     LProcessDialog<CsvExport> dialog(&window, "Export", process);
//     OperationResult result = dialog.Run();
#include "store/ProgressReporter.h"
#include "toolkit/LDialog.h"

class LProgressDialog : public LDialog, public ProgressReporter {
public:
    LProgressDialog(LWindow* parent, const std::string& title);

    // Shows the window modally (input to other windows is blocked) without a
    // loop of its own: the operation runs between Begin and End.
    void BeginModalRun();
    void EndModalRun();

    bool IsCancelled() override;
    void Sleep(int milliseconds) override;
    void ShowError(const std::string& message) override;
    void SetStatusText(const std::string& text, int line = 0) override;
    void SetProgress(double fraction) override;
    void BeginProgress() override;
    void EndProgress() override;

    bool OnCancel() override;  // notes the wish; the operation ends the run

    // Control identifiers of the window.
    enum { kStatusLine0 = 101, kStatusLine1 = 102, kProgressBar = 103 };

private:
    bool cancelled_ = false;
};

template <class Process>
class LProcessDialog : public LProgressDialog {
public:
    LProcessDialog(LWindow* parent, const std::string& title, Process& process)
        : LProgressDialog(parent, title), process_(process) {}

    OperationResult Run() {
        BeginModalRun();
        result_ = process_.Run(*this);
        EndModalRun();
        return result_;
    }
    OperationResult Result() const { return result_; }

private:
    Process& process_;
    OperationResult result_ = OperationResult::Failed;
};
