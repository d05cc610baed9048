#include "forms/win32/win32_application.h"

#include <map>

#include "winapi/utf16.h"

namespace velmorin::forms::win32 {

constexpr wchar_t kApplicationClass[] = L"FormApplication";
constexpr int kIconResource = 1;  // the resource script's ICON

// Each size is an icon of its own, drawn from the resource at that size: a shared load would hand
// back the first size loaded whatever size is asked. The classes keep them for the process's life.
HICON ApplicationIcon(int size) {
  static std::map<int, HICON> loaded;
  const auto [icon, first] = loaded.try_emplace(size, nullptr);
  if (first) {
    icon->second = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  }
  return icon->second;
}

void RegisterTopLevelClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = procedure;
  description.hInstance = Instance();
  description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  description.lpszClassName = name;
  description.hIcon = ApplicationIcon(GetSystemMetrics(SM_CXICON));
  description.hIconSm = ApplicationIcon(GetSystemMetrics(SM_CXSMICON));
  RegisterClassExW(&description);
}

ApplicationWindow::ApplicationWindow(const std::string& title) {
  RegisterTopLevelClass(kApplicationClass, &ApplicationWindow::Procedure);
  // Zero-size, so that only its task-bar entry is ever seen; in the middle of the screen, so that
  // the system's minimise and restore animations start and end near the window.
  handle_ = CreateWindowExW(0, kApplicationClass, winapi::ToUtf16(title).c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                            0, nullptr, nullptr, Instance(), this);
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
}

ApplicationWindow::~ApplicationWindow() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

void ApplicationWindow::SetTitle(const std::string& title) {
  SetWindowTextW(handle_, winapi::ToUtf16(title).c_str());
}

void ApplicationWindow::ShowEntry() {
  if (!IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOWNA);
}

void ApplicationWindow::LaunchMinimized() { ShowWindow(handle_, SW_SHOWMINNOACTIVE); }

// The forms go with the application; hiding them here does not wait for the system to do it.
void ApplicationWindow::Minimize() {
  struct Owned {
    HWND owner;
    std::vector<HWND>* forms;
  } owned{handle_, &hidden_forms_};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM l) -> BOOL {
        const auto& o = *reinterpret_cast<Owned*>(l);
        if (GetWindow(window, GW_OWNER) == o.owner && IsWindowVisible(window)) {
          o.forms->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&owned));
  for (const HWND form : hidden_forms_) ShowWindow(form, SW_HIDE);
  ShowWindow(handle_, SW_MINIMIZE);
}

void ApplicationWindow::SettingsChanged() {
  if (events_ != nullptr) events_->SettingsChanged();
}

// Messages arrive while the window is still being made, so the instance travels with it, as with
// the forms.
LRESULT CALLBACK ApplicationWindow::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        handle, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  }
  auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(handle, message, w, l);
  switch (message) {
    case WM_SIZE:
      return self->OnSize(handle, message, w, l);
    case WM_ACTIVATE:
      return self->OnActivate(handle, message, w, l);
    case WM_CLOSE:
      // Closing the task-bar entry ends the program, as closing its window would.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(handle, message, w, l);
  }
}

// Restoring the application shows the forms it hid, and the layer shows the main form where it was
// never shown yet (launched minimised).
LRESULT ApplicationWindow::OnSize(HWND handle, UINT message, WPARAM w, LPARAM l) {
  if (w == SIZE_RESTORED) {
    std::vector<HWND> forms;
    forms.swap(hidden_forms_);
    for (const HWND form : forms) {
      if (IsWindow(form)) ShowWindow(form, SW_SHOW);
    }
    if (events_ != nullptr) events_->Restored();
  }
  return DefWindowProcW(handle, message, w, l);
}

// The task-bar entry activates the application window; the form it owns takes over.
LRESULT ApplicationWindow::OnActivate(HWND handle, UINT message, WPARAM w, LPARAM l) {
  const LRESULT result = DefWindowProcW(handle, message, w, l);
  if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) {
    const HWND form = GetLastActivePopup(handle);
    if (form != handle && IsWindowVisible(form)) SetActiveWindow(form);
  }
  return result;
}

}  // namespace velmorin::forms::win32
