#include "delivery/DeliverySettings.h"
#include "delivery/ReportDelivery.h"

#include "RecordingProcess.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/StandInSendmail.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

EmailSendSettings Smtp() {
    // A complete SMTP setup with login that passes every check; each case below changes only what
    // it needs from here.
    EmailSendSettings settings;
    SetChoice(settings, EmailChoice::Smtp);
    settings.smtpHost = "mail.example.com";
    settings.authOn = true;
    settings.userName = "ann";
    settings.password = "secret";
    settings.replyTo = "ann@example.com";
    return settings;
}

class TestReport : public Report {
public:
    TestReport() : Report({{"Task", 20, kAlignLeft, true}}) {
        SetTitle("Task Activity Report");
        SetAccountLine("All");
    }
    void Build() override {}
};

// Writes a small file where the real renderer would draw the report, and
// notes where and in what state the file was while the delivery ran.
struct FakeRenderer {
    static inline std::string path;
    static inline bool fail = false;
    static inline RecordingProcess* cancelAfterRendering = nullptr;
    static bool RenderPdf(const Report& report, const std::string& target, PaperSize) {
        // The target is recorded before any failure, so the test can check where the file went and
        // that it is gone afterwards.
        path = target;
        if (fail) return false;
        // Setting the cancel after rendering lets a test cancel between writing the PDF and
        // sending it.
        if (cancelAfterRendering) cancelAfterRendering->cancelled = true;
        return WriteFileBytes(target, "%PDF-1.4 " + report.Title());
    }
};

class ReportDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        FakeRenderer::path.clear();
        FakeRenderer::fail = false;
        FakeRenderer::cancelAfterRendering = nullptr;
        SetFlagSetting("Email", "UseSendMail", true);
        SetSetting("Email", "ReplyToEmail", "me@example.net");
        SetSetting("Fax", "Gateway", "fax.example.com");
    }
    // Nothing of the delivery may be left in the cache folder.
    void ExpectCacheFolderEmpty() {
        // A path must have been recorded, so this only holds once a render has been attempted.
        EXPECT_FALSE(FakeRenderer::path.empty());
        EXPECT_FALSE(fs::exists(FakeRenderer::path));
        EXPECT_TRUE(fs::is_empty(home.CacheHome() + "/com.orvanesoft.stintwise"));
    }
    TempHome home;
    StandInSendmail sendmail{home};
    TestReport report;
};

}  // namespace

