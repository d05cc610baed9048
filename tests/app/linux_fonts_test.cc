#include "app/linux_fonts.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// The program's own fontconfig configuration: used only where its faces hold every text the
// window shows, and then drawing those texts as the system's configuration would.
namespace velmorin::linux_start {
namespace {

namespace fs = std::filesystem;
using forms::FontStyle;
using forms::TFont;

const TFont kLineFont{"Arial", 16, FontStyle::Bold};
const TFont kFormFont{"MS Sans Serif", 11, FontStyle::Regular};

std::vector<ShownText> ItalianWindow() {
  return {{kFormFont, "Velmorin"},
          {kFormFont, "Velmorin...."},
          {kLineFont, " Acceso il :  17/12/2024  alle...:  09:00:00"},
          {kLineFont, " Per : 1 giorni 2 ore 3 minuti 4 secondi"},
          {kFormFont, "Chiudi"}};
}

const FcChar8* Bytes(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}

// Sets an environment variable for as long as it lives; nullptr unsets it.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A directory of the test's own, gone with it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "velmorin-fonts-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The directory the system's configuration takes its rules from, and that configuration with
// its rules taken from `rules` instead: everything else as the system's own file has it.
std::string SystemRules() { return SystemFontPlaces().rules_directory; }

FontConfig SystemConfig(const std::string& rules) {
  const std::string main = Read("/etc/fonts/fonts.conf");
  const std::string include = "<include ignore_missing=\"yes\">conf.d</include>";
  const std::size_t at = main.find(include);
  if (at == std::string::npos) return nullptr;
  std::string changed = main;
  changed.replace(at, include.size(), "<include>" + rules + "</include>");
  FontConfig config(FcConfigCreate());
  if (FcConfigParseAndLoadFromMemory(config.get(), Bytes(changed), FcTrue) == FcFalse ||
      FcConfigBuildFonts(config.get()) == FcFalse) {
    return nullptr;
  }
  return config;
}

// What fontconfig gives Qt for a font: the face, and every setting that decides its pixels.
std::string Drawing(FcConfig* config, const std::string& family, double pixels, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, Bytes(family));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return "no face";
  FcChar8* text = FcPatternFormat(
      match, Bytes("%{file} index=%{index} hinting=%{hinting} hintstyle=%{hintstyle} "
                   "autohint=%{autohint} antialias=%{antialias} rgba=%{rgba} "
                   "lcdfilter=%{lcdfilter} embolden=%{embolden} "
                   "embeddedbitmap=%{embeddedbitmap} matrix=%{matrix}"));
  std::string drawing = text != nullptr ? reinterpret_cast<const char*>(text) : "?";
  FcStrFree(text);
  FcPatternDestroy(match);
  return drawing;
}

std::vector<std::string> FaceFiles(FcConfig* config) {
  std::vector<std::string> files;
  const FcFontSet* faces = FcConfigGetFonts(config, FcSetSystem);
  for (int i = 0; faces != nullptr && i < faces->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
      files.emplace_back(reinterpret_cast<const char*>(file));
    }
  }
  return files;
}

class LinuxFonts : public ::testing::Test {
 protected:
  // Nothing of the test is written where the user's own cache and files are.
  Scratch home;
  Environment cache{"XDG_CACHE_HOME", (home.path() / "cache").c_str()};
  Environment config{"XDG_CONFIG_HOME", (home.path() / "config").c_str()};
};

