#include "readings/win32/file_time.h"

namespace velmorin::readings::win32 {

using std::chrono::milliseconds;

constexpr std::chrono::sys_days kFileTimeEpoch = std::chrono::year{1601} / 1 / 1;
constexpr unsigned long long kStepsPerMillisecond = 10000;

uptime::Instant FromFileTime(FILETIME time) {
  const unsigned long long steps =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return kFileTimeEpoch +
         milliseconds{static_cast<milliseconds::rep>(steps / kStepsPerMillisecond)};
}

std::optional<FILETIME> ToFileTime(uptime::Instant instant) {
  const milliseconds since_epoch = instant - kFileTimeEpoch;
  if (since_epoch.count() < 0) return std::nullopt;
  const unsigned long long steps =
      static_cast<unsigned long long>(since_epoch.count()) * kStepsPerMillisecond;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(steps & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  return time;
}

uptime::LocalInstant FromLocalSystemTime(const SYSTEMTIME& time) {
  using namespace std::chrono;
  const local_days date{year{time.wYear} / month{time.wMonth} / day{time.wDay}};
  return date + hours{time.wHour} + minutes{time.wMinute} + seconds{time.wSecond} +
         milliseconds{time.wMilliseconds};
}

}  // namespace velmorin::readings::win32