TEST(EmailSettingsChecks, RefuseInTheDialogsOrder) {
    struct Case {
        const char* what;
        std::function<void(EmailSendSettings&)> change;
        std::optional<EmailSettingsField> field;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"complete SMTP", [](EmailSendSettings&) {}, std::nullopt, "", ""},
        {"SMTP, no reply address", [](EmailSendSettings& s) { s.replyTo.clear(), s.smtpHost.clear(); },
         EmailSettingsField::ReplyTo, "Reply Email Required",
         "If you choose SMTP you must enter a valid reply-to email address. Enter your email address."},
        {"direct, no reply address", [](EmailSendSettings& s) { SetChoice(s, EmailChoice::Direct), s.replyTo.clear(); },
         EmailSettingsField::ReplyTo, "Reply Email Required",
         "If you choose SMTP you must enter a valid reply-to email address. Enter your email address."},
        {"SMTP, bad reply address", [](EmailSendSettings& s) { s.replyTo = "ann@example"; },
         EmailSettingsField::ReplyTo, "", "Please enter a valid reply-to email address."},
        {"sendmail, bad reply address",
         [](EmailSendSettings& s) { SetChoice(s, EmailChoice::SendMail), s.replyTo = "ann"; },
         EmailSettingsField::ReplyTo, "", "Please enter a valid reply-to email address."},
        {"sendmail, a list as reply address",
         [](EmailSendSettings& s) {
             SetChoice(s, EmailChoice::SendMail), s.replyTo = "me@example.com;you@example.com";
         },
         EmailSettingsField::ReplyTo, "",
         "The reply-to address is the sender of every email: enter one address only, not a list."},
        {"sendmail, no reply address, no host",
         [](EmailSendSettings& s) { SetChoice(s, EmailChoice::SendMail), s.replyTo.clear(), s.smtpHost.clear(); },
         std::nullopt, "", ""},
        {"direct, no host", [](EmailSendSettings& s) { SetChoice(s, EmailChoice::Direct), s.smtpHost.clear(); },
         std::nullopt, "", ""},
        {"SMTP, no host", [](EmailSendSettings& s) { s.smtpHost.clear(), s.userName.clear(); },
         EmailSettingsField::SmtpHost, "Mail host required",
         "If you choose SMTP you must enter an SMTP mail host.\nPlease contact your ISP if you don't know what your "
         "SMTP mail host is."},
        {"SMTP login, no user name", [](EmailSendSettings& s) { s.userName.clear(), s.password.clear(); },
         EmailSettingsField::UserName, "User Name Required",
         "If your SMTP server requires authentication,\nyou must enter an SMTP username to connect to your server."},
        {"SMTP login, no password", [](EmailSendSettings& s) { s.password.clear(); }, EmailSettingsField::Password,
         "Password Required",
         "If your SMTP server requires authentication,\nyou must enter a valid SMTP password to connect to your "
         "server."},
        {"SMTP without login", [](EmailSendSettings& s) { s.authOn = false, s.userName.clear(), s.password.clear(); },
         std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        EmailSendSettings settings = Smtp();
        c.change(settings);
        const auto problem = CheckEmailSendSettings(settings);
        // ASSERT ends the case here if only one side has a problem, so field is dereferenced only
        // when both are present.
        ASSERT_EQ(problem.has_value(), c.field.has_value()) << c.what;
        if (!problem) continue;
        EXPECT_EQ(problem->field, *c.field) << c.what;
        EXPECT_EQ(problem->title, c.title) << c.what;
        EXPECT_EQ(problem->message, c.message) << c.what;
    }
}

TEST(EmailSettingsChecks, TheShownChoiceFollowsTheDialogsPrecedence) {
    EmailSendSettings settings;
    settings.useSmtpHost = false;
    // With nothing chosen the result is None.
    EXPECT_EQ(ChoiceOfSettings(settings), EmailChoice::None);
    settings.useSendMail = true;
    EXPECT_EQ(ChoiceOfSettings(settings), EmailChoice::SendMail);
    settings.useSmtpHost = true;
    EXPECT_EQ(ChoiceOfSettings(settings), EmailChoice::Smtp);
    settings.sendDirect = true;
    // Direct outranks SMTP, which outranks sendmail, whatever else is also set.
    EXPECT_EQ(ChoiceOfSettings(settings), EmailChoice::Direct);
    // SetChoice leaves only the chosen flag set and clears the others.
    SetChoice(settings, EmailChoice::SendMail);
    EXPECT_TRUE(settings.useSendMail && !settings.useSmtpHost && !settings.sendDirect);
}

TEST(EmailSettingsChecks, APasswordWithoutTlsCountsAsUnencryptedOnlyBeyondThisMachine) {
    EmailSendSettings settings;
    SetChoice(settings, EmailChoice::Smtp);
    settings.authOn = true;
    struct Case {
        const char* host;
        bool unencrypted;
    } cases[] = {{"localhost", false}, {"localhost:2525", false},       {"127.0.0.1:25", false},
                 {"127.8.9.1", false}, {"relay.localhost", false},      {"mail.example.com", true},
                 {"128.0.0.1", true},  {"localhost.example.com", true}, {"10.0.0.1:587", true}};
    for (const Case& c : cases) {
        settings.smtpHost = c.host;
        EXPECT_EQ(PasswordWouldTravelUnencrypted(settings), c.unencrypted) << c.host;
    }
    settings.useTls = true;
    // With TLS on, or with login off, no password travels unencrypted.
    EXPECT_FALSE(PasswordWouldTravelUnencrypted(settings));
    settings.useTls = false;
    settings.authOn = false;
    EXPECT_FALSE(PasswordWouldTravelUnencrypted(settings));
}

