#include "app/linux_fonts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace velmorin::linux_start {
namespace {

struct PatternRelease {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

const FcChar8* Bytes(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Document(std::string_view body) {
  return "<?xml version=\"1.0\"?>\n<fontconfig>" + std::string(body) + "</fontconfig>\n";
}

bool Parse(FcConfig* config, const std::string& document) {
  return FcConfigParseAndLoadFromMemory(config, Bytes(document.c_str()), FcTrue) != FcFalse;
}

// The faces and their caches; where the system's cache lacks a directory or is stale, fontconfig
// writes the user's. Qt sorts through every face a configuration holds, at its first font and for
// each stand-in it looks for: the families the window is not drawn in are left out, and a face
// that a package upgrade is replacing is not one yet.
std::string PlacesDocument(const FontPlaces& places) {
  std::string body;
  for (const std::string& directory : places.face_directories) {
    body += "<dir>" + Escaped(directory) + "</dir>";
  }
  for (const std::string& family : places.unused_families) {
    body += "<selectfont><rejectfont><pattern><patelt name=\"family\"><string>" + Escaped(family) +
            "</string></patelt></pattern></rejectfont></selectfont>";
  }
  for (const std::string& directory : places.cache_directories) {
    body += "<cachedir>" + Escaped(directory) + "</cachedir>";
  }
  body +=
      "<cachedir prefix=\"xdg\">fontconfig</cachedir>"
      "<selectfont><rejectfont><glob>*.dpkg-tmp</glob><glob>*.dpkg-new</glob></rejectfont>"
      "</selectfont>";
  return Document(body);
}

// In place of the system's rules that tell which generic family a named one belongs to: one that
// names none stands in for sans-serif, as there, before the user's and the local files.
constexpr std::string_view kUnnamedIsSansSerif =
    "<match target=\"pattern\">"
    "<test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>"
    "<test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>"
    "<test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>"
    "<edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit></match>";

// In place of the system's choices for the generic families, after the user's and the local
// files: Debian's own for sans-serif among the faces here, which Qt's default font comes to.
constexpr std::string_view kGenericFaces =
    "<alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>";

// A rules file's two leading digits place it among fontconfig's concerns: 00-09 directories, 10-29
// rendering, 30-49 substitutions among families and which generic family one is, 50-59 the user's
// and the local files, 60-69 the faces of each generic family, 70-79 which faces may be used,
// 80-89 changes to faces as they are read, 90-99 synthesis. The program takes those about drawing;
// the others add directories, or choose among families it does not have. -1: not a rules file,
// by fontconfig's own test (a leading digit, ".conf" at the end).
int Group(std::string_view name) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.size() <= 5 || !digit(name[0]) || !name.ends_with(".conf")) return -1;
  return digit(name[1]) ? (name[0] - '0') * 10 + (name[1] - '0') : name[0] - '0';
}

bool Kept(int group) {
  return (group >= 10 && group <= 29) || (group >= 50 && group <= 59) || group >= 70;
}

// The kept rules files, in fontconfig's order: by name.
std::vector<std::filesystem::path> KeptRules(const std::string& directory) {
  std::vector<std::filesystem::path> kept;
  if (directory.empty()) return kept;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (Kept(Group(entry.path().filename().native()))) kept.push_back(entry.path());
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The rules, in the order the system's configuration gives them, the program's own in place of
// those it leaves out. A rules file that fontconfig finds wrong it reports itself, as it would in
// the system's configuration, which then goes on without it too.
bool LoadRules(FcConfig* config, const std::string& directory) {
  std::string_view before_user = kUnnamedIsSansSerif;
  std::string_view after_user = kGenericFaces;
  const auto insert_before = [&](int group) {
    if (!before_user.empty() && group >= 50) {
      if (!Parse(config, Document(std::exchange(before_user, {})))) return false;
    }
    if (!after_user.empty() && group >= 60) {
      if (!Parse(config, Document(std::exchange(after_user, {})))) return false;
    }
    return true;
  };
  for (const std::filesystem::path& rules : KeptRules(directory)) {
    if (!insert_before(Group(rules.filename().native()))) return false;
    FcConfigParseAndLoad(config, Bytes(rules.c_str()), FcTrue);
  }
  return insert_before(100);
}

FontConfig Built(FontConfig config) {
  if (!config || FcConfigBuildFonts(config.get()) == FcFalse) return nullptr;
  return config;
}

// The face `config` gives `pattern`, as Qt asks fontconfig for one.
Pattern Match(FcConfig* config, FcPattern* pattern) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(config, pattern, &result));
}

