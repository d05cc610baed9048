#include "readings/posix/lc_time_mapping.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace velmorin::readings::posix {
namespace {

using uptime::DesignatorPlace;
using uptime::HourClock;
using uptime::HourDigits;

// One strftime conversion: its letter and the last padding flag given ('_', '-', '0' or none).
struct Conversion {
  char letter = 0;
  char pad = 0;
};

bool DropsZero(Conversion c) { return c.pad == '-' || c.pad == '_'; }

// Walks a strftime format, handing literal text to `on_text` and each conversion to
// `on_conversion`. The syntax is glibc's: %[flags][width][E|O]letter.
template <typename OnText, typename OnConversion>
void Scan(std::string_view format, OnText on_text, OnConversion on_conversion) {
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      on_text(format.substr(i));
      return;
    }
    if (percent > i) on_text(format.substr(i, percent - i));
    Conversion conversion;
    std::size_t j = percent + 1;
    for (; j < format.size(); ++j) {
      const char c = format[j];
      if (c == '_' || c == '-' || c == '0') {
        conversion.pad = c;
      } else if (c != '^' && c != '#' && c != '+') {
        break;
      }
    }
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    if (j < format.size() && (format[j] == 'E' || format[j] == 'O')) ++j;
    if (j == format.size()) return;
    conversion.letter = format[j];
    on_conversion(conversion);
    i = j + 1;
  }
}

// Builds the short date format. Literal text is quoted when it holds a character that the writer
// would read as a format letter, a quote or the time separator; "/" stays bare, as the date
// separator is "/". Two fields of the same letter in a row get an empty quote between them, so
// that "%d%e" does not read as "ddd".
class ShortDateBuilder {
 public:
  void Text(std::string_view text) { pending_.append(text); }

  void Field(std::string_view letters) {
    Flush();
    if (!out_.empty() && (out_.back() | 0x20) == letters.front()) out_.append("''");
    out_.append(letters);
  }

  std::string Finish() {
    Flush();
    return std::move(out_);
  }

 private:
  void Flush() {
    if (pending_.find_first_of("dDmMyY'\":") == std::string::npos) {
      out_.append(pending_);
    } else {
      // Single quotes around everything but a single quote, which goes inside double quotes.
      std::size_t i = 0;
      while (i < pending_.size()) {
        const bool apostrophes = pending_[i] == '\'';
        std::size_t end = i;
        while (end < pending_.size() && (pending_[end] == '\'') == apostrophes) ++end;
        const char quote = apostrophes ? '"' : '\'';
        out_.push_back(quote);
        out_.append(pending_, i, end - i);
        out_.push_back(quote);
        i = end;
      }
    }
    pending_.clear();
  }

  std::string out_;
  std::string pending_;
};

void AddDate(std::string_view format, ShortDateBuilder& date) {
  Scan(
      format, [&](std::string_view text) { date.Text(text); },
      [&](Conversion c) {
        switch (c.letter) {
          case 'd':
            date.Field(DropsZero(c) ? "d" : "dd");
            break;
          case 'e':
            date.Field(c.pad == '0' ? "dd" : "d");
            break;
          case 'm':
            date.Field(DropsZero(c) ? "m" : "mm");
            break;
          case 'y':
            date.Field("yy");
            break;
          case 'Y':
            date.Field("yyyy");
            break;
          case 'b':
          case 'h':
            date.Field("mmm");
            break;
          case 'B':
            date.Field("mmmm");
            break;
          case 'a':
            date.Field("ddd");
            break;
          case 'A':
            date.Field("dddd");
            break;
          case 'D':
            AddDate("%m/%d/%y", date);
            break;
          case 'F':
            AddDate("%Y-%m-%d", date);
            break;
          case '%':
            date.Text("%");
            break;
          case 'n':
          case 't':
            date.Text(" ");
            break;
          default:
            break;
        }
      });
}

// A time format flattened: literal text (letter 0) and conversions, %T, %R and %r expanded.
struct TimePiece {
  Conversion conversion;
  std::string text;
};

