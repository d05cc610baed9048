#include "readings/readings.h"

namespace velmorin::readings {

std::string StartInstantLine() {
  return uptime::StartInstantLine(SinceStart(), Now(), LocalZone(), UserFormats());
}

std::string RunningTimeLine() { return uptime::RunningTimeLine(SinceStart()); }

}  // namespace velmorin::readings
