#include "app/velmorin.h"

#include "forms/application.h"
#include "ui/main_form.h"

namespace velmorin {

int Velmorin(forms::Platform& platform) {
  return forms::RunProgram(platform, [&platform] {
    forms::TApplication Application(platform);
    Application.Initialize();
    Application.Title("Velmorin");
    Application.CreateForm(ui::UptimeForm);
    Application.Run();
  });
}

}  // namespace velmorin
