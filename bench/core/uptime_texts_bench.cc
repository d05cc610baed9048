// Composing each line from readings, beside the same text written by the C library's own
// formatting (snprintf, strftime). Prints ours/baseline for each line at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "uptime/regional_formats.h"
#include "uptime/uptime_texts.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using velmorin::uptime::Instant;
using velmorin::uptime::LocalInstant;

class FixedOffsetZone final : public velmorin::uptime::ZoneRules {
 public:
  LocalInstant ToLocal(Instant instant) const override {
    return LocalInstant{instant.time_since_epoch() + 1h};
  }
};

const milliseconds kSinceStart = 93784005ms;
const Instant kNow{sys_days{2024y / 12 / 17} + 9h + 30min + 15s + 250ms};

velmorin::uptime::RegionalFormats ItalianFormats() {
  velmorin::uptime::RegionalFormats formats;
  formats.short_date = "dd/MM/yyyy";
  return velmorin::uptime::WithDefaults(formats);
}

void RunningTimeLine(benchmark::State& state) {
  milliseconds since_start = kSinceStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(since_start);
    std::string line = velmorin::uptime::RunningTimeLine(since_start);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(RunningTimeLine);

void RunningTimeLineSnprintf(benchmark::State& state) {
  milliseconds since_start = kSinceStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(since_start);
    const auto total = static_cast<unsigned long long>(since_start.count() / 1000);
    char buffer[96];
    const int length =
        std::snprintf(buffer, sizeof buffer, " Per : %llu giorni %llu ore %llu minuti %llu secondi",
                      total / 86400, total % 86400 / 3600, total % 3600 / 60, total % 60);
    std::string line(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(RunningTimeLineSnprintf);

void StartInstantLine(benchmark::State& state) {
  const FixedOffsetZone zone;
  const auto formats = ItalianFormats();
  milliseconds since_start = kSinceStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(since_start);
    std::string line = velmorin::uptime::StartInstantLine(since_start, kNow, zone, formats);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(StartInstantLine);

void StartInstantLineStrftime(benchmark::State& state) {
  milliseconds since_start = kSinceStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(since_start);
    const auto local = (kNow - since_start + 1h).time_since_epoch();
    const std::time_t seconds =
        static_cast<std::time_t>(floor<std::chrono::seconds>(local).count());
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char buffer[96];
    const std::size_t length =
        std::strftime(buffer, sizeof buffer, " Acceso il :  %d/%m/%Y  alle...:  %H:%M:%S", &fields);
    std::string line(buffer, length);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(StartInstantLineStrftime);

// Keeps each benchmark's time per iteration so the ratios can be printed after the table.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
  }
  void PrintRatio(const std::string& ours, const std::string& baseline) const {
    const auto a = times_.find(ours);
    const auto b = times_.find(baseline);
    if (a == times_.end() || b == times_.end()) return;
    std::printf("%-18s ours/baseline = %.2f (goal: at most 1.00)\n", ours.c_str(),
                a->second / b->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("RunningTimeLine", "RunningTimeLineSnprintf");
  reporter.PrintRatio("StartInstantLine", "StartInstantLineStrftime");
  benchmark::Shutdown();
  return 0;
}
