/*
 * Tests the pieces that turn an email into bytes: header word encoding, the date header, boundary
 * choice, body wrapping and dot doubling, base64 attachments, and whole messages written to a pipe
 * or to an SMTP connection. StringSink captures what a writer emits. WireCapture gives the builder
 * a real socket whose far end is drained by a thread. MessageBuilders fixes the clock and writes
 * two attachment files, so each builder test starts from the same message. The pipe form uses LF
 * header lines and sends the body unchanged. The wire form uses CRLF, adds Date and X-Mailer
 * lines, and doubles leading dots.
 */
#include "delivery/EmailMessage.h"
#include "delivery/SmtpConnection.h"

#include "RecordingProcess.h"
#include "TestPeers.h"
#include "store/Base64.h"
#include "store/Clock.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

class StringSink : public MailSink {
public:
    using MailSink::Write;
    // Appends every write and counts the calls, so a test can see both the text and how many
    // chunks a writer produced.
    OperationResult Write(const char* bytes, size_t length, int) override {
        text.append(bytes, length);
        ++writes;
        return OperationResult::Done;
    }
    std::string text;
    int writes = 0;
};

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on CRLF only; a bare LF stays inside a line, and text after the last CRLF becomes a
    // final line.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string BodyOnWire(const std::string& body) {
    RecordingProcess process;
    StringSink sink;
    EXPECT_EQ(WriteBodyText(process, sink, body), OperationResult::Done);
    return sink.text;
}

class ScopedTimeZone {
public:
    // Sets TZ and calls tzset so that local-time conversions in the code under test follow the new
    // zone at once; the destructor puts the old value back.
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        saved_ = old ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

std::time_t Utc(int year, int month, int day, int hour) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    // timegm reads the fields as UTC, whatever TZ is set to, so the moments are the same in every
    // zone case.
    return timegm(&parts);
}