// The face that `font` is drawn in: the family itself, not fontconfig's stand-in for one it lacks;
// nothing where it is missing.
Pattern FaceOf(FcConfig* config, const forms::TFont& font) {
  const std::string face(ShippedFaceOf(font.name));
  if (face.empty()) return nullptr;
  const Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, Bytes(face.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                      font.style == forms::FontStyle::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  Pattern match = Match(config, pattern.get());
  FcChar8* family = nullptr;
  for (int i = 0; match && FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch;
       ++i) {
    if (FcStrCmpIgnoreCase(family, Bytes(face.c_str())) == 0) return match;
  }
  return nullptr;
}

// Whether the face holds each of the text's characters.
bool Holds(const FcPattern* face, const std::string& text) {
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(face, FC_CHARSET, 0, &characters) != FcResultMatch) return false;
  for (std::size_t at = 0; at < text.size();) {
    FcChar32 character = 0;
    const int length =
        FcUtf8ToUcs4(Bytes(text.c_str() + at), &character, static_cast<int>(text.size() - at));
    if (length <= 0 || FcCharSetHasChar(characters, character) == FcFalse) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

// The file and index of the face `config` gives `family`, as Qt asks for a family it has no face of
// by that name; empty where it gives none. The regular face tells the family, and the program's
// own configuration holds each of its families whole, so a bold text comes from the same family.
std::string FaceFile(FcConfig* config, const std::string& family) {
  const Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, Bytes(family.c_str()));
  const Pattern match = Match(config, pattern.get());
  FcChar8* file = nullptr;
  int index = 0;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return reinterpret_cast<const char*>(file) + std::string(":") + std::to_string(index);
}

}  // namespace

FontPlaces SystemFontPlaces() {
  FontPlaces places{
      .face_directories = {"/usr/share/fonts/truetype/dejavu",
                           "/usr/share/fonts/truetype/liberation"},
      .unused_families = {"DejaVu Serif", "DejaVu Sans Mono", "DejaVu Math TeX Gyre",
                          "Liberation Serif", "Liberation Mono", "Liberation Sans Narrow"},
      .cache_directories = {"/var/cache/fontconfig"},
      .rules_directory = {}};
  // Where fontconfig looks for it: asked of an empty configuration, which loads nothing.
  const FontConfig empty(FcConfigCreate());
  if (FcChar8* rules = FcConfigGetFilename(empty.get(), Bytes("conf.d"))) {
    places.rules_directory = reinterpret_cast<const char*>(rules);
    FcStrFree(rules);
  }
  return places;
}

FontConfig OwnFontConfig(std::span<const ShownText> shown, const FontPlaces& places) {
  FontConfig own(FcConfigCreate());
  if (!own || !Parse(own.get(), PlacesDocument(places)) ||
      !LoadRules(own.get(), places.rules_directory)) {
    return nullptr;
  }
  own = Built(std::move(own));
  if (!own) return nullptr;
  // One look for each font.
  std::vector<std::pair<forms::TFont, Pattern>> faces_of;
  for (const ShownText& text : shown) {
    auto known = std::find_if(faces_of.begin(), faces_of.end(),
                              [&text](const auto& face) { return face.first == text.font; });
    if (known == faces_of.end()) {
      known = faces_of.insert(faces_of.end(), {text.font, FaceOf(own.get(), text.font)});
    }
    if (!known->second || !Holds(known->second.get(), text.text)) return nullptr;
  }
  return own;
}

FontConfig SystemsFontConfig() {
  FontConfig config(FcConfigCreate());
  if (!config || FcConfigParseAndLoad(config.get(), nullptr, FcTrue) == FcFalse) return nullptr;
  FcStrList* caches = FcConfigGetCacheDirs(config.get());
  const bool cached = caches != nullptr && FcStrListNext(caches) != nullptr;
  FcStrListDone(caches);
  if (!cached) return nullptr;
  return Built(std::move(config));
}

bool GivesTheSystemsFaces(FcConfig* own, FcConfig* system, std::span<const std::string> families) {
  for (const std::string& family : families) {
    if (FaceFile(own, family) != FaceFile(system, family)) return false;
  }
  return true;
}

FontConfigChoice::FontConfigChoice(std::vector<ShownText> shown) : shown_(std::move(shown)) {
  // A sysroot the user set, fontconfig applies to the program's own as well.
  for (const char* chosen : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"}) {
    if (std::getenv(chosen) != nullptr) chosen_by_user_ = true;
  }
  if (chosen_by_user_) return;
  // Where no thread can be had, such as under a tight address-space limit, here and now.
  try {
    making_ = std::thread(&FontConfigChoice::Make, this);
  } catch (const std::system_error&) {
    Make();
  }
}

FontConfigChoice::~FontConfigChoice() {
  if (making_.joinable()) making_.join();
}

void FontConfigChoice::Make() {
  own_ = OwnFontConfig(shown_, SystemFontPlaces());
  system_ = SystemsFontConfig();
}

bool FontConfigChoice::MakeCurrent(std::span<const std::string> toolkit_families) {
  if (chosen_by_user_) return false;
  if (making_.joinable()) making_.join();
  const bool own =
      own_ && system_ && GivesTheSystemsFaces(own_.get(), system_.get(), toolkit_families);
  // Current from now on, held by fontconfig itself; the other one goes.
  const FontConfig chosen = own ? std::move(own_) : std::move(system_);
  own_.reset();
  system_.reset();
  return chosen && FcConfigSetCurrent(chosen.get()) != FcFalse && own;
}

}  // namespace velmorin::linux_start