TEST_F(LinuxFonts, OnlyWhereTheShippedFacesHoldEveryTextIsTheProgramsOwnConfigurationMade) {
  struct Case {
    const char* what;
    std::vector<ShownText> shown;
    bool own;
  };
  const Case cases[] = {
      {"the Italian window", ItalianWindow(), true},
      {"Latin, Greek and Cyrillic month names",
       {{kLineFont, " Acceso il :  17 déc. 2024 Straße"},
        {kLineFont, " Acceso il :  17 Δεκ 2024"},
        {kLineFont, " Acceso il :  17 дек. 2024"}},
       true},
      {"a Japanese date", {{kLineFont, " Acceso il :  2024年12月17日  alle...:  09:00:00"}}, false},
      {"a Korean afternoon",
       {{kLineFont, " Acceso il :  2024. 12. 17.  alle...:  오후 9:00"}},
       false},
      {"a button's text its face lacks", {{kFormFont, "閉じる"}}, false},
      {"a font the program has no face for", {{TFont{"Tahoma", 11}, "Chiudi"}}, false},
      {"text that is not UTF-8", {{kLineFont, " Acceso il :  \xff\xfe"}}, false},
  };
  const FontPlaces places = SystemFontPlaces();
  for (const Case& c : cases) {
    std::vector<ShownText> shown = ItalianWindow();
    shown.insert(shown.end(), c.shown.begin(), c.shown.end());
    EXPECT_EQ(OwnFontConfig(shown, places) != nullptr, c.own) << c.what;
  }
}

TEST_F(LinuxFonts, WithoutAShippedFaceTheSystemsConfigurationStays) {
  FontPlaces places = SystemFontPlaces();
  ASSERT_NE(OwnFontConfig(ItalianWindow(), places), nullptr);
  places.face_directories = {places.face_directories.at(0), (home.path() / "no fonts").string()};
  EXPECT_EQ(OwnFontConfig(ItalianWindow(), places), nullptr);
}

// The faces of the window's fonts, the one Qt asks for where a font names no face it has (its
// message boxes' "Sans Serif"), each drawn as the system's configuration draws it: under the
// machine's own rules, under another rendering chosen, under the user's own files, and whatever
// a rules file that adds directories says.
TEST_F(LinuxFonts, TheWindowsFacesAreDrawnAsTheSystemsConfigurationDrawsThem) {
  const fs::path templates = "/usr/share/fontconfig/conf.avail";
  const fs::path other_rendering = home.path() / "other rendering";
  const fs::path more_faces = home.path() / "more faces";
  fs::create_directories(other_rendering);
  fs::create_directories(more_faces);
  for (const auto& entry : fs::directory_iterator(SystemRules())) {
    const std::string name = entry.path().filename().string();
    fs::create_symlink(entry.path(), more_faces / name);
    if (!name.starts_with("10-hinting") && !name.starts_with("10-sub-pixel") &&
        !name.starts_with("11-lcdfilter")) {
      fs::create_symlink(entry.path(), other_rendering / name);
    }
  }
  for (const char* chosen :
       {"10-hinting-full.conf", "10-sub-pixel-rgb.conf", "11-lcdfilter-light.conf"}) {
    ASSERT_TRUE(fs::exists(templates / chosen)) << chosen;
    fs::create_symlink(templates / chosen, other_rendering / chosen);
  }
  Write(more_faces / "05-more-faces.conf",
        "<fontconfig><dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir></fontconfig>");
  const std::string users_rules =
      "<fontconfig><match target=\"font\"><test name=\"family\"><string>Liberation Sans</string>"
      "</test><edit name=\"hintstyle\" mode=\"assign\"><const>hintnone</const></edit>"
      "<edit name=\"rgba\" mode=\"assign\"><const>bgr</const></edit></match>"
      "<match target=\"pattern\"><test name=\"family\"><string>DejaVu Sans</string></test>"
      "<edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit></match></fontconfig>";

  struct Case {
    const char* what;
    std::string rules;
    bool users_file;
  };
  const Case cases[] = {
      {"the machine's rules", SystemRules(), false},
      {"another rendering chosen", other_rendering.string(), false},
      {"the user's own file", SystemRules(), true},
      {"a rules file adding directories", more_faces.string(), false},
  };
  const fs::path users_file = home.path() / "config" / "fontconfig" / "fonts.conf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(users_file);
    if (c.users_file) Write(users_file, users_rules);
    FontPlaces places = SystemFontPlaces();
    places.rules_directory = c.rules;
    const FontConfig own = OwnFontConfig(ItalianWindow(), places);
    const FontConfig system = SystemConfig(c.rules);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(system, nullptr) << "/etc/fonts/fonts.conf takes its rules from elsewhere";
    EXPECT_EQ(Drawing(own.get(), "Liberation Sans", 16, true),
              Drawing(system.get(), "Liberation Sans", 16, true));
    EXPECT_EQ(Drawing(own.get(), "DejaVu Sans", 11, false),
              Drawing(system.get(), "DejaVu Sans", 11, false));
    // Only the shipped faces, whatever the rules add.
    for (const std::string& file : FaceFiles(own.get())) {
      EXPECT_TRUE(file.starts_with(places.face_directories[0] + "/") ||
                  file.starts_with(places.face_directories[1] + "/"))
          << file;
    }
  }
  // The user's file changes what the system's configuration gives: its case shows something.
  fs::remove(users_file);
  const std::string without =
      Drawing(SystemConfig(SystemRules()).get(), "Liberation Sans", 16, true);
  Write(users_file, users_rules);
  EXPECT_NE(Drawing(SystemConfig(SystemRules()).get(), "Liberation Sans", 16, true), without);
}

