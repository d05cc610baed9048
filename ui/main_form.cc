#include "ui/main_form.h"

#include "ui/main_form_description.h"

namespace velmorin::ui {

TUptimeForm* UptimeForm = nullptr;

TUptimeForm::TUptimeForm(forms::TApplication& owner, const uptime::Readings& readings)
    : TForm(owner), readings_(readings) {
  forms::ReadForm(*this, UptimeFormDescription());
}

void TUptimeForm::TimerTimer(TObject* /*Sender*/) {
  UptimeLabel->SetCaption(uptime::RunningTimeLine(readings_));
}

void TUptimeForm::CloseButtonClick(TObject* /*Sender*/) { Close(); }

void TUptimeForm::FormShow(TObject* /*Sender*/) {
  StartLabel->SetCaption(uptime::StartInstantLine(readings_));
  TimerTimer(this);
}

}  // namespace velmorin::ui
