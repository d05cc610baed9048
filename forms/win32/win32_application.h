#pragma once

#include "forms/win32/win32_api.h"

#include <vector>

#include "forms/backend.h"

// The task-bar entry carries the application's title, not the window's caption, so it belongs to
// an application window of its own: an empty, zero-size top-level window that owns the forms.
// Minimising a form minimises the application window instead, hiding the forms until it is
// restored; launching minimised shows only that window until the user restores it.
//
// Being empty, the application window has nothing of its own to show in the task bar's thumbnail,
// Aero Peek or Alt+Tab: it asks the desktop window manager to ask it for pictures instead, and
// answers with its first form's. It stays at that form's top-left corner, so that a live preview
// lands where the form is, whichever way DWM reads the offset, and the task-bar button is on the
// form's monitor where each monitor has a task bar.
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
  void StartMinimized();
  // Hides the forms it owns and minimises the entry; restoring the entry shows them again.
  void Minimize();

  // The forms it owns, in the order they were made: the first one is the application's main form,
  // whose picture the entry shows.
  void AddForm(HWND form) { forms_.push_back(form); }
  void RemoveForm(HWND form);
  // A form moved: the entry follows the main form.
  void FormMoved(HWND form);
  // What a form shows changed: the pictures DWM was handed, if any, are old.
  void PictureChanged();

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
  LRESULT OnSendIconicThumbnail(LPARAM l);
  LRESULT OnSendIconicLivePreview();
  // Hands the activation to the form the user was last in, or to the main form.
  void ActivateForm() const;
  HWND MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }
  // Puts the entry at the main form's top-left corner.
  void FollowMainForm();

  HWND handle_ = nullptr;
  std::vector<HWND> forms_;
  std::vector<HWND> hidden_forms_;
  // Whether DWM was asked to ask for pictures, and whether it holds one handed since the last
  // change.
  bool pictures_offered_ = false;
  bool picture_handed_ = false;
  UINT taskbar_created_ = 0;
  ApplicationEvents* events_ = nullptr;
};

}  // namespace velmorin::forms::win32
