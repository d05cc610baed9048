// The program's start on Linux, before Qt starts, and its words for what keeps the window from
// showing.
//
// Short of descriptors, address space or stack, Qt and the libraries under it do not fail
// cleanly: fonts that cannot be opened leave a black window that ignores all input, a thread that
// cannot start leaves no window at all, and a stack too small for fontconfig ends in a core dump.
// So the process gets what a window needs before Qt starts, or says what it lacks.
//
// Measured on X11 with the accessibility bridge on, in release and sanitizer builds: at most 11
// descriptors open at once, 108 MiB of address space, 96 KiB of stack (128 KiB sanitized). The
// needs below leave room for what other desktops add: input methods, themes, Wayland buffers.
#include "app/linux_start_up.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/icon/window_icon.h"
#include "app/linux_fonts.h"
#include "app/velmorin.h"

namespace velmorin {
namespace linux_start {
namespace {

using Cause = forms::SystemFailure::Cause;
using Driver = forms::SystemFailure::Driver;

constexpr rlim_t kKiB = 1024;
constexpr rlim_t kMiB = 1024 * kKiB;

enum class Unit { Count, KiB, MiB };

struct Need {
  decltype(RLIMIT_NOFILE) resource;
  rlim_t needed;
  // What a short soft limit is raised to, as far as the hard limit allows: what systems usually
  // give, so that what was measured above is not the edge.
  rlim_t usual;
  const char* what;
  Unit unit;
  char ulimit_option;
};

constexpr Need kNeeds[] = {
    {RLIMIT_NOFILE, 32, 1024, "file descriptors", Unit::Count, 'n'},
    {RLIMIT_AS, 256 * kMiB, RLIM_INFINITY, "address space", Unit::MiB, 'v'},
    {RLIMIT_STACK, 256 * kKiB, 8 * kMiB, "stack", Unit::KiB, 's'},
};

std::string Amount(rlim_t value, Unit unit) {
  switch (unit) {
    case Unit::Count:
      return std::to_string(value);
    case Unit::KiB:
      return std::to_string(value / kKiB) + " KiB";
    case Unit::MiB:
      return std::to_string(value / kMiB) + " MiB";
  }
  return {};
}

// Threads take their default stack size from the stack limit the process started with; one that
// was raised must reach them too.
void GiveThreadsStack(rlim_t size) {
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) return;
  pthread_attr_setstacksize(&attributes, static_cast<size_t>(size));
  pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
}

// Qt's platform plugins shipped apart are its Wayland ones (Debian's qt6-wayland); the others
// come with Qt's GUI library.
std::string NotInstalled(const forms::SystemFailure& failure) {
  const std::string named =
      "Qt's platform plugin \"" + OneLine(failure.detail, 40) + "\" is not installed";
  switch (failure.driver) {
    case Driver::ToolkitAddOn:
      return "cannot show the window on Wayland: " + named + " (package qt6-wayland)";
    case Driver::Toolkit:
      return "cannot show the window: " + named + " (package libqt6gui6)";
    case Driver::Unknown:
      break;
  }
  return "cannot show the window: " + named;
}

void SayLine(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  std::fflush(stderr);
}

// The one way the program ends when the window cannot show, before the toolkit or from inside it:
// there, nothing of the program's own is left to tear down.
[[noreturn]] void EndWith(const std::string& line) {
  SayLine(line);
  std::_Exit(1);
}

void SayIgnored(const forms::IgnoredSetting& setting) { SayLine(IgnoredLine(setting)); }
void EndWithFailure(const forms::SystemFailure& failure) { EndWith(FailureLine(failure)); }

}  // namespace

std::string OneLine(std::string_view text, std::size_t longest) {
  std::string line;
  std::size_t end = text.size();
  if (end > longest) {
    end = longest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  for (const char c : text.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  if (end < text.size()) line += "...";
  return line;
}

std::optional<std::string> SecureProcessLimits() {
  for (const Need& need : kNeeds) {
    rlimit limit{};
    if (getrlimit(need.resource, &limit) != 0 || limit.rlim_cur >= need.needed) continue;
    if (limit.rlim_max < need.needed) {
      return "not enough " + std::string(need.what) + ": the window needs " +
             Amount(need.needed, need.unit) + ", the hard limit allows " +
             Amount(limit.rlim_max, need.unit) + " (ulimit -H" + need.ulimit_option + ")";
    }
    limit.rlim_cur = std::min(need.usual, limit.rlim_max);
    if (setrlimit(need.resource, &limit) != 0) {
      return "not enough " + std::string(need.what) + ": the window needs " +
             Amount(need.needed, need.unit) + " and the soft limit cannot be raised (ulimit -S" +
             need.ulimit_option + ")";
    }
    if (need.resource == RLIMIT_STACK) GiveThreadsStack(limit.rlim_cur);
  }
  return std::nullopt;
}

std::string IgnoredLine(const forms::IgnoredSetting& setting) {
  return "ignoring " + setting.name + "=" + OneLine(setting.value, 40) +
         ": not a positive finite number";
}

std::string FailureLine(const forms::SystemFailure& failure) {
  const std::string display = "\"" + OneLine(failure.display) + "\"";
  const std::string server = "the X server of display " + display;
  switch (failure.cause) {
    case Cause::NoDisplay:
      return "cannot open a display to show the window on";
    case Cause::InvalidDisplayName:
      return "cannot show the window: DISPLAY=" + display + " names no X display";
    case Cause::NoSuchScreen:
      return "cannot show the window: the X display " + display + " has no such screen";
    case Cause::DisplayUnreachable:
      return "cannot show the window: " + server + " cannot be reached";
    case Cause::DisplayRefused:
      return "cannot show the window: " + server +
             " refused the connection: " + OneLine(failure.detail);
    case Cause::DisplayUnsupported:
      return "cannot show the window: " + server + " lacks an X extension that Qt needs";
    case Cause::OutOfMemory:
      return "cannot show the window: not enough memory to connect to the X display " + display;
    case Cause::DisplayUnusable:
      return "cannot show the window: Qt could not start on the X display " + display;
    case Cause::DriverMissing:
      return NotInstalled(failure);
    case Cause::DriverFailed:
      if (failure.detail.empty()) {
        return "cannot show the window: no Qt platform plugin could start";
      }
      return "cannot show the window: Qt's platform plugin \"" + OneLine(failure.detail, 40) +
             "\" could not start";
    case Cause::ConnectionLost:
      return "lost the connection to " + server;
  }
  return "cannot show the window";
}

}  // namespace linux_start

forms::Backend& StartUp(const uptime::Readings& readings) {
  if (const std::optional<std::string> missing = linux_start::SecureProcessLimits()) {
    linux_start::EndWith(*missing);
  }
  // Qt loads fontconfig's configuration at its first font, whichever is current by then: chosen
  // once Qt has told the faces of its own texts, made while it starts.
  linux_start::FontConfigChoice fonts(ShownTexts(readings));
  forms::Backend& backend =
      forms::NativeBackend({&linux_start::SayIgnored, &linux_start::EndWithFailure});
  fonts.MakeCurrent(backend.SystemTextFamilies());
  backend.SetApplicationIcon(WindowIcon());
  return backend;
}

}  // namespace velmorin
