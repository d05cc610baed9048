#include "forms/application.h"

#include <cstdio>
#include <utility>

#include "forms/exceptions.h"

namespace velmorin::forms {

TApplication::TApplication(forms::Backend& backend)
    : backend_(backend), title_(backend.ModuleName()) {}

// The forms, their controls and their timers go with the application.
TApplication::~TApplication() {
  DestroyComponents();
  for (const auto& reset : references_) reset();
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  backend_.SetApplicationTitle(title_);
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  // Launched minimised, the main form waits for the user to restore the application (Restored).
  const WindowState state = backend_.LaunchState();
  if (state != WindowState::Minimized || !backend_.StartMinimized()) {
    main_form_->ShowState(state == WindowState::Minimized ? WindowState::Normal : state);
  }
  if (!terminated_) backend_.RunLoop(*this);
}

void TApplication::Terminate() {
  terminated_ = true;
  backend_.Quit();
}

void TApplication::HandleException(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(Exception("Unknown failure"));
  }
}

void TApplication::ShowException(const std::exception& failure) {
  try {
    backend_.ErrorBox(title_, WithFullStop(failure.what()));
  } catch (...) {
    // Nothing is left to report a failing box with; the loop goes on.
  }
}

void TApplication::SettingsChanged() {
  Dispatch([this] {
    if (on_setting_change_) on_setting_change_(this);
  });
}

void TApplication::Restored() {
  Dispatch([this] {
    if (main_form_ != nullptr && !main_form_->Visible()) {
      main_form_->ShowState(WindowState::Normal);
    }
  });
}

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string StartupFailureText(const System& system, const std::exception& failure) {
  const auto* ours = dynamic_cast<const Exception*>(&failure);
  std::string text = "Exception ";
  text += ours != nullptr ? ours->ClassName() : "Exception";
  text += " in module " + system.ModuleName();
  const auto address = ours != nullptr && ours->Address() != nullptr
                           ? system.CodeAddress(ours->Address())
                           : std::nullopt;
  if (address) {
    char hex[32];
    std::snprintf(hex, sizeof hex, " at %08llX", static_cast<unsigned long long>(*address));
    text += hex;
  }
  text += ".\n";
  std::string message = failure.what();
  if (message.empty() || message.back() != '.') message += '.';
  return text + message;
}

int RunProgram(System& system, const std::function<void()>& program) {
  try {
    program();
    return 0;
  } catch (const std::exception& failure) {
    system.FatalErrorBox("Application Error", StartupFailureText(system, failure));
  } catch (...) {
    system.FatalErrorBox("Application Error",
                         StartupFailureText(system, Exception("Unknown failure")));
  }
  return 1;
}

}  // namespace velmorin::forms