// The fonts the program's windows can ask for beside their own: Qt's default ("Sans Serif", its
// message boxes' unless a theme names one) and a theme's font the system lacks. Where the system's
// configuration gives them one of the shipped faces, the program's own gives the same; where it
// gives another face, the program's own cannot.
TEST_F(LinuxFonts, QtsDefaultFontIsTheFaceTheSystemGivesIt) {
  const FontConfig own = OwnFontConfig(ItalianWindow(), SystemFontPlaces());
  const FontConfig system = SystemConfig(SystemRules());
  ASSERT_NE(own, nullptr);
  ASSERT_NE(system, nullptr);
  const std::vector<std::string> own_faces = FaceFiles(own.get());
  std::string elsewhere;
  for (const char* family : {"Sans Serif", "a theme's font nobody has"}) {
    const std::string systems = Drawing(system.get(), family, 12, false);
    const std::string file = systems.substr(0, systems.find(' '));
    if (std::find(own_faces.begin(), own_faces.end(), file) == own_faces.end()) {
      elsewhere += std::string(elsewhere.empty() ? "" : "; ") + family + ": " + file;
      continue;
    }
    EXPECT_EQ(Drawing(own.get(), family, 12, false), systems) << family;
  }
  if (!elsewhere.empty()) {
    GTEST_SKIP() << "the system gives these families faces the program does not ship: "
                 << elsewhere;
  }
}

// Made current where the program's own is not, it must be the one fontconfig would have loaded:
// the same faces, each drawn the same, the user's own file included.
TEST_F(LinuxFonts, TheSystemsConfigurationIsTheOneFontconfigLoads) {
  Write(home.path() / "config" / "fontconfig" / "fonts.conf",
        "<fontconfig><match target=\"pattern\"><test name=\"family\"><string>DejaVu Sans</string>"
        "</test><edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit></match>"
        "</fontconfig>");
  const FontConfig ours = SystemsFontConfig();
  const FontConfig fontconfigs(FcInitLoadConfigAndFonts());
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(fontconfigs, nullptr);
  std::vector<std::string> our_faces = FaceFiles(ours.get());
  std::vector<std::string> its_faces = FaceFiles(fontconfigs.get());
  std::sort(our_faces.begin(), our_faces.end());
  std::sort(its_faces.begin(), its_faces.end());
  EXPECT_EQ(our_faces, its_faces);
  for (const char* family :
       {"Sans Serif", "DejaVu Sans", "Liberation Sans", "monospace", "serif", "Nobody's"}) {
    for (const bool bold : {false, true}) {
      EXPECT_EQ(Drawing(ours.get(), family, 11, bold), Drawing(fontconfigs.get(), family, 11, bold))
          << family << (bold ? " bold" : "");
    }
  }
}

