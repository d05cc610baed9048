#include "app/velmorin.h"

#include "app/fonts.h"
#include "forms/application.h"
#include "ui/main_form.h"

namespace velmorin {

int Velmorin(forms::Platform& platform, uptime::Readings& readings) {
  return forms::RunProgram(platform, [&platform, &readings] {
    SubstituteMissingFonts(platform);
    forms::TApplication Application(platform);
    Application.SetTitle("Velmorin");
    Application.SetOnSettingChange(
        [&readings](forms::TObject* /*Sender*/) { readings.ReReadUserFormats(); });
    Application.CreateForm(ui::UptimeForm, readings);
    Application.Run();
  });
}

}  // namespace velmorin
