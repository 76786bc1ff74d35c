// The report window's Email and Fax commands end to end: the prompt, the
// progress dialog, a real PDF of the report, the stand-in sendmail, and the
// temporary PDF gone afterwards.
#include "reports/ui/ReportSending.h"
#include "delivery/ui/DeliverySettingsDialogs.h"
#include "delivery/ui/SendPrompts.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/PdfInspect.h"
#include "support/StandInSendmail.h"
#include "support/TempHome.h"
#include "support/ui/EventLoop.h"
#include "support/ui/ScriptedPrompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One-row, two-column report used by every test. Its account line "All" matches the "All" the
// tests expect in the attachment name.
class MarchReport : public Report {
public:
    MarchReport() : Report({{"Task", 20, kAlignLeft, true}, {"Time", 10, kAlignRight, false}}) {}
    void Build() override {
        SetTitle("Task Activity Report");
        SetSubtitle("1 March 2026 - 31 March 2026");
        SetAccountLine("All");
        AddRow(kRowNormal, {"Acme>Design", "12:30:00"});
    }
};

// A server on loopback that accepts connections and never says a word.
class SilentServer {
public:
    // The zeroed address leaves sin_port at 0, so bind takes any free loopback port, and
    // getsockname reads back which one. If bind or listen fails, port_ stays 0, which the cancel
    // test asserts against. Nothing ever calls accept, so a client's connect completes through the
    // listen backlog but no greeting is ever sent.
    SilentServer() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_, 4) != 0) return;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(socket_); }
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

class ReportSending : public ::testing::Test {
protected:
    void SetUp() override {
        report.Build();
        SetFlagSetting("Email", "UseSendMail", true);
        SetSetting("Email", "ReplyToEmail", "me@example.net");
        Clock::SetForTesting(1772712000);  // 5 March 2026, 12:00 UTC
    }
    void TearDown() override { Clock::UseSystemClock(); }

    // Temporary PDFs are expected to be written under this folder, so the "deleted afterwards"
    // checks look here.
    std::string CacheFolder() const { return home.CacheHome() + "/com.orvanesoft.stintwise"; }
    std::vector<std::string> PdfsInCache() const {
        std::vector<std::string> found;
        // recursive_directory_iterator throws on a missing directory, so an absent cache folder
        // yields an empty list instead.
        if (!fs::exists(CacheFolder())) return found;
        for (const auto& item : fs::recursive_directory_iterator(CacheFolder()))
            if (item.path().extension() == ".pdf") found.push_back(item.path().string());
        return found;
    }
    // Passes whether the folder was never created or was emptied again.
    void ExpectNothingLeftInTheCache() const { EXPECT_TRUE(!fs::exists(CacheFolder()) || fs::is_empty(CacheFolder())); }
    // Queues a handler for the next modal dialog. It captures by value because it runs later,
    // after this function has returned.
    static void Prompt(ScriptedPrompter& prompter, const std::string& addresses, const std::string& comment) {
        prompter.OnNextModal([=](WindowDriver& d) {
            d.Type(EmailPromptDialog::kAddresses, addresses);
            d.Type(EmailPromptDialog::kComment, comment);
            EXPECT_TRUE(d.PressOK());
        });
    }

    TempHome home;
    ScriptedPrompter prompter;
    StandInSendmail sendmail{home};
    MarchReport report;
};

}  // namespace

TEST_F(ReportSending, AnEmailCarriesTheReportAsAPdfThatIsDeletedAfterwards) {
    Prompt(prompter, "ann@example.com", "Hi Ann,\nthe March hours.");
    ASSERT_EQ(EmailReport(nullptr, report, PaperSize::Letter), OperationResult::Done);
    const std::string input = sendmail.Input();
    // Each argument is followed by a newline: -f with the reply-to address, then -oi and -t.
    EXPECT_EQ(sendmail.Arguments(), "-f\nme@example.net\n-oi\n-t\n");
    EXPECT_NE(input.find("To: ann@example.com\nSubject: Stintwise Time Sheet Task Activity Report\n"),
              std::string::npos);
    EXPECT_NE(input.find("Hi Ann,\nthe March hours.\r\n\r\nTask Activity Report is attached to this email."),
              std::string::npos);
    const std::string pdf = sendmail.Attachment("SW-All-03-05-2026.pdf");
    // On failure, the first 600 characters of the message are printed to show what was sent
    // instead.
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u) << input.substr(0, 600);
    // The attachment is written out as a file because the PDF inspection helpers take a path.
    const std::string copy = home.Path() + "/received.pdf";
    ASSERT_TRUE(WriteFileBytes(copy, pdf));
    EXPECT_NE(PdfText(copy).find("Acme>Design"), std::string::npos);
    // Letter is 8.5 x 11 inches; at 72 points per inch that gives 612 x 792.
    EXPECT_NE(PdfInfo(copy).find("612 x 792 pts"), std::string::npos) << "Letter, as asked";
    ExpectNothingLeftInTheCache();
    EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(ReportSending, AFailedSendIsShownUnderTheProgressTitleAndThePdfIsDeleted) {
    setenv("SW_SENDMAIL_STATUS", "75", 1);
    Prompt(prompter, "ann@example.com", "");
    EXPECT_EQ(EmailReport(nullptr, report, PaperSize::A4), OperationResult::Failed);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.LastMessage().title, "Sending");
    ExpectNothingLeftInTheCache();
}