// The directories the configuration took faces from, subdirectories too.
std::vector<std::string> FaceDirectories(FcConfig* config) {
  std::vector<std::string> directories;
  FcStrList* list = FcConfigGetFontDirs(config);
  while (FcChar8* directory = FcStrListNext(list)) {
    directories.emplace_back(reinterpret_cast<const char*>(directory));
  }
  FcStrListDone(list);
  return directories;
}

// In a process of its own, as the program's start, with the toolkit's texts in `families`:
// whether what is current afterwards holds the shipped faces' directories only, as the program's
// own does; the system's holds their parents.
int InChild(const char* chosen, const std::vector<std::string>& families) {
  const pid_t child = fork();
  if (child == 0) {
    if (chosen != nullptr) setenv(chosen, "/nowhere", 1);
    FontConfigChoice choice(ItalianWindow());
    const bool own = choice.MakeCurrent(families);
    std::vector<std::string> current = FaceDirectories(FcConfigGetCurrent());
    std::vector<std::string> shipped = SystemFontPlaces().face_directories;
    std::sort(current.begin(), current.end());
    std::sort(shipped.begin(), shipped.end());
    const bool shipped_only = current == shipped;
    std::_Exit(own == shipped_only ? (own ? 10 : 20) : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(LinuxFonts, AConfigurationTheUserChoseIsLeftToFontconfig) {
  Environment file("FONTCONFIG_FILE", nullptr);
  Environment path("FONTCONFIG_PATH", nullptr);
  EXPECT_EQ(InChild(nullptr, {"Liberation Sans"}), 10) << "the program's own configuration";
  for (const char* chosen : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"}) {
    EXPECT_EQ(InChild(chosen, {"Liberation Sans"}), 20) << chosen;
  }
}

// An error box in a theme's font that the program's own configuration lacks (as GNOME's
// Cantarell, KDE's Noto Sans): the system's is current, the one fontconfig would have loaded.
TEST_F(LinuxFonts, WhereTheToolkitsTextsTakeAnotherFaceTheSystemsConfigurationIsCurrent) {
  Environment file("FONTCONFIG_FILE", nullptr);
  Environment path("FONTCONFIG_PATH", nullptr);
  EXPECT_EQ(InChild(nullptr, {"Liberation Sans", "DejaVu Serif"}), 20);
}

// The families of the toolkit's own texts: each must come out in the face the system gives it,
// or the system's configuration is used. DejaVu Serif stands for a face the system has and the
// program's own configuration leaves out (a theme's Cantarell or Noto Sans).
TEST_F(LinuxFonts, TheProgramsOwnConfigurationOnlyWhereTheToolkitsTextsTakeTheSystemsFaces) {
  const std::string other_sans_serif =
      "<fontconfig><alias><family>sans-serif</family><prefer><family>DejaVu Serif</family>"
      "</prefer></alias></fontconfig>";
  struct Case {
    const char* what;
    std::vector<std::string> families;
    bool users_sans_serif_is_another_face;
    bool own;
  };
  const Case cases[] = {
      {"no texts of the toolkit's", {}, false, true},
      {"the shipped faces by name", {"Liberation Sans", "DejaVu Sans"}, false, true},
      {"a theme's face the program's own lacks", {"DejaVu Serif"}, false, false},
      {"one of two families so", {"Liberation Sans", "DejaVu Serif"}, false, false},
      {"Qt's default where sans-serif is another face", {"Sans Serif"}, true, false},
      {"a theme's unknown family where sans-serif is another face", {"Nobody's"}, true, false},
      {"a shipped face by name where sans-serif is another face", {"DejaVu Sans"}, true, true},
  };
  const fs::path users_file = home.path() / "config" / "fontconfig" / "fonts.conf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(users_file);
    if (c.users_sans_serif_is_another_face) Write(users_file, other_sans_serif);
    const FontConfig own = OwnFontConfig(ItalianWindow(), SystemFontPlaces());
    const FontConfig system = SystemConfig(SystemRules());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GivesTheSystemsFaces(own.get(), system.get(), c.families), c.own);
  }
}

}  // namespace
}  // namespace velmorin::linux_start
