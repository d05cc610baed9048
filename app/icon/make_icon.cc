// Writes the clock icon's files: make_icon <velmorin.ico> <velmorin.png>. The results are
// committed, since a cross-build cannot run a program built for the build machine.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/icon/clock_picture.h"
#include "app/icon/icon_files.h"

namespace {

bool Write(const char* path, const velmorin::icon::Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::cerr << "make_icon: cannot write " << path << '\n';
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_icon <velmorin.ico> <velmorin.png>\n";
    return 2;
  }
  const velmorin::icon::Picture clock = velmorin::icon::DrawClock();
  const bool ico = Write(argv[1], velmorin::icon::EncodeIco(clock));
  const bool png = Write(argv[2], velmorin::icon::EncodePng(clock));
  return ico && png ? 0 : 1;
}
