#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "forms/backend.h"
#include "forms/components.h"
#include "forms/form.h"

namespace velmorin::forms {

// The application object: owns the forms, runs the event loop, ends when the main form closes,
// and reports the failures raised while an event is handled.
class TApplication : public TComponent, private ApplicationEvents {
 public:
  explicit TApplication(forms::Backend& backend);
  ~TApplication() override;

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  // Runs when the system announces a change of the user's settings; the application is the
  // sender.
  void SetOnSettingChange(TNotifyEvent handler) { on_setting_change_ = std::move(handler); }

  // Creates a form owned by the application, its constructor taking the application and args;
  // the first form becomes the main form. reference holds the form until the application
  // destroys it, and is null otherwise.
  template <class F, class... Args>
  void CreateForm(F*& reference, Args&&... args) {
    reference = nullptr;
    F& form = Own<F>(*this, std::forward<Args>(args)...);
    if (main_form_ == nullptr) main_form_ = &form;
    reference = &form;
    references_.push_back([&reference] { reference = nullptr; });
  }
  TForm* MainForm() const { return main_form_; }

  // Shows the main form as the launch asks, then runs the loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Reports a failure in the application's error box; EAbort is never shown.
  void HandleException(std::exception_ptr failure);
  void ShowException(const std::exception& failure);

  // Runs part of an event's handling; a failure is reported and the loop goes on.
  template <class F>
  void Dispatch(F&& work) noexcept {
    try {
      work();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }

  forms::Backend& Backend() const { return backend_; }

 private:
  void SettingsChanged() override;
  void Restored() override;

  forms::Backend& backend_;
  std::string title_;
  TNotifyEvent on_setting_change_;
  TForm* main_form_ = nullptr;
  std::vector<std::function<void()>> references_;
  bool terminated_ = false;
};

// Runs the program's start-up and loop. A failure that escapes it is shown in the
// "Application Error" box naming its class and the module; the result is the exit code,
// 0 after a normal end and 1 after such a failure.
int RunProgram(System& system, const std::function<void()>& program);

// The text of that box for a failure.
std::string StartupFailureText(const System& system, const std::exception& failure);

// The text of the application's error box for a failure's message: a full stop is added when its
// last byte sorts after '.'.
std::string WithFullStop(std::string message);

}  // namespace velmorin::forms