// Both ends of a local stream: the builder writes into the connection, the
// test reads the other end after the connection is closed.
struct WireCapture {
    WireCapture() {
        int ends[2];
        // Non-blocking ends let the drain thread poll without getting stuck in read.
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends);
        connection.socket = ends[0];
        reader = ends[1];
        drain = std::thread([this] {
            char buffer[4096];
            for (;;) {
                // Reads until end of stream or a real error; EAGAIN only means no data yet, so it
                // sleeps 1 ms and tries again.
                ssize_t got = read(reader, buffer, sizeof buffer);
                if (got > 0)
                    text.append(buffer, static_cast<size_t>(got));
                else if (got == 0 || errno != EAGAIN)
                    break;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    std::string Finish() {
        // Closing the connection first is what gives the reader end of stream; joining before that
        // would wait forever.
        CloseConnection(connection);
        drain.join();
        close(reader);
        return text;
    }
    SmtpConnection connection;
    int reader = -1;
    std::string text;
    std::thread drain;
};

std::string ReadAllFrom(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
}

}  // namespace

TEST(HeaderWord, PlainAsciiStaysAndOtherBytesBecomeOneQEncodedWord) {
    struct Case {
        std::string subject, expected;
    } cases[] = {
        {"Stintwise Time Sheet Report", "Stintwise Time Sheet Report"},
        {"Time B\xC3\xA4r", "=?utf-8?q?Time=20B=C3=A4r?="},
        {"a_b?c=d \xC3\xA9", "=?utf-8?q?a=5Fb=3Fc=3Dd=20=C3=A9?="},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeHeaderWord(c.subject), c.expected) << c.subject;
}

TEST(HeaderWord, ALongSubjectBecomesShortWordsOfWholeCharactersWithNothingCut) {
    std::string subject;
    for (int index = 0; index < 100; ++index) subject += "\xC3\xA4";
    std::string words = EncodeHeaderWord(subject);
    size_t characters = 0;
    for (size_t start = 0; start < words.size();) {
        size_t end = std::min(words.find(' ', start), words.size());
        std::string word = words.substr(start, end - start);
        EXPECT_LE(word.size(), 66u) << word;
        EXPECT_EQ(word.rfind("=?utf-8?q?", 0), 0u) << word;
        EXPECT_EQ(word.substr(word.size() - 2), "?=") << word;
        // Each word spends 12 characters on "=?utf-8?q?" and "?=", and each two-byte character
        // costs 6 as two =XX escapes; a remainder other than 0 means a character was split across
        // words.
        EXPECT_EQ((word.size() - 12) % 6, 0u) << "a character was split: " << word;
        characters += (word.size() - 12) / 6;
        start = end + 1;
    }
    EXPECT_EQ(characters, 100u);
    // Plain text that could not be folded, or that looks encoded, is encoded too.
    EXPECT_EQ(EncodeHeaderWord(std::string(80, 'x')).rfind("=?utf-8?q?", 0), 0u);
    // Text already shaped like an encoded word is escaped, so a reader cannot take it for one.
    EXPECT_EQ(EncodeHeaderWord("=?x?="), "=?utf-8?q?=3D=3Fx=3F=3D?=");
}

TEST(DateHeader, ShowsLocalTimeWithTheZoneOffset) {
    struct Case {
        const char* zone;
        std::time_t moment;
        const char* expected;
    } cases[] = {
        {"UTC", Utc(2026, 3, 5, 12), "Thu, 05 Mar 2026 12:00:00 +0000"},
        {"Asia/Kolkata", Utc(2026, 3, 5, 12), "Thu, 05 Mar 2026 17:30:00 +0530"},
        {"America/New_York", Utc(2026, 7, 1, 12), "Wed, 01 Jul 2026 08:00:00 -0400"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(FormatDateHeader(c.moment), c.expected) << c.zone;
    }
}

TEST(Boundary, TheFirstCounterNotInTheBodyIsTakenUpTo99) {
    EXPECT_EQ(ChooseBoundary("hello"), "gc0p4Jq0M2Yt08jU534c0");
    EXPECT_EQ(ChooseBoundary("x gc0p4Jq0M2Yt08jU534c0 y"), "gc0p4Jq0M2Yt08jU534c1");
    std::string all;
    for (int counter = 0; counter <= 99; ++counter) all += "gc0p4Jq0M2Yt08jU534c" + std::to_string(counter) + "\n";
    // The body holds every counter from 0 to 99, and 99 is still returned: the search stops at 99
    // rather than running on.
    EXPECT_EQ(ChooseBoundary(all), "gc0p4Jq0M2Yt08jU534c99");
}

TEST(BodyText, LongLinesAreWrappedAt700BytesOrAfterTheLastSpace) {
    // 1500 bytes with no space are cut into 700, 700 and 100; the CRLF in the input ends that
    // line, and "end" follows.
    std::vector<std::string> lines = SplitCrLf(BodyOnWire(std::string(1500, 'x') + "\r\nend"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 700u);
    EXPECT_EQ(lines[1].size(), 700u);
    EXPECT_EQ(lines[2].size(), 100u);
    EXPECT_EQ(lines[3], "end");

    // 650 + 1 + 100 = 751 bytes, over the 700 limit, so the cut goes after the space; the space
    // stays at the end of the first line.
    std::string worded = std::string(650, 'a') + " " + std::string(100, 'b');
    lines = SplitCrLf(BodyOnWire(worded));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(650, 'a') + " ");
    EXPECT_EQ(lines[1], std::string(100, 'b'));

    // A space only at the very start does not count as a place to cut.
    lines = SplitCrLf(BodyOnWire(" " + std::string(800, 'c')));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 700u);
}

TEST(BodyText, EveryLineStartingWithADotGetsOneMoreAndBareLineFeedsEndLines) {
    EXPECT_EQ(BodyOnWire("one\r\n.\r\nthree"), "one\r\n..\r\nthree");
    // Bare LF line ends become CRLF, and every line that starts with a dot, including a lone dot,
    // gets another one.
    EXPECT_EQ(BodyOnWire(".lead\ncomment line\n.\n"), "..lead\r\ncomment line\r\n..\r\n");
    // A wrapped piece that starts with a dot is a line of its own on the wire.
    std::string wire = BodyOnWire(std::string(700, 'x') + ".");
    // Wrapping at 700 leaves "." as a piece of its own, which is doubled like any line start.
    EXPECT_EQ(wire, std::string(700, 'x') + "\r\n..");
}

TEST(Base64File, LinesOf57BytesEachWithCrLfAndProgressToTheEndOfTheSpan) {
    TempHome home;
    struct Case {
        size_t size;
        std::vector<size_t> lineLengths;
    } cases[] = {{57, {76}}, {58, {76, 4}}, {0, {}}};
    for (const Case& c : cases) {
        std::string bytes;
        // index * 7 narrowed to char gives varied byte values, so the round trip checks more than
        // plain text.
        for (size_t index = 0; index < c.size; ++index) bytes += static_cast<char>(index * 7);
        std::string path = home.Path() + "/file" + std::to_string(c.size);
        WriteFileBytes(path, bytes);
        RecordingProcess process;
        StringSink sink;
        EXPECT_EQ(WriteBase64File(process, sink, path, 0.3, 0.6), OperationResult::Done);
        std::vector<std::string> lines = SplitCrLf(sink.text);
        ASSERT_EQ(lines.size(), c.lineLengths.size()) << c.size;
        for (size_t index = 0; index < lines.size(); ++index) EXPECT_EQ(lines[index].size(), c.lineLengths[index]);
        EXPECT_EQ(DecodeBase64(sink.text), bytes);
        if (c.size) {
            // The last two arguments act as a start and a span: progress ends at 0.3 + 0.6 = 0.9.
            EXPECT_DOUBLE_EQ(process.progress.back(), 0.9);
        }
        EXPECT_TRUE(process.errors.empty());
    }
}

TEST(Base64File, AMissingFileIsReportedAndSentEmptyACancelStopsAfterAChunk) {
    TempHome home;
    RecordingProcess process;
    StringSink sink;
    // A missing file sends nothing and reports one error naming it, yet the result is Done, so the
    // rest of the message can still go out.
    EXPECT_EQ(WriteBase64File(process, sink, home.Path() + "/missing.pdf", 0.3, 0.6), OperationResult::Done);
    EXPECT_TRUE(sink.text.empty());
    ASSERT_EQ(process.errors.size(), 1u);
    EXPECT_NE(process.errors[0].find("missing.pdf"), std::string::npos);

    std::string path = home.Path() + "/big";
    WriteFileBytes(path, std::string(57 * 10, 'z'));
    RecordingProcess cancelling;
    // Cancelled from the start, the writer still emits one chunk of the ten 57-byte lines before
    // it checks and stops.
    cancelling.cancelled = true;
    StringSink partial;
    EXPECT_EQ(WriteBase64File(cancelling, partial, path, 0.3, 0.6), OperationResult::Cancelled);
    EXPECT_EQ(partial.writes, 1);
}

class MessageBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock makes the Date header predictable; TearDown puts the system clock back for
        // later tests.
        Clock::SetForTesting(Utc(2026, 3, 5, 9));
        message.recipients = "ann@example.com,bob@example.org";
        message.sender = "me@example.net";
        message.subject = "Report B\xC3\xA4r";
        message.body = "Hello\r\n.\r\nBye";
        WriteFileBytes(home.Path() + "/song.MP3", "ID3 tune");
        WriteFileBytes(home.Path() + "/SW-All-03-05-2026.pdf", "%PDF-1.4 pages");
        message.attachments = {home.Path() + "/song.MP3", home.Path() + "/SW-All-03-05-2026.pdf"};
    }
    void TearDown() override { Clock::UseSystemClock(); }