void AddText(std::vector<TimePiece>& pieces, std::string_view text) {
  if (pieces.empty() || pieces.back().conversion.letter != 0) pieces.emplace_back();
  pieces.back().text.append(text);
}

// T_FMT_AMPM is expanded once: a later %r, also one inside it, is left out, so a T_FMT_AMPM that
// names itself ends and many %r cannot multiply the work.
void AddTime(std::string_view format, std::string_view t_fmt_ampm, bool& ampm_expanded,
             std::vector<TimePiece>& pieces) {
  Scan(
      format, [&](std::string_view text) { AddText(pieces, text); },
      [&](Conversion c) {
        switch (c.letter) {
          case 'T':
            AddTime("%H:%M:%S", t_fmt_ampm, ampm_expanded, pieces);
            break;
          case 'R':
            AddTime("%H:%M", t_fmt_ampm, ampm_expanded, pieces);
            break;
          case 'r':
            if (!ampm_expanded) {
              ampm_expanded = true;
              AddTime(t_fmt_ampm.empty() ? "%I:%M:%S %p" : t_fmt_ampm, t_fmt_ampm, ampm_expanded,
                      pieces);
            }
            break;
          case '%':
            AddText(pieces, "%");
            break;
          case 'n':
          case 't':
            AddText(pieces, " ");
            break;
          default:
            // Letter 0 marks text; a NUL after "%" is no conversion of interest.
            if (c.letter != 0) pieces.push_back({c, {}});
            break;
        }
      });
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void MapTime(const LcTime& items, uptime::RegionalFormats& formats) {
  std::vector<TimePiece> pieces;
  bool ampm_expanded = false;
  AddTime(items.t_fmt, items.t_fmt_ampm, ampm_expanded, pieces);
  // The conversion letter at `i`; 0 for text, -1 past the end.
  const auto letter_at = [&](std::size_t i) {
    return i < pieces.size() ? int{pieces[i].conversion.letter} : -1;
  };
  const auto find = [&](auto matches) {
    std::size_t i = 0;
    while (i < pieces.size() && !matches(letter_at(i))) ++i;
    return i;
  };

  const std::size_t designator = find([](int c) { return c == 'p' || c == 'P'; });
  const bool lower_case = letter_at(designator) == 'P';
  formats.am_designator = lower_case ? AsciiLower(items.am_str) : items.am_str;
  formats.pm_designator = lower_case ? AsciiLower(items.pm_str) : items.pm_str;

  const std::size_t hour = find([](int c) { return c == 'H' || c == 'I' || c == 'k' || c == 'l'; });
  if (hour == pieces.size()) return;
  const Conversion c = pieces[hour].conversion;
  const bool twelve = c.letter == 'I' || c.letter == 'l';
  formats.clock = twelve ? HourClock::TwelveHour : HourClock::TwentyFourHour;
  const bool zero = c.pad == '0' || (!DropsZero(c) && (c.letter == 'H' || c.letter == 'I'));
  formats.hour_digits = zero ? HourDigits::LeadingZero : HourDigits::NoLeadingZero;
  formats.designator_place =
      designator < hour ? DesignatorPlace::BeforeTime : DesignatorPlace::AfterTime;

  if (letter_at(hour + 1) == 0 && letter_at(hour + 2) == 'M') {
    const std::string& separator = pieces[hour + 1].text;
    const bool has_seconds = find([](int letter) { return letter == 'S'; }) < pieces.size();
    const bool seconds_follow = letter_at(hour + 3) == 0 && letter_at(hour + 4) == 'S';
    if (seconds_follow ? pieces[hour + 3].text == separator : !has_seconds) {
      formats.time_separator = separator;
    }
  }
}

}  // namespace

uptime::RegionalFormats MapLcTime(const LcTime& items) {
  uptime::RegionalFormats formats;
  ShortDateBuilder date;
  AddDate(items.d_fmt, date);
  formats.short_date = date.Finish();
  formats.date_separator = "/";
  MapTime(items, formats);
  formats.short_day_names = items.abday;
  formats.long_day_names = items.day;
  formats.short_month_names = items.abmon;
  formats.long_month_names = items.mon;
  return formats;
}

}  // namespace velmorin::readings::posix
