// Mailing a 100 MB attachment: the time of SendSmtpMail and how far it raises the
// process's peak memory, against Python's smtplib sending the same message to the same
// loopback server (aiosmtpd, counting bytes only) in the same run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <random>

#include "crash/mail/LoopbackServers.h"
#include "base/FileBytes.h"
#include "base/Process.h"
#include "crash/mail/SmtpMail.h"

namespace {
// Decimal megabytes, so the fixture writes 95 whole 1 MiB blocks (99,614,720 bytes) and a last
// partial block of 385,280 bytes.
constexpr size_t kFileBytes = 100 * 1000 * 1000;
constexpr int kPort = 2526;

// kB of a "Vm...:" line of /proc/self/status.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Reads the number after the key, e.g. "VmHWM:   1234 kB" gives 1234, since stol skips the
    // spaces and stops at " kB"; returns -1 when no line starts with the key.
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return -1;
}

// Starts the peak-memory count afresh from the current use.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Fixture {
  TempDir dir;
  std::string file = dir.File("attachment.bin");
  SmtpCapture server{LoopbackAddress(70), kPort, SmtpOptions{.discard = true}};
  Fixture() {
    std::string block(1 << 20, '\0');
    // The fixed seed makes the attachment's bytes the same in every run.
    std::mt19937 random(7);
    for (char& c : block) c = char(random());
    std::ofstream out(file, std::ios::binary);
    for (size_t written = 0; written < kFileBytes; written += block.size()) {
      out.write(block.data(), std::streamsize(std::min(block.size(), kFileBytes - written)));
    }
  }
};

// Both benchmarks share this one fixture, made on the first call, so the file is written and the
// server started only once per process.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void SendSmtpMailStreaming(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.server.Started()) return state.SkipWithError("no aiosmtpd");
  SmtpMail mail{"Faultbox <ops@example.test>", "ops@example.test", "Bench", "the report\r\n", f.file};
  SmtpServer server{LoopbackAddress(70), "", "", kPort};
  long peakRise = 0;
  for (auto _ : state) {
    // Writing 5 to clear_refs resets VmHWM to the current resident size, so VmHWM minus the VmRSS
    // read next is this send's rise; e.g. 80,000 kB before and a 92,000 kB peak give 12,000.
    ResetPeakMemory();
    long before = StatusKb("VmRSS:");
    if (!SendSmtpMail(mail, server)) return state.SkipWithError("mail not sent");
    // The largest rise over the iterations is kept, not the last one.
    peakRise = std::max(peakRise, StatusKb("VmHWM:") - before);
  }
  state.counters["peak_rise_kB"] = double(peakRise);
  state.SetBytesProcessed(int64_t(state.iterations() * kFileBytes));
}

void PythonSmtplib(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.server.Started()) return state.SkipWithError("no aiosmtpd");
  for (auto _ : state) {
    // The clock brackets the whole spawn and wait, so each iteration includes starting the
    // interpreter.
    auto start = std::chrono::steady_clock::now();
    std::optional<int> exit = SpawnAndWait({"/usr/bin/python3", BRENVOLL_MAIL_BENCH_DIR "/smtplib_send.py",
                                            LoopbackAddress(70), std::to_string(kPort), f.file});
    if (exit != 0) return state.SkipWithError("smtplib failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // For children, ru_maxrss is the peak resident size of the largest waited-for child, in kB on
  // Linux, not a sum over the runs.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["child_peak_kB"] = double(children.ru_maxrss);
  state.SetBytesProcessed(int64_t(state.iterations() * kFileBytes));
}
}  // namespace

BENCHMARK(SendSmtpMailStreaming)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PythonSmtplib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
