#pragma once

#include "forms/form_description.h"
#include "ui/main_form.h"

namespace velmorin::ui {

// The settings and controls of TUptimeForm, laid out at 96 pixels per inch for a window font
// 13 pixels high.
const forms::FormDescription<TUptimeForm>& UptimeFormDescription();

}  // namespace velmorin::ui
