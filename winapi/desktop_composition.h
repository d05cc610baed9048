#pragma once

#include <windows.h>

// The desktop window manager's calls for the pictures that the task bar's thumbnail, Aero Peek and
// Alt+Tab show of a window, looked up in dwmapi.dll on first use: the executable imports nothing
// of it, a program that is never asked for a picture never loads it, and where the DLL or the
// composition is missing each call does nothing.
namespace velmorin::winapi {

// The address of a dwmapi.dll export, or null. Alone in its own source file, so that a test build
// can put stand-ins in its place that record what they are handed.
void* DwmProcedure(const char* name);

// DwmIsCompositionEnabled: whether the desktop window manager composes the screen (always from
// Windows 8 on; on Windows 7 the user can turn it off).
bool CompositionEnabled();
// The window's thumbnail and live preview are pictures the program hands over when DWM asks for
// them (WM_DWMSENDICONICTHUMBNAIL, WM_DWMSENDICONICLIVEPREVIEWBITMAP), never DWM's own view of it:
// DWMWA_FORCE_ICONIC_REPRESENTATION and DWMWA_HAS_ICONIC_BITMAP.
void UseIconicPictures(HWND window);
// DwmSetIconicThumbnail, DwmSetIconicLivePreviewBitmap (offset: where the picture's top-left
// corner lies from the window's), DwmInvalidateIconicBitmaps.
void SetIconicThumbnail(HWND window, HBITMAP picture);
void SetIconicLivePreview(HWND window, HBITMAP picture, POINT offset);
void InvalidateIconicPictures(HWND window);

}  // namespace velmorin::winapi
