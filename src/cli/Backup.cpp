// stint backup DEST, stint restore FOLDER: the main window's backup and
// restore of the data folder, with the same copy, marker and safeguards.
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "cli/CliCommand.h"
#include "cli/CliQuestioner.h"
#include "cli/JsonWriter.h"
#include "store/DataLocations.h"
#include "store/Clock.h"
#include "system/Backup.h"
#include "system/Restore.h"

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t interrupted = 0;
void NoteInterrupt(int) { interrupted = 1; }

// A copy on the terminal: errors go to stderr, and Ctrl-C (or a termination
// signal) cancels it at the next entry, as the progress dialog's Cancel does,
// so that an interrupted restore puts the previous data back.
class TerminalProgress : public SilentProgress {
public:
    TerminalProgress() {
        struct sigaction action {};
        action.sa_handler = NoteInterrupt;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~TerminalProgress() override {
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    bool IsCancelled() override { return interrupted != 0; }
    void ShowError(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> previous_{};
};

std::string AbsolutePath(const std::string& path) {
    std::error_code ignored;
    return fs::absolute(path, ignored).lexically_normal().string();
}

int BackUp(const CliCommand&, const CliArgs& args) {
    const std::string destination = AbsolutePath(args.positional[0]);
    std::string backupFolder;
    BackupCheck check = PrepareBackupFolder(BackupChoice::kNetworkFolder, destination, Clock::Now(), &backupFolder);
    OperationResult result = OperationResult::Failed;
    if (check == BackupCheck::kOk) {
        TerminalProgress process;
        result = ProcessBackUpData(process, ApplicationDataFolder(), backupFolder);
    }
    RecordLastBackup();
    if (check != BackupCheck::kOk) return Refuse(BackupCheckMessage(check));
    if (result == OperationResult::Cancelled)
        return Refuse("The backup was cancelled; \"" + backupFolder + "\" holds part of the data.");
    if (result != OperationResult::Done) return kCliRefused;  // the copy said why
    if (args.json)
        std::printf("%s\n", JsonWriter().BeginObject().Field("backup_folder", backupFolder).EndObject().Text().c_str());
    else
        std::printf("%s\n", backupFolder.c_str());
    return kCliDone;
}

// The restore's questions: the confirmation on the terminal or from
// --yes/--no. The time sheet questions are answered by --adopt NAME (yes for
// NAME only); without it they are asked on the terminal in an interactive
// run, and a run answered by --yes/--no adopts nobody's time sheets.
class TerminalRestoreQuestions : public RestoreQuestions {
public:
    TerminalRestoreQuestions(const CliArgs& args, std::string folder)
        : questioner_(args),
          askOwners_(!args.Has("yes") && !args.Has("no") && isatty(STDIN_FILENO)),
          folder_(std::move(folder)) {
        if (args.Has("adopt")) adopt_ = args.Value("adopt");
    }

    bool ConfirmRestore() override {
        return questioner_.Ask(RestoreText::kConfirmTitle, RestoreText::kConfirm,
                               {RestoreText::kConfirmRestoreButton, RestoreText::kConfirmNoButton}) == 0;
    }
    bool ChooseBackupFolder(std::string* folder) override {
        *folder = folder_;
        return true;
    }
    void ShowMessage(const std::string& title, const std::string& text) override { messages_.push_back({title, text}); }
    bool ConfirmTimeSheetOwner(const std::string& folderName) override {
        bool yes = false;
        if (adopt_)
            yes = folderName == *adopt_;
        else if (askOwners_)
            yes = questioner_.Ask(RestoreText::kTimeSheetsTitle, TimeSheetOwnerQuestion(folderName),
                                  {RestoreText::kTimeSheetsYesButton, RestoreText::kTimeSheetsNoButton}) == 0;
        if (yes) adopted_ = folderName;
        return yes;
    }
    OperationResult CopyFolderTree(const std::string& source, const std::string& destination) override {
        return ProcessRestoreFolderTree(process_, source, destination);
    }

    const std::optional<std::string>& Adopt() const { return adopt_; }
    const std::string& Adopted() const { return adopted_; }
    // The messages of the restore: the success message on stdout (unless
    // JSON is printed instead), the others on stderr.
    void PrintMessages(bool json) const {
        for (const auto& [title, text] : messages_) {
            const bool success = title == RestoreText::kSuccessTitle;
            if (!(success && json)) std::fprintf(success ? stdout : stderr, "%s: %s\n", title.c_str(), text.c_str());
        }
    }

private:
    TerminalQuestioner questioner_;
    bool askOwners_;
    TerminalProgress process_;
    std::string folder_;
    std::optional<std::string> adopt_;
    std::string adopted_;
    std::vector<std::pair<std::string, std::string>> messages_;
};

int Restore(const CliCommand&, const CliArgs& args) {
    const std::string folder = AbsolutePath(args.positional[0]);
    TerminalRestoreQuestions ui(args, folder);
    // A name that the backup holds no time sheets of is refused before the data is touched.
    if (ui.Adopt() && IsBackupFolder(folder) && !fs::is_directory(folder + "/TimeSheets/" + *ui.Adopt()))
        return Refuse("The backup holds no time sheets of \"" + *ui.Adopt() + "\".");
    const std::string userFolderName = fs::path(TimeSheetFolderOfUser(LoginName())).filename().string();
    const bool restored = RestoreData(ApplicationDataFolder(), userFolderName, ui);
    ui.PrintMessages(args.json);
    if (!restored) return kCliRefused;
    if (args.json)
        std::printf("%s\n", JsonWriter()
                                .BeginObject()
                                .Field("data_folder", ApplicationDataFolder())
                                .Field("adopted", ui.Adopted())
                                .EndObject()
                                .Text()
                                .c_str());
    return kCliDone;
}

const CliRegistration registration({
    {{"backup"},
     "DEST",
     "Copy the data folder into DEST/Stintwise-Backup-YYYY-MM-DD (today's; reused the same day) and print that "
     "folder (JSON: backup_folder). Ctrl-C cancels, leaving a partial copy that cannot be restored.",
     1,
     1,
     {},
     {},
     BackUp},
    {{"restore"},
     "FOLDER [--yes|--no] [--adopt NAME]",
     "Replace the data folder with the backup FOLDER after confirmation; the previous data stays untouched when "
     "the copy fails or is cancelled (Ctrl-C). Another user's time sheets become yours with --adopt NAME, or when "
     "confirmed on the terminal; with --yes nobody's are adopted (JSON: data_folder, adopted).",
     1,
     1,
     {"adopt"},
     {"yes", "no"},
     Restore},
});

}  // namespace
