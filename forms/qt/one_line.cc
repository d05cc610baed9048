#include "forms/qt/one_line.h"

#include <cerrno>
#include <cstdio>

namespace velmorin::forms::qt {

std::string OneLine(std::string_view text, std::size_t longest) {
  std::string line;
  std::size_t end = text.size();
  if (end > longest) {
    end = longest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  for (const char c : text.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  if (end < text.size()) line += "...";
  return line;
}

void SayLine(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
  std::fflush(stderr);
}

}  // namespace velmorin::forms::qt