    std::string Pipe(const EmailMessage& which) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        RecordingProcess process;
        std::string text;
        // The reader drains the pipe while the writer runs, so a message larger than the pipe
        // buffer cannot block the writer; closing the write end then gives the reader end of file.
        std::thread reader([&] { text = ReadAllFrom(ends[0]); });
        EXPECT_EQ(WriteMailToPipe(process, which, ends[1]), OperationResult::Done);
        close(ends[1]);
        reader.join();
        close(ends[0]);
        return text;
    }

    std::string Wire(const EmailMessage& which, const std::string& from) {
        WireCapture capture;
        RecordingProcess process;
        EXPECT_EQ(WriteMimeMessage(process, which, capture.connection, from), OperationResult::Done);
        EXPECT_EQ(process.status[1],
                  which.attachments.empty() ? "Sending Message Text" : "Sending Message Attachment(s)");
        return capture.Finish();
    }

    TempHome home;
    EmailMessage message;
};

TEST_F(MessageBuilders, PipeMessageHasLfHeadersEncodedSubjectAndOctetStreamParts) {
    std::string text = Pipe(message);
    std::string boundary = "gc0p4Jq0M2Yt08jU534c0";
    std::string expectedStart =
        "Mime-Version: 1.0\nFrom: me@example.net\nTo: ann@example.com,bob@example.org\n"
        "Subject: =?utf-8?q?Report=20B=C3=A4r?=\nContent-Type: multipart/mixed; boundary=" +
        boundary + "\n\n--" + boundary +
        "\nContent-Type: text/plain; charset=\"utf-8\"\n\nHello\r\n.\r\nBye"
        "\n--" +
        boundary +
        "\nContent-Type: application/octet-stream; name=\"song.MP3\"\n"
        "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"song.MP3\"\n\n" +
        EncodeBase64("ID3 tune") + "\r\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(text.find("name=\"SW-All-03-05-2026.pdf\""), std::string::npos);
    // The closing boundary is wrapped in "\n--" and "--\n", which is the 6 added to the boundary
    // length.
    EXPECT_EQ(text.substr(text.size() - boundary.size() - 6), "\n--" + boundary + "--\n");
}