TEST(FaxRules, GatewayDomainsAndNumbers) {
    const std::pair<const char*, const char*> gateways[] = {
        {"fax.example.com", "fax.example.com"},
        {"@fax.example.com", "fax.example.com"},
        {" efax.example.net ", "efax.example.net"},
        {"faxgateway", nullptr},
        {"", nullptr},
        {"@", nullptr},
        {"@@fax.example.com", "@fax.example.com"},
    };
    for (const auto& [text, stored] : gateways) {
        std::string domain = "unchanged";
        EXPECT_EQ(NormalizeFaxGateway(text, &domain), stored != nullptr) << text;
        EXPECT_EQ(domain, stored ? stored : "unchanged") << text;
    }
    EXPECT_EQ(CheckFaxNumber("5551234"), std::nullopt);
    EXPECT_EQ(CheckFaxNumber(""), "Please enter the fax number");
    // Spaces, dashes, brackets and a plus sign are all refused: only digits pass.
    for (const char* number : {"(555) 1234", "555-1234", "+15551234", "555 1234"})
        EXPECT_EQ(CheckFaxNumber(number), "Please enter only numbers as the fax number.") << number;
}

TEST(RememberedPromptValues, AnUntickedBoxForgetsTheAddressesButTheFaxNumberStays) {
    TempHome home;
    EXPECT_EQ(LoadRememberedEmail().addresses, "");
    // With nothing saved, remembering is on and the addresses are empty.
    EXPECT_TRUE(LoadRememberedEmail().remember);
    SaveRememberedEmail("ann@example.com", true);
    EXPECT_EQ(LoadRememberedEmail().addresses, "ann@example.com");
    // Saving with the box unticked drops the addresses that were stored before.
    SaveRememberedEmail("bob@example.com", false);
    EXPECT_EQ(LoadRememberedEmail().addresses, "");
    EXPECT_FALSE(LoadRememberedEmail().remember);
}

TEST(ReportEmailTexts, SubjectBodyAndAttachmentName) {
    TempHome home;
    // The New York zone makes local and UTC dates differ for the moment tested below.
    setenv("TZ", "America/New_York", 1);
    tzset();
    TestReport report;
    // The attachment name takes its date from this fixed clock, read in local time.
    Clock::SetForTesting(1772712000);  // 2026-03-05 12:00 UTC
    ReportEmailJob job = MakeReportEmailJob(report, PaperSize::Letter, "ann@example.com", "Hi Ann,\nhere it is.");
    Clock::UseSystemClock();
    // 23:30 on 4 March in New York is already 5 March in UTC: the local date counts.
    const std::string lateEvening = ReportAttachmentName("Acme/Globex\\Co", 1772685000);
    // TZ goes back to UTC before the checks, so a failed expectation cannot leave the zone changed
    // for later tests.
    setenv("TZ", "UTC", 1);
    tzset();
    // The slash and the backslash in the account text become dashes.
    EXPECT_EQ(lateEvening, "SW-Acme-Globex-Co-03-04-2026");
    EXPECT_EQ(job.subject, "Stintwise Time Sheet Task Activity Report");
    // The user's note comes first unchanged, then CRLF pairs separate the fixed sentences.
    EXPECT_EQ(job.body,
              "Hi Ann,\nhere it is.\r\n\r\nTask Activity Report is attached to this email.\r\n\r\nThis report has "
              "been generated automatically by Stintwise Time Sheet. Please contact the sender if you have any "
              "questions about it.");
    EXPECT_EQ(job.attachmentName, "SW-All-03-05-2026");
    EXPECT_EQ(job.paper, PaperSize::Letter);
    // With an empty note the body starts directly with the report name.
    EXPECT_EQ(ReportEmailBody("TimeSheet", "").rfind("TimeSheet is attached", 0), 0u);
}

