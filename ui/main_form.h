#pragma once

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "uptime/uptime_texts.h"

// MainForm: the program's one window. It shows when the computer was started and how long it has
// been running, the second line refreshed every second, and closes on "Chiudi".
namespace velmorin::ui {

using forms::TButton;
using forms::TLabel;
using forms::TObject;
using forms::TTimer;

class TUptimeForm : public forms::TForm {
 public:
  // Builds the window hidden from its form description (main_form_description.cc) and arms the
  // timer; throws EReadError when the description cannot be read. The two lines are made from
  // readings, which must outlive the window.
  TUptimeForm(forms::TApplication& owner, const uptime::Readings& readings);

  VELMORIN_FIELD(TButton, CloseButton);
  VELMORIN_FIELD(TLabel, StartLabel);
  VELMORIN_FIELD(TTimer, Timer);
  VELMORIN_FIELD(TLabel, UptimeLabel);

  void TimerTimer(TObject* Sender);
  void CloseButtonClick(TObject* Sender);
  void FormShow(TObject* Sender);

 private:
  const uptime::Readings& readings_;
};

extern TUptimeForm* UptimeForm;

}  // namespace velmorin::ui
