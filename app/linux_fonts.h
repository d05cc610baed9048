#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/fonts.h"

// fontconfig's configuration for the window. The system's is most of fontconfig's time at start:
// every rule and template it has, and every face it knows, which Qt then sorts through; the
// window draws in two faces. Where those faces hold every character it will show, the program
// loads a configuration of its own with only them, drawn by the system's rendering rules and the
// user's own files; otherwise the system's, so that every locale draws every glyph.
namespace velmorin::linux_start {

struct FontConfigRelease {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FontConfig = std::unique_ptr<FcConfig, FontConfigRelease>;

// What a configuration of the program's own is made from.
struct FontPlaces {
  // Where the faces the window is drawn in are, and the other families there, left out.
  std::vector<std::string> face_directories;
  std::vector<std::string> unused_families;
  // fontconfig's caches of those directories; the user's own cache comes after them.
  std::vector<std::string> cache_directories;
  // The directory of the system's rules, one file each.
  std::string rules_directory;
};

// The system's: where Debian's fonts-dejavu-core and fonts-liberation put their faces (the serif,
// monospaced and narrow families there left out), fontconfig's system cache, and the rules
// directory of the system's configuration.
FontPlaces SystemFontPlaces();

// The program's own configuration from `places`: their faces only, with the system's rules for
// drawing (rendering, the user's and the local files, which faces may be used, synthesis) and the
// generic families meaning those faces. Nothing where a text of `shown` holds a character that
// its font's face lacks, or its font has no face among them.
FontConfig OwnFontConfig(std::span<const ShownText> shown, const FontPlaces& places);

// The system's configuration, as fontconfig loads it at Qt's first font, less the list of the
// rules templates it reads besides (for fc-conflist, and no rule of it): nothing where fontconfig
// would fall back to a configuration of its own.
FontConfig SystemsFontConfig();

// Whether `own` gives each of `families` the face `system` gives it: the faces of the texts the
// toolkit draws for the program, such as its error boxes' (a desktop theme's font, or a generic
// family that the system's rules may give another face).
bool GivesTheSystemsFaces(FcConfig* own, FcConfig* system, std::span<const std::string> families);

// Which configuration fontconfig has for the program, chosen once the toolkit has started and
// before its first font. Loading either takes milliseconds; the toolkit's start takes more, and
// both are made meanwhile, on a thread of their own.
class FontConfigChoice {
 public:
  // Starts making the program's own configuration, where it draws every text of `shown`, and the
  // system's, as fontconfig would load it at Qt's first font. Neither where the user chose one
  // (FONTCONFIG_FILE, FONTCONFIG_PATH): fontconfig then loads it as always.
  explicit FontConfigChoice(std::vector<ShownText> shown);
  ~FontConfigChoice();
  FontConfigChoice(const FontConfigChoice&) = delete;
  FontConfigChoice& operator=(const FontConfigChoice&) = delete;

  // Makes current the program's own configuration where it gives the families the toolkit draws
  // its own texts in the system's faces, and otherwise the system's. True where the program's own
  // is current. Once.
  bool MakeCurrent(std::span<const std::string> toolkit_families);

 private:
  void Make();

  std::vector<ShownText> shown_;
  bool chosen_by_user_ = false;
  FontConfig own_;
  FontConfig system_;
  std::thread making_;
};

}  // namespace velmorin::linux_start
