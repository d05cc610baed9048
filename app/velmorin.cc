#include "app/velmorin.h"

#include "forms/application.h"
#include "ui/main_form.h"

namespace velmorin {

int Velmorin(forms::Backend& backend, uptime::Readings& readings) {
  return forms::RunProgram(backend, [&backend, &readings] {
    SubstituteMissingFonts(backend);
    forms::TApplication Application(backend);
    Application.SetTitle(kTitle);
    Application.SetOnSettingChange(
        [&readings](forms::TObject* /*Sender*/) { readings.ReReadUserFormats(); });
    Application.CreateForm(ui::UptimeForm, readings);
    Application.Run();
  });
}

}  // namespace velmorin