// Switches delivery from sendmail to SMTP aimed at the silent server, so the progress dialog stays
// up waiting for a greeting that never comes. After 600 ms the timer records which PDFs exist in
// the cache and posts Escape to the dialog. Parenting the timer to the dialog keeps it from firing
// if the dialog is already gone.
TEST_F(ReportSending, CancelWhileTheServerIsAwaitedEndsTheSendingAndDeletesThePdf) {
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    SetFlagSetting("Email", "UseSendMail", false);
    SetFlagSetting("Email", "UseSMTPHost", true);
    SetFlagSetting("Email", "SMTPDownSend", false);
    SetSetting("Email", "MailSMTPHost", "127.0.0.1:" + std::to_string(server.Port()));
    Prompt(prompter, "ann@example.com", "");
    std::vector<std::string> pdfsWhileSending;
    WhenModalShows([&](QWidget& progress) {
        QTimer::singleShot(600, &progress, [&] {
            pdfsWhileSending = PdfsInCache();
            QCoreApplication::postEvent(&progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
    });
    EXPECT_EQ(EmailReport(nullptr, report, PaperSize::A4), OperationResult::Cancelled);
    ASSERT_EQ(pdfsWhileSending.size(), 1u);
    EXPECT_EQ(fs::path(pdfsWhileSending[0]).filename(), "SW-All-03-05-2026.pdf");
    ExpectNothingLeftInTheCache();
    EXPECT_TRUE(prompter.Messages().empty()) << "a cancel shows nothing";
}

TEST_F(ReportSending, CancellingThePromptSendsNothing) {
    // One handler answers one modal, so each of the two prompts gets its own Cancel handler.
    prompter.OnNextModal([](WindowDriver& d) { d.PressCancel(); });
    EXPECT_EQ(EmailReport(nullptr, report, PaperSize::A4), OperationResult::Cancelled);
    prompter.OnNextModal([](WindowDriver& d) { d.PressCancel(); });
    EXPECT_EQ(FaxReport(nullptr, report, PaperSize::A4), OperationResult::Cancelled);
    EXPECT_FALSE(sendmail.Finished());
}

TEST_F(ReportSending, AFaxAsksForTheGatewayThenSendsThePdfToIt) {
    // The gateway handler is queued from inside the number handler, before OK is pressed, so it is
    // already in place when pressing OK opens the fax settings dialog.
    prompter.OnNextModal([this](WindowDriver& d) {
        d.Type(FaxNumberDialog::kNumber, "5551234");
        prompter.OnNextModal([](WindowDriver& settings) {
            settings.Type(FaxSettingsDialog::kGateway, "@fax.example.com");
            EXPECT_TRUE(settings.PressOK());
        });
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_EQ(FaxReport(nullptr, report, PaperSize::A4), OperationResult::Done);
    const std::string input = sendmail.Input();
    EXPECT_NE(input.find("To: 5551234@fax.example.com\nSubject: Stintwise Time Sheet AutoFax\n"), std::string::npos);
    // The fax attachment name embeds the calling thread's id, so the test builds the expected name
    // with gettid.
    EXPECT_EQ(sendmail.Attachment("Stintwise" + std::to_string(gettid()) + "fax.pdf").rfind("%PDF", 0), 0u);
    // The typed number is remembered in the settings for the next fax.
    EXPECT_EQ(GetSetting("Settings", "ReportFax", ""), "5551234");
    ExpectNothingLeftInTheCache();
}
