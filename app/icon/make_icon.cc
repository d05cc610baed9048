// Writes the Windows executable's icon: make_icon <velmorin.ico>. The result is committed, since
// a cross-build cannot run a program built for the build machine.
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
  if (argc != 2) {
    std::cerr << "usage: make_icon <velmorin.ico>\n";
    return 2;
  }
  return Write(argv[1], velmorin::icon::EncodeIco(velmorin::icon::DrawClock())) ? 0 : 1;
}
