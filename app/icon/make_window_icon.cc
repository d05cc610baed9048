// Writes the C++ source of WindowIcon() (window_icon.h) from the rendered PNG pictures, so that
// the program starts with the pixels in hand instead of decoding images.
//
//     velmorin_make_window_icon OUT.cc PNG...
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.cc PNG...\n", argv[0]);
    return 2;
  }
  std::string pictures;
  std::string arrays;
  for (int i = 2; i < argc; ++i) {
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    const std::string name = "kPixels" + std::to_string(i - 2);
    arrays += "constexpr std::uint32_t " + name + "[] = {";
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        char pixel[24];
        std::snprintf(pixel, sizeof pixel, "%s0x%08X,", x % 8 == 0 ? "\n    " : " ", row[x]);
        arrays += pixel;
      }
    }
    arrays += "\n};\n";
    pictures += "    {" + std::to_string(image.width()) + ", " + std::to_string(image.height()) +
                ", " + name + "},\n";
  }
  std::ofstream out(argv[1]);
  out << "// Made by velmorin_make_window_icon from the rendered icons at build time.\n"
         "#include \"app/icon/window_icon.h\"\n\n#include <cstdint>\n\nnamespace velmorin {\n"
         "namespace {\n\n"
      << arrays << "\nconstexpr forms::Picture kPictures[] = {\n"
      << pictures
      << "};\n\n}  // namespace\n\nstd::span<const forms::Picture> WindowIcon() { return "
         "kPictures; }\n\n}  // namespace velmorin\n";
  return out.good() ? 0 : 1;
}
