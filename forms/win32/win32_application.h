#pragma once

#include "forms/win32/win32_api.h"

#include <vector>

#include "forms/backend.h"

// The task-bar entry carries the application's title, not the window's caption, so it belongs to
// an application window of its own: an empty, zero-size top-level window that owns the forms.
// Minimising a form minimises the application window instead, hiding the forms until it is
// restored; launching minimised shows only that window until the user restores it.
namespace velmorin::forms::win32 {

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The executable's icon at size x size pixels: its icon resource 1, the one the shell shows.
HICON ApplicationIcon(int size);

// Registers a class of top-level windows of the application: its icon, the arrow cursor, the
// button face behind everything.
void RegisterTopLevelClass(const wchar_t* name, WNDPROC procedure);

class ApplicationWindow {
 public:
  // title: the task-bar entry's text until SetTitle.
  explicit ApplicationWindow(const std::string& title);
  ApplicationWindow(const ApplicationWindow&) = delete;
  ApplicationWindow& operator=(const ApplicationWindow&) = delete;
  ~ApplicationWindow();

  HWND Handle() const { return handle_; }
  void SetTitle(const std::string& title);
  // The task-bar entry appears with the first form shown.
  void ShowEntry();
  // Leaves only the task-bar entry, minimised, without activating it (a minimised launch).
  void LaunchMinimized();
  // Hides the forms it owns and minimises the entry; restoring the entry shows them again.
  void Minimize();

  // Where the application's events go while the loop runs; nothing otherwise.
  void SetEvents(ApplicationEvents* events) { events_ = events; }
  // The system announced changed settings or restarted its task bar.
  void SettingsChanged();
  // The message the task bar broadcasts when it starts again.
  UINT TaskbarCreated() const { return taskbar_created_; }

 private:
  static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l);
  LRESULT OnSize(HWND handle, UINT message, WPARAM w, LPARAM l);
  LRESULT OnActivate(HWND handle, UINT message, WPARAM w, LPARAM l);

  HWND handle_ = nullptr;
  std::vector<HWND> hidden_forms_;
  UINT taskbar_created_ = 0;
  ApplicationEvents* events_ = nullptr;
};

}  // namespace velmorin::forms::win32
