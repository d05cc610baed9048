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
// screens, the loop and the message boxes.
class QtPlatform final : public Platform {
 public:
  // Where Qt cannot start, or the connection to the display breaks, report is told why and the
  // program ends with exit code 1; without a report, Qt's own messages stand.
  explicit QtPlatform(SystemFailureReport report);
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  std::unique_ptr<WindowPeer> CreateWindow(WindowEvents& events) override;
  std::unique_ptr<TimerPeer> CreateTimer(TimerEvents& events) override;
  int PixelsPerInch() const override;
  int TextHeight(const TFont& font) const override;
  Size TextExtent(const TFont& font, const std::string& text) const override;
  // CLOCK_BOOTTIME, Linux's uptime clock.
  std::uint64_t UptimeMs() const override;
  Size VirtualScreenSize() const override;
  void SubstituteFont(const std::string& family, const std::string& substitute) override;
  Size ScrollBarThickness() const override;
  // Linux has no launch show command.
  LaunchShow LaunchShowCommand() const override { return LaunchShow::Normal; }
  // Linux task bars show each window's own caption; there is no application entry to name.
  void SetApplicationTitle(const std::string& /*title*/) override {}
  void SetApplicationIcon(std::span<const Picture> pictures) override;
  void MinimizeApplication() override;
  void RunLoop(ApplicationEvents& application) override;
  void Quit() override;
  void ErrorBox(const std::string& caption, const std::string& text) override;
  void FatalErrorBox(const std::string& caption, const std::string& text) override;
  std::string ModuleName() const override;
  // Meaningless under address-space randomisation.
  std::optional<std::uintptr_t> CodeAddress(const void* /*address*/) const override {
    return std::nullopt;
  }

 private:
  std::unique_ptr<QApplication> app_;
  SettingsFilter settings_;
  QIcon icon_;
  ApplicationEvents* loop_events_ = nullptr;
  bool quit_ = false;
};

}  // namespace velmorin::forms::qt
