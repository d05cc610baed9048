// What the Linux start-up checks the window's faces against, before the toolkit starts.
#include <string>
#include <variant>

#include "app/velmorin.h"
#include "ui/main_form.h"
#include "ui/main_form_description.h"

namespace velmorin {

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