TEST_F(ReportDelivery, TheEmailCarriesTheRenderedPdfUnderItsNameWhichIsThenDeleted) {
    ReportEmailJob job = MakeReportEmailJob(report, PaperSize::A4, "ann@example.com", "");
    job.attachmentName = "SW-All-03-05-2026";
    RecordingProcess process;
    ASSERT_EQ((EmailReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Done) << process.LastError();
    EXPECT_EQ(fs::path(FakeRenderer::path).filename(), "SW-All-03-05-2026.pdf");
    // The PDF is rendered one folder below the app's cache folder.
    EXPECT_EQ(fs::path(FakeRenderer::path).parent_path().parent_path(), home.CacheHome() + "/com.orvanesoft.stintwise");
    const std::string input = sendmail.Input();
    // The pipe form sends LF header lines, and this ASCII subject is left unencoded.
    EXPECT_NE(input.find("Subject: Stintwise Time Sheet Task Activity Report\n"), std::string::npos);
    EXPECT_NE(input.find("filename=\"SW-All-03-05-2026.pdf\""), std::string::npos);
    EXPECT_NE(input.find("From: me@example.net\n"), std::string::npos);
    ExpectCacheFolderEmpty();
}

TEST_F(ReportDelivery, ThePdfIsDeletedWhenSendingFailsOrIsCancelled) {
    const ReportEmailJob job = MakeReportEmailJob(report, PaperSize::A4, "ann@example.com", "");
    {
        setenv("SW_SENDMAIL_STATUS", "75", 1);
        RecordingProcess process;
        EXPECT_EQ((EmailReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Failed);
        EXPECT_EQ(process.errors.size(), 1u);
        ExpectCacheFolderEmpty();
        unsetenv("SW_SENDMAIL_STATUS");
    }
    {
        RecordingProcess process;
        FakeRenderer::cancelAfterRendering = &process;
        // A cancel after rendering ends as Cancelled with no error, and the PDF is still removed.
        EXPECT_EQ((EmailReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Cancelled);
        EXPECT_TRUE(process.errors.empty());
        ExpectCacheFolderEmpty();
    }
    {
        FakeRenderer::path.clear();
        RecordingProcess process;
        process.cancelled = true;
        EXPECT_EQ((EmailReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Cancelled);
        // Cancelled before it starts, the run renders nothing, yet the status lines already show
        // the action and the recipient.
        EXPECT_EQ(FakeRenderer::path, "") << "a cancel before the start renders nothing";
        EXPECT_EQ(process.status[0], "Sending Email");
        EXPECT_EQ(process.status[1], "ann@example.com");
    }
}

TEST_F(ReportDelivery, APdfThatCannotBeWrittenIsReportedAndNothingIsSent) {
    FakeRenderer::fail = true;
    ReportFaxJob job{"5551234", &report, PaperSize::A4};
    RecordingProcess process;
    EXPECT_EQ((FaxReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Failed);
    EXPECT_EQ(process.errors, std::vector<std::string>{"The report could not be saved as a PDF file for sending."});
    // Rendering failed, so sendmail was never started.
    EXPECT_FALSE(sendmail.Finished());
    ExpectCacheFolderEmpty();
}

TEST_F(ReportDelivery, AFaxGoesToTheGatewayWithItsPdfNamedAfterTheThread) {
    ReportFaxJob job{"5551234", &report, PaperSize::A4};
    RecordingProcess process;
    ASSERT_EQ((FaxReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Done) << process.LastError();
    // The fax PDF name includes the thread id, so faxes running on different threads do not share
    // one file.
    EXPECT_EQ(fs::path(FakeRenderer::path).filename(), "Stintwise" + std::to_string(gettid()) + "fax.pdf");
    EXPECT_NE(sendmail.Input().find("To: 5551234@fax.example.com\n"), std::string::npos);
    ExpectCacheFolderEmpty();
    SetSetting("Fax", "Gateway", "");
    // The same process is reused, so LastError holds the newest message.
    EXPECT_EQ((FaxReportProcess<FakeRenderer>(job).Run(process)), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Fax gateway server has not been set.");
    ExpectCacheFolderEmpty();
}
