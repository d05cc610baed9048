#include "forms/qt/scale_settings.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstring>

#include "forms/qt/one_line.h"

namespace velmorin::forms::qt {
namespace {

constexpr const char* kSettings[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"};

// As Qt reads a number: in the C locale, white space around it allowed.
bool PositiveFinite(const QByteArray& text) {
  bool ok = false;
  const double value = QString::fromLatin1(text).toDouble(&ok);
  return ok && std::isfinite(value) && value > 0;
}

}  // namespace

bool UsableScaleSetting(const char* name, const QByteArray& value) {
  if (std::strcmp(name, "QT_SCREEN_SCALE_FACTORS") != 0) return PositiveFinite(value);
  // An empty entry, such as the one after a trailing ';', names no screen.
  const QList<QByteArray> screens = value.split(';');
  bool any = false;
  for (const QByteArray& screen : screens) {
    if (screen.trimmed().isEmpty()) continue;
    const qsizetype equals = screen.lastIndexOf('=');
    if (!PositiveFinite(equals < 0 ? screen : screen.mid(equals + 1))) return false;
    any = true;
  }
  return any;
}

std::vector<std::string> DropUnusableScaleSettings() {
  std::vector<std::string> warnings;
  for (const char* name : kSettings) {
    // Unset and empty alike mean Qt's own choice.
    const QByteArray value = qgetenv(name);
    if (value.isEmpty() || UsableScaleSetting(name, value)) continue;
    warnings.push_back("ignoring " + std::string(name) + "=" + OneLine(value.toStdString(), 40) +
                       ": not a positive finite number");
    qunsetenv(name);
  }
  return warnings;
}

}  // namespace velmorin::forms::qt
