// Short of descriptors, address space or stack, Qt and the libraries under it do not fail
// cleanly: fonts that cannot be opened leave a black window that ignores all input, a thread that
// cannot start leaves no window at all, and a stack too small for fontconfig ends in a core dump.
// So the process gets what a window needs before Qt starts, or says what it lacks.
//
// Measured on X11 with the accessibility bridge on, in release and sanitizer builds: at most 11
// descriptors open at once, 108 MiB of address space, 96 KiB of stack (128 KiB sanitized). The
// needs below leave room for what other desktops add: input methods, themes, Wayland buffers.
#include "forms/qt/process_limits.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

namespace velmorin::forms::qt {
namespace {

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

}  // namespace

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

}  // namespace velmorin::forms::qt
