#include "ui/main_form.h"

#include "readings/readings.h"
#include "ui/main_form_description.h"

namespace velmorin::ui {

TUptimeForm* UptimeForm = nullptr;

TUptimeForm::TUptimeForm(forms::TApplication& owner) : TForm(owner) {
  forms::ReadForm(*this, UptimeFormDescription());
}

void TUptimeForm::TimerTimer(TObject* /*Sender*/) {
  UptimeLabel->SetCaption(readings::RunningTimeLine());
}

void TUptimeForm::CloseButtonClick(TObject* /*Sender*/) { Close(); }

void TUptimeForm::FormShow(TObject* /*Sender*/) {
  StartLabel->SetCaption(readings::StartInstantLine());
  TimerTimer(this);
}

}  // namespace velmorin::ui
