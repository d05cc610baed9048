#include "ui/main_form_description.h"

namespace velmorin::ui {

using forms::FontStyle;
using Label = forms::LabelDescription<TUptimeForm>;
using Button = forms::ButtonDescription<TUptimeForm>;
using Timer = forms::TimerDescription<TUptimeForm>;

#define MEMBER(name) VELMORIN_MEMBER(TUptimeForm, name)

const forms::FormDescription<TUptimeForm>& UptimeFormDescription() {
  static const forms::TFont kFormFont{"MS Sans Serif", 11, FontStyle::Regular};
  static const forms::TFont kLineFont{"Arial", 16, FontStyle::Bold};
  static const forms::FormDescription<TUptimeForm> kDescription{
      .name = "UptimeForm",
      .bounds = {.left = 340, .top = 375, .width = 385, .height = 118},
      .caption = "Velmorin....",
      .font = kFormFont,
      .position = forms::TPosition::poDesktopCenter,
      .on_show = MEMBER(FormShow),
      .pixels_per_inch = 96,
      .line_height = 13,
      .controls =
          {
              Label{.field = MEMBER(StartLabel),
                    .bounds = {16, 8, 51, 19},
                    .caption = "Label1",
                    .font = kLineFont},
              Label{.field = MEMBER(UptimeLabel),
                    .bounds = {16, 32, 51, 19},
                    .caption = "Label1",
                    .font = kLineFont},
              Button{.field = MEMBER(CloseButton),
                     .bounds = {264, 56, 75, 25},
                     .caption = "Chiudi",
                     .tab_order = 0,
                     .on_click = MEMBER(CloseButtonClick)},
              Timer{.field = MEMBER(Timer),
                    .interval = 1000,
                    .enabled = true,
                    .on_timer = MEMBER(TimerTimer)},
          },
  };
  return kDescription;
}

}  // namespace velmorin::ui
