// Start-up and peak memory of the program beside the bare baseline window, measured side by side
// in one run: each round starts both, in turns, and times from CreateProcess to the moment both
// lines are on screen. Prints the medians and the ratios, and where the start-up time goes: the
// moments the system reports each window of the program created (WinEvents, seen from outside,
// so that both programs are measured alike).
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::wstring WindowsPath(const char* path) {
  std::wstring wide;
  for (const char* c = path; *c != '\0'; ++c) wide += static_cast<wchar_t>(*c == '/' ? '\\' : *c);
  return path[0] == '/' ? L"Z:" + wide : wide;
}

std::wstring Text(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK Find(HWND window, LPARAM l) {
  auto& search = *reinterpret_cast<Search*>(l);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process || !IsWindowVisible(window) || Text(window) != L"Velmorin....") {
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

// Both lines hold their computed text: the first two children, in stacking order.
bool LinesShown(HWND window) {
  HWND start = GetWindow(window, GW_CHILD);
  HWND uptime = start != nullptr ? GetWindow(start, GW_HWNDNEXT) : nullptr;
  return uptime != nullptr && Text(start).rfind(L" Acceso il :  ", 0) == 0 &&
         Text(uptime).rfind(L" Per : ", 0) == 0;
}

// The phases of a start, each ending at a moment seen from outside.
enum Phase { kFirstWindow, kMainWindow, kLastControl, kLinesShown, kPhases };
constexpr std::array<const char*, kPhases> kPhaseNames = {
    "to its first window (loader, C runtime, start-up code)",
    "then to the main window (the windows made before it)",
    "then to its last control (controls, fonts)",
    "then to both lines on screen (layout, texts, showing)",
};

struct Run {
  double startup_ms = 0;
  double peak_mib = 0;
  std::array<double, kPhases> phases{};
};

// Windows the program under measurement creates, with the moment of each (the system's tick
// count when it created the window).
struct Creations {
  DWORD start_tick = 0;
  std::vector<std::pair<HWND, DWORD>> windows;
};
Creations* creations = nullptr;

void CALLBACK Created(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD when) {
  if (creations != nullptr && object == OBJID_WINDOW && window != nullptr) {
    creations->windows.emplace_back(window, when);
  }
}

// Phases from the creations: the first window, the main one, the last of its controls.
void Split(const Creations& made, HWND main, Run& run) {
  double first = -1;
  double main_made = -1;
  double last_control = -1;
  for (const auto& [window, when] : made.windows) {
    const auto at = static_cast<double>(when - made.start_tick);
    if (first < 0) first = at;
    if (window == main) main_made = at;
    if (GetParent(window) == main) last_control = at;
  }
  if (first < 0 || main_made < 0 || last_control < 0) return;
  run.phases = {first, main_made - first, last_control - main_made, run.startup_ms - last_control};
}

bool Measure(const std::wstring& path, Run& run) {
  std::wstring command = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  Creations made;
  const Clock::time_point begin = Clock::now();
  made.start_tick = GetTickCount();
  // Suspended until the hook is in place, so that no window goes unseen.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  creations = &made;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, &Created,
                                       process.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
  ResumeThread(process.hThread);
  Search search{process.dwProcessId, nullptr};
  bool shown = false;
  while (Clock::now() - begin < std::chrono::seconds(20)) {
    search.found = nullptr;
    EnumWindows(&Find, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr && LinesShown(search.found)) {
      shown = true;
      break;
    }
    // Waits a millisecond at most, taking the hook's events as they come.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  run.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  // The hook's last events, then the phases while the windows still exist.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  if (shown) Split(made, search.found, run);
  UnhookWinEvent(hook);
  creations = nullptr;
  // A few ticks of the timer, so that the peak includes the running state.
  Sleep(1500);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters);
  run.peak_mib = static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
  if (search.found != nullptr) PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_win32 PROGRAM BARE_WINDOW [ROUNDS]\n");
    return 2;
  }
  const std::wstring paths[2] = {WindowsPath(argv[1]), WindowsPath(argv[2])};
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

  std::vector<double> startup[2];
  std::vector<double> peak[2];
  std::array<std::vector<double>, kPhases> phases[2];
  Run warm_up;
  Measure(paths[0], warm_up);
  Measure(paths[1], warm_up);
  for (int round = 0; round < rounds; ++round) {
    // Turns alternate, so that neither program always runs first.
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (round + turn) % 2;
      Run run;
      if (!Measure(paths[which], run)) {
        std::fprintf(stderr, "%s: the two lines never showed\n", argv[1 + which]);
        return 1;
      }
      startup[which].push_back(run.startup_ms);
      peak[which].push_back(run.peak_mib);
      for (int phase = 0; phase < kPhases; ++phase) {
        phases[which][static_cast<std::size_t>(phase)].push_back(
            run.phases[static_cast<std::size_t>(phase)]);
      }
    }
  }

  const double startup_ratio = Median(startup[0]) / Median(startup[1]);
  const double memory_difference = Median(peak[0]) - Median(peak[1]);
  std::printf("Windows program under Wine, median of %d rounds\n", rounds);
  std::printf("  start-up to both lines on screen: project.exe %.1f ms, bare window %.1f ms\n",
              Median(startup[0]), Median(startup[1]));
  std::printf("  start-up ratio project/bare: %.3f (goal <= 1.10)\n", startup_ratio);
  std::printf("  peak working set: project.exe %.2f MiB, bare window %.2f MiB\n", Median(peak[0]),
              Median(peak[1]));
  std::printf("  peak memory ratio project/bare: %.3f, difference %.2f MiB (goal <= 1 MiB)\n",
              Median(peak[0]) / Median(peak[1]), memory_difference);
  std::printf("  where the start-up time goes, from CreateProcess (medians, ms):\n");
  std::printf("    %-56s %11s %11s\n", "", "project.exe", "bare window");
  for (std::size_t phase = 0; phase < kPhases; ++phase) {
    std::printf("    %-56s %11.1f %11.1f\n", kPhaseNames[phase], Median(phases[0][phase]),
                Median(phases[1][phase]));
  }
  return 0;
}
