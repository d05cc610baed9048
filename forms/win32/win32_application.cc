#include "forms/win32/win32_application.h"

#include <algorithm>
#include <map>

#include "forms/win32/win32_iconic_bitmap.h"
#include "winapi/desktop_composition.h"
#include "winapi/utf16.h"

namespace velmorin::forms::win32 {

constexpr wchar_t kApplicationClass[] = L"FormApplication";
constexpr int kIconResource = 1;  // the resource script's ICON
// Work the application window posts itself, to be done once what it is doing now is over.
constexpr UINT kOfferPictures = WM_APP;
constexpr UINT kActivateForm = WM_APP + 1;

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
  // Zero-size, so that only its task-bar entry is ever seen; in the middle of the screen until the
  // main form is placed, so that the system's minimise and restore animations start and end near
  // the window.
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

// The pictures are offered once a form has been on screen (a minimised launch has none to show),
// and only once the start is over: nothing of them runs before the window is up.
void ApplicationWindow::ShowEntry() {
  if (!IsWindowVisible(handle_)) {
    FollowMainForm();
    ShowWindow(handle_, SW_SHOWNA);
  }
  if (!pictures_offered_) {
    pictures_offered_ = true;
    PostMessageW(handle_, kOfferPictures, 0, 0);
  }
}

void ApplicationWindow::StartMinimized() { ShowWindow(handle_, SW_SHOWMINNOACTIVE); }

// The forms go with the application; hiding them here does not wait for the system to do it.
void ApplicationWindow::Minimize() {
  for (const HWND form : forms_) {
    if (IsWindowVisible(form)) {
      hidden_forms_.push_back(form);
      ShowWindow(form, SW_HIDE);
    }
  }
  ShowWindow(handle_, SW_MINIMIZE);
}

void ApplicationWindow::RemoveForm(HWND form) {
  std::erase(forms_, form);
  std::erase(hidden_forms_, form);
}

// A hidden entry needs no place yet: it takes the form's when it is first shown (ShowEntry), and
// the moves of a form being laid out cost nothing more.
void ApplicationWindow::FormMoved(HWND form) {
  if (form == MainForm() && IsWindowVisible(handle_)) FollowMainForm();
}

void ApplicationWindow::FollowMainForm() {
  const HWND form = MainForm();
  if (form == nullptr || IsIconic(form) || IsIconic(handle_)) return;
  RECT outer{};
  GetWindowRect(form, &outer);
  SetWindowPos(handle_, nullptr, outer.left, outer.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// DWM asks again only while it shows a picture; one it was never handed needs no word.
void ApplicationWindow::PictureChanged() {
  if (!picture_handed_) return;
  picture_handed_ = false;
  winapi::InvalidateIconicPictures(handle_);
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
    case WM_DWMSENDICONICTHUMBNAIL:
      return self->OnSendIconicThumbnail(l);
    case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
      return self->OnSendIconicLivePreview();
    case WM_DWMCOMPOSITIONCHANGED:
      // Windows 7 turns the composition off and on with the theme; the pictures go with it.
      if (self->pictures_offered_) PostMessageW(handle, kOfferPictures, 0, 0);
      return DefWindowProcW(handle, message, w, l);
    case kOfferPictures:
      if (winapi::CompositionEnabled()) winapi::UseIconicPictures(handle);
      return 0;
    case kActivateForm:
      self->ActivateForm();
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
    // A form minimised by some other way than its box is still minimised: it comes back restored.
    for (const HWND form : forms) {
      if (IsWindow(form)) ShowWindow(form, IsIconic(form) ? SW_RESTORE : SW_SHOW);
    }
    if (events_ != nullptr) events_->Restored();
    // Windows activates the restored entry while it is still minimised, or after this: the form
    // takes over once the restoring is done.
    PostMessageW(handle, kActivateForm, 0, 0);
  }
  return DefWindowProcW(handle, message, w, l);
}

// The task-bar entry activates the application window; the form it owns takes over.
LRESULT ApplicationWindow::OnActivate(HWND handle, UINT message, WPARAM w, LPARAM l) {
  const LRESULT result = DefWindowProcW(handle, message, w, l);
  if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) ActivateForm();
  return result;
}

// Only while the entry itself is active: a restore that did not bring the program forward leaves
// the activation where it is.
void ApplicationWindow::ActivateForm() const {
  if (GetActiveWindow() != handle_) return;
  HWND form = GetLastActivePopup(handle_);
  if (form == handle_ || !IsWindowVisible(form)) form = MainForm();
  if (form != nullptr && IsWindowVisible(form)) SetActiveWindow(form);
}

// The thumbnail: the main form's inner area as it is now, as large as Windows allows (the size it
// gives: width in the high word, height in the low one).
LRESULT ApplicationWindow::OnSendIconicThumbnail(LPARAM l) {
  const HWND form = MainForm();
  if (form == nullptr) return 0;
  const IconicBitmap picture = ClientPicture(form, {HIWORD(l), LOWORD(l)});
  if (picture.Empty()) return 0;
  winapi::SetIconicThumbnail(handle_, picture.Bitmap());
  picture_handed_ = true;
  return 0;
}

// The live preview: the whole main form where it is, frame included. The entry is at the form's
// corner; minimised, it lies where Windows parks it, and was left at the corner before.
LRESULT ApplicationWindow::OnSendIconicLivePreview() {
  const HWND form = MainForm();
  if (form == nullptr) return 0;
  const IconicBitmap picture = WindowPicture(form);
  if (picture.Empty()) return 0;
  POINT offset{0, 0};
  if (!IsIconic(handle_)) {
    RECT outer{};
    RECT entry{};
    GetWindowRect(form, &outer);
    GetWindowRect(handle_, &entry);
    offset = {outer.left - entry.left, outer.top - entry.top};
  }
  winapi::SetIconicLivePreview(handle_, picture.Bitmap(), offset);
  picture_handed_ = true;
  return 0;
}

}  // namespace velmorin::forms::win32
