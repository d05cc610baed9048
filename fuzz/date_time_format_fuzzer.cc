// Any text a user can type into the regional settings, any date and any time of day: the engine
// must write something and never crash, hang or read out of bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/uptime/fixed_readings.h"
#include "uptime/date_time_format.h"
#include "uptime/regional_formats.h"
#include "uptime/uptime_texts.h"

namespace {

using namespace velmorin::uptime;

using fixtures::FixedOffsetZone;

template <std::size_t N>
void FillNames(FuzzedDataProvider& data, std::array<std::string, N>& names) {
  for (auto& name : names) name = data.ConsumeRandomLengthString(16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  RegionalFormats given;
  given.clock = data.ConsumeBool() ? HourClock::TwelveHour : HourClock::TwentyFourHour;
  given.hour_digits = data.ConsumeBool() ? HourDigits::LeadingZero : HourDigits::NoLeadingZero;
  given.designator_place =
      data.ConsumeBool() ? DesignatorPlace::BeforeTime : DesignatorPlace::AfterTime;
  given.date_separator = data.ConsumeRandomLengthString(8);
  given.time_separator = data.ConsumeRandomLengthString(8);
  given.am_designator = data.ConsumeRandomLengthString(16);
  given.pm_designator = data.ConsumeRandomLengthString(16);
  FillNames(data, given.short_day_names);
  FillNames(data, given.long_month_names);
  // Any year chrono can hold, and month and day numbers that need not make a valid date.
  const std::chrono::year_month_day date{
      std::chrono::year{data.ConsumeIntegralInRange<int>(-32767, 32767)},
      std::chrono::month{data.ConsumeIntegral<std::uint8_t>()},
      std::chrono::day{data.ConsumeIntegral<std::uint8_t>()}};
  const std::chrono::seconds time_of_day{data.ConsumeIntegralInRange<int>(0, 86399)};
  const std::chrono::milliseconds since_start{data.ConsumeIntegral<std::int64_t>()};
  // Instants within a few thousand years of today, as a real clock could give.
  const Instant now{std::chrono::milliseconds{
      data.ConsumeIntegralInRange<std::int64_t>(-60'000'000'000'000, 60'000'000'000'000)}};
  const FixedOffsetZone zone{std::chrono::minutes{data.ConsumeIntegralInRange<int>(-900, 900)}};
  given.short_date = data.ConsumeRemainingBytesAsString();

  const RegionalFormats formats = WithDefaults(given);
  std::string out;
  AppendDate(out, date, given);
  AppendDate(out, date, formats);
  AppendTime(out, std::chrono::hh_mm_ss{time_of_day}, given);
  AppendTime(out, std::chrono::hh_mm_ss{time_of_day}, formats);
  out += RunningTimeLine(since_start);
  if (since_start.count() >= 0 && since_start.count() < 60'000'000'000'000) {
    out += StartInstantLine(since_start, now, zone, formats);
  }
  return 0;
}