TEST_F(MessageBuilders, WireMessageHasCrLfHeadersEncodedSubjectDateMailerAndAudioTypes) {
    std::string text = Wire(message, "me@example.net");
    std::string boundary = "gc0p4Jq0M2Yt08jU534c0";
    std::string expectedStart =
        "MIME-Version: 1.0\r\nFrom: me@example.net\r\nTo: ann@example.com,bob@example.org\r\n"
        "Subject: =?utf-8?q?Report=20B=C3=A4r?=\r\nDate: Thu, 05 Mar 2026 09:00:00 +0000\r\n"
        "X-Mailer: Stintwise www.orvanesoft.com/software\r\nContent-Type: multipart/mixed; boundary=" +
        boundary + "\r\n\r\n--" + boundary +
        "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\nHello\r\n..\r\nBye\r\n--" + boundary +
        "\r\nContent-Type: audio/mpeg; name=\"song.MP3\"\r\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(text.find("Content-Type: application/octet-stream; name=\"SW-All-03-05-2026.pdf\""), std::string::npos);
    // Here the closing boundary sits between "\r\n--" and "--\r\n", so 8 is added.
    EXPECT_EQ(text.substr(text.size() - boundary.size() - 8), "\r\n--" + boundary + "--\r\n");
}

TEST_F(MessageBuilders, WithoutAttachmentsThereIsNoMultipartAndHeaderLinesCannotBeInjected) {
    message.attachments.clear();
    // A subject holding CRLF is encoded as a word, so its second half never becomes a header line
    // of its own.
    message.subject = "Report\r\nBcc: victim@example.com";
    std::string wire = Wire(message, "me@example.net");
    EXPECT_EQ(wire.find("multipart"), std::string::npos);
    EXPECT_EQ(wire.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(wire.find("X-Mailer: Stintwise www.orvanesoft.com/software\r\n"
                        "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\nHello\r\n"),
              std::string::npos);
    std::string piped = Pipe(message);
    EXPECT_EQ(piped.find("multipart"), std::string::npos);
    EXPECT_EQ(piped.find("\nBcc:"), std::string::npos);
}

TEST_F(MessageBuilders, AWireSendThatFailsEndsTheBuilderWith2) {
    WireCapture capture;
    // With the far end closed, writes into the connection fail, and a 200000-byte body keeps the
    // builder writing until that happens.
    close(capture.reader);
    capture.reader = -1;
    RecordingProcess process;
    message.body = std::string(200000, 'q');
    EXPECT_EQ(WriteMimeMessage(process, message, capture.connection, "me@example.net"), OperationResult::Failed);
    CloseConnection(capture.connection);
    // The drain thread stops once its read fails, and it has to be joined before the capture is
    // destroyed.
    capture.drain.join();
}
