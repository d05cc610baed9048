#pragma once

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QObject>

#include <cstdint>
#include <memory>

#include "forms/backend.h"

namespace velmorin::forms::qt {

// The application's side of the system: a change of locale is a change of the user's settings.
class SettingsFilter final : public QObject {
 public:
  ApplicationEvents* events = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The process's QApplication and what the layer asks of the system as a whole: text metrics,
// screens, the loop and the message boxes. Linux has no launch show command, no task-bar entry of
// the application's own and no meaningful code addresses: those are left undone.
class QtBackend final : public Backend {
 public:
  explicit QtBackend(const SystemReport& report);
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) override;
  // Not on Wayland, where the compositor places every window.
  bool PlacesWindows() const override;
  std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) override;
  int PixelsPerInch() const override;
  int LineHeight(const TFont& font) const override;
  Size TextExtent(const TFont& font, const std::string& text) const override;
  // CLOCK_BOOTTIME, Linux's uptime clock.
  std::uint64_t UptimeMs() const override;
  Size VirtualScreenSize() const override;
  void SubstituteFont(const std::string& family, const std::string& substitute) override;
  Size ScrollBarThickness() const override;
  std::vector<std::string> SystemTextFamilies() const override;
  void SetApplicationIcon(std::span<const Picture> pictures) override;
  void RunLoop(ApplicationEvents& application) override;
  void Quit() override;
  void ErrorBox(const std::string& caption, const std::string& text) override;
  void FatalErrorBox(const std::string& caption, const std::string& text) override;
  std::string ModuleName() const override;

 private:
  std::unique_ptr<QApplication> app_;
  SettingsFilter settings_;
  QIcon icon_;
  bool quit_ = false;
};

}  // namespace velmorin::forms::qt
