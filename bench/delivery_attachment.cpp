// Attaching a 200 MB file: both message builders stream the attachment in
// 57-byte chunks, so the peak resident size stays where it was before the
// message was written. Reports the peak RSS before and after each run.
#include "delivery/EmailMessage.h"
#include "delivery/SmtpConnection.h"
#include "store/ProgressReporter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Decimal: exactly 200,000,000 bytes.
constexpr long long kAttachmentBytes = 200LL * 1000 * 1000;

// ru_maxrss is the process's high-water mark in kilobytes on Linux, so dividing by 1024 gives
// megabytes. It never falls.
double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A 200 MB file of varied bytes, written in small blocks.
std::string MakeAttachment() {
    std::string path = (std::filesystem::temp_directory_path() / "sw-bench-attachment.bin").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    char block[4096];
    for (long long written = 0; written < kAttachmentBytes; written += sizeof block) {
        for (size_t index = 0; index < sizeof block; ++index)
            block[index] = static_cast<char>((written + index) * 31 >> 3);
        std::fwrite(block, 1, sizeof block, file);
    }
    std::fclose(file);
    // The block loop overshoots: 48,829 blocks of 4096 bytes make 200,003,584 bytes, and this
    // trims the file to exactly kAttachmentBytes.
    std::filesystem::resize_file(path, kAttachmentBytes);
    return path;
}

EmailMessage MessageWith(const std::string& path) {
    EmailMessage message;
    message.recipients = "ann@example.com";
    message.sender = "me@example.net";
    message.subject = "Report";
    message.body = "Attached.";
    message.attachments = {path};
    return message;
}

void ReportPeak(benchmark::State& state, double before) {
    double after = PeakRssMegabytes();
    state.counters["peak_rss_before_MB"] = before;
    state.counters["peak_rss_after_MB"] = after;
    state.counters["peak_rss_growth_MB"] = after - before;
    state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
}

void PipeMessageWith200MbAttachment(benchmark::State& state) {
    EmailMessage message = MessageWith(MakeAttachment());
    SilentProgress process;
    // Taken after the file and message exist, so the growth counter covers only the writing in the
    // loop.
    double before = PeakRssMegabytes();
    for (auto _ : state) {
        // Output to /dev/null is discarded, so only the builder's own cost is measured.
        int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(WriteMailToPipe(process, message, sink));
        close(sink);
    }
    ReportPeak(state, before);
    std::filesystem::remove(message.attachments[0]);
}

void WireMessageWith200MbAttachment(benchmark::State& state) {
    EmailMessage message = MessageWith(MakeAttachment());
    SilentProgress process;
    double before = PeakRssMegabytes();
    for (auto _ : state) {
        int ends[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        // Drains ends[1] so the socket buffer never fills. Its loop ends only when read returns 0
        // or fails.
        std::thread reader([&] {
            char buffer[65536];
            while (read(ends[1], buffer, sizeof buffer) > 0) {
            }
        });
        SmtpConnection connection;
        connection.socket = ends[0];
        // F_SETFL replaces the status flags, so only the writing end is non-blocking.
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        benchmark::DoNotOptimize(WriteMimeMessage(process, message, connection, "me@example.net"));
        CloseConnection(connection);
        // Joined before ends[1] is closed, since the thread still reads from it.
        reader.join();
        close(ends[1]);
    }
    ReportPeak(state, before);
    std::filesystem::remove(message.attachments[0]);
}

}  // namespace

// One run each: peak RSS only rises, so more iterations could not show a lower peak.
BENCHMARK(PipeMessageWith200MbAttachment)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WireMessageWith200MbAttachment)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
