#pragma once

#include <windows.h>

#include <optional>

// Calls that Windows 7 SP1 lacks, looked up in the system's DLLs on first use, each with the
// older call standing in where this Windows has no newer one. The executable's import table names
// none of them, so that one executable starts on Windows 7 SP1 to 11.
namespace velmorin::winapi {

// The address of an export of a system DLL, or null where this Windows lacks the DLL or the
// export. A DLL the process has not loaded yet is loaded from the system folder only. Alone in its
// own source file, so that a test build can put a lookup in its place that finds nothing.
void* SystemProcedure(const wchar_t* dll, const char* name);

// GetDpiForWindow (Windows 10 1607): the density of the window's monitor; nothing where the call
// is missing, and the caller keeps track of the density itself (WM_DPICHANGED).
std::optional<UINT> DpiForWindow(HWND window);
// GetDpiForMonitor (shcore, Windows 8.1): the monitor's effective density; nothing where missing.
std::optional<UINT> DpiForMonitor(HMONITOR monitor);
// GetDpiForSystem (Windows 10 1607), else the screen's density as its device context gives it.
UINT DpiForSystem();
// AdjustWindowRectExForDpi (Windows 10 1607), else AdjustWindowRectEx: the frame at the system's
// density, which is also the one older systems draw on every monitor.
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD extended_style, UINT dpi);
// GetSystemMetricsForDpi (Windows 10 1607), else GetSystemMetrics: older systems draw scroll bars
// and frames at the system's density on every monitor.
int SystemMetricsForDpi(int index, UINT dpi);
// GetSystemTimePreciseAsFileTime (Windows 8), else GetSystemTimeAsFileTime, which moves on with
// the system's timer tick only.
FILETIME SystemTimeAsFileTime();

}  // namespace velmorin::winapi
