#include <windows.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/win32/program.h"

// Which versions of Windows the executable says it runs on: 7 SP1 to 11. Its header tells the
// loader the oldest (so that older systems refuse it with their own message), its manifest the
// ones it was made for.
namespace velmorin::driver {
namespace {

std::vector<char> FileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Compatibility, TheHeaderAsksForWindows7OrLater) {
  const std::vector<char> bytes = FileBytes(ProgramPath());
  ASSERT_GE(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  const auto offset = static_cast<std::size_t>(dos->e_lfanew);
  ASSERT_GE(bytes.size(), offset + sizeof(IMAGE_NT_HEADERS64));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + offset);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  const IMAGE_OPTIONAL_HEADER64& optional = nt->OptionalHeader;
  EXPECT_EQ(optional.MajorOperatingSystemVersion, 6);
  EXPECT_EQ(optional.MinorOperatingSystemVersion, 1);
  EXPECT_EQ(optional.MajorSubsystemVersion, 6);
  EXPECT_EQ(optional.MinorSubsystemVersion, 1);
  EXPECT_EQ(optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

std::string Manifest() {
  HMODULE module = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string manifest;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    manifest.assign(static_cast<const char*>(LockResource(LoadResource(module, found))),
                    SizeofResource(module, found));
  }
  FreeLibrary(module);
  return manifest;
}

TEST(Compatibility, TheManifestNamesWindows7To11) {
  const std::string manifest = Manifest();
  ASSERT_FALSE(manifest.empty());
  const std::pair<const char*, const char*> systems[] = {
      {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  for (const auto& [system, id] : systems) {
    EXPECT_NE(manifest.find("<supportedOS Id=\"" + std::string(id) + "\"/>"), std::string::npos)
        << system;
  }
}

// The text of the manifest's one element of that name, whatever its attributes.
std::string ElementText(const std::string& manifest, const std::string& name) {
  const std::size_t open = manifest.find("<" + name + " ");
  const std::size_t start = manifest.find('>', open);
  const std::size_t end = manifest.find("</" + name + ">", start);
  if (open == std::string::npos || start == std::string::npos || end == std::string::npos) {
    return "<missing>";
  }
  return manifest.substr(start + 1, end - start - 1);
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// From Windows 10 1607 on, dpiAwareness overrules dpiAware and is a list read left to right, its
// first value the system knows taken; 1607 knows no PerMonitorV2. Older systems read dpiAware:
// true/pm is per-monitor awareness from Windows 8.1 on, system awareness before.
TEST(Compatibility, EachWindowsFindsAPerMonitorAwarenessItKnows) {
  const std::string manifest = Manifest();
  EXPECT_EQ(ElementText(manifest, "dpiAware"), "true/pm");
  std::vector<std::string> listed;
  std::istringstream list(ElementText(manifest, "dpiAwareness"));
  for (std::string item; std::getline(list, item, ',');) {
    item.erase(0, item.find_first_not_of(" \t\r\n"));
    item.erase(item.find_last_not_of(" \t\r\n") + 1);
    listed.push_back(item);
  }
  struct System {
    const char* name;
    std::vector<std::string> known;
    const char* taken;
  };
  const System systems[] = {
      {"Windows 10 1607", {"unaware", "system", "permonitor"}, "PerMonitor"},
      {"Windows 10 1703 and later",
       {"unaware", "system", "permonitor", "permonitorv2"},
       "PerMonitorV2"},
  };
  for (const System& system : systems) {
    const auto known = [&](const std::string& item) {
      return std::find(system.known.begin(), system.known.end(), Lowered(item)) !=
             system.known.end();
    };
    const auto first = std::find_if(listed.begin(), listed.end(), known);
    ASSERT_NE(first, listed.end()) << system.name << ": " << testing::PrintToString(listed);
    EXPECT_EQ(*first, system.taken) << system.name;
  }
}

}  // namespace
}  // namespace velmorin::driver
