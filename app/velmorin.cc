#include "app/velmorin.h"

#include <string>
#include <variant>

#include "forms/application.h"
#include "ui/main_form.h"
#include "ui/main_form_description.h"

namespace velmorin {
namespace {

constexpr char kTitle[] = "Velmorin";

}  // namespace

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

std::vector<ShownText> ShownTexts(const uptime::Readings& readings) {
  const auto& form = ui::UptimeFormDescription();
  std::vector<ShownText> shown = {{form.font, kTitle}, {form.font, std::string(form.caption)}};
  const std::string lines[] = {uptime::StartInstantLine(readings),
                               uptime::RunningTimeLine(readings)};
  for (const auto& control : form.controls) {
    if (const auto* label = std::get_if<forms::LabelDescription<ui::TUptimeForm>>(&control)) {
      for (const std::string& line : lines) shown.push_back({label->font, line});
    } else if (const auto* button =
                   std::get_if<forms::ButtonDescription<ui::TUptimeForm>>(&control)) {
      shown.push_back({form.font, std::string(button->caption)});
    }
  }
  return shown;
}

}  // namespace velmorin
