// The baseline: a bare Win32 window with the same controls as the program (two bold labels, the
// "Chiudi" button, a one-second timer), written the shortest way, with no form layer beneath it.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kCaption[] = L"Velmorin....";
HWND start_label = nullptr;
HWND uptime_label = nullptr;

void SetRunningTime() {
  const unsigned long long seconds = GetTickCount64() / 1000;
  wchar_t text[96];
  std::swprintf(text, 96, L" Per : %llu giorni %llu ore %llu minuti %llu secondi", seconds / 86400,
                seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  SetWindowTextW(uptime_label, text);
}

// The start instant in the user's formats, the way a plain Win32 program writes dates and times.
void SetStartInstant() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER steps{{now.dwLowDateTime, now.dwHighDateTime}};
  steps.QuadPart -= GetTickCount64() * 10000;
  const FILETIME started{steps.LowPart, steps.HighPart};
  SYSTEMTIME utc;
  SYSTEMTIME local;
  FileTimeToSystemTime(&started, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  wchar_t date[64];
  wchar_t time[64];
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 64, nullptr);
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local, nullptr, time, 64);
  wchar_t text[160];
  std::swprintf(text, 160, L" Acceso il :  %ls  alle...:  %ls", date, time);
  SetWindowTextW(start_label, text);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_TIMER:
      SetRunningTime();
      return 0;
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"BareWindow";
  RegisterClassExW(&window_class);

  RECT outer{0, 0, 377, 91};
  AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  HWND window = CreateWindowExW(0, L"BareWindow", kCaption, WS_OVERLAPPEDWINDOW,
                                (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2,
                                (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2, width, height,
                                nullptr, nullptr, instance, nullptr);
  HFONT line_font = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                0, 0, L"Arial");
  HFONT button_font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                  0, 0, 0, L"MS Sans Serif");
  start_label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 16, 8, 330,
                                19, window, nullptr, instance, nullptr);
  uptime_label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 16, 32,
                                 330, 19, window, nullptr, instance, nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", L"Chiudi", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 264,
                                56, 75, 25, window, nullptr, instance, nullptr);
  SendMessageW(start_label, WM_SETFONT, reinterpret_cast<WPARAM>(line_font), FALSE);
  SendMessageW(uptime_label, WM_SETFONT, reinterpret_cast<WPARAM>(line_font), FALSE);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(button_font), FALSE);
  SetTimer(window, 1, 1000, nullptr);
  SetStartInstant();
  SetRunningTime();
  ShowWindow(window, show);
  SetFocus(button);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DeleteObject(line_font);
  DeleteObject(button_font);
  return 0;
}
