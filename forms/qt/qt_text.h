#pragma once

#include <QFont>
#include <QString>

#include <string>

#include "forms/backend.h"

// The layer's texts and fonts as Qt takes them.
namespace velmorin::forms::qt {

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

inline QFont ToQFont(const TFont& font) {
  QFont qfont(ToQString(font.name));
  qfont.setPixelSize(font.size > 0 ? font.size : 1);
  qfont.setBold(font.style == FontStyle::Bold);
  return qfont;
}

}  // namespace velmorin::forms::qt
