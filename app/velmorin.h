#pragma once

#include <vector>

#include "app/fonts.h"
#include "forms/backend.h"
#include "uptime/uptime_texts.h"

namespace velmorin {

// The application's title: its task-bar entry's text and its error boxes' caption.
inline constexpr char kTitle[] = "Velmorin";

// The program, until its window is closed. The lines come from readings, whose regional formats
// are read again when the system announces changed settings. The exit code: 0, or 1 after a
// failed start, its box shown.
int Velmorin(forms::Backend& backend, uptime::Readings& readings);

// Every text the window will show for what `readings` give now, each in the font it is drawn in:
// the title and the caption (in the window's font, as a desktop drawing them in its own would
// have to), both lines in each label's font, and the button's text. Linux only.
std::vector<ShownText> ShownTexts(const uptime::Readings& readings);

}  // namespace velmorin
