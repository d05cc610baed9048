/*
 * Checks the metadata built into the program's executable without starting it. Two fixtures open
 * the file at ProgramPath() anew for every test: one copies the version block into memory and
 * looks values up by path, the other maps the file as data and finds or enumerates its resources.
 * The enumeration callbacks hold no state of their own; they write to a local of the test, whose
 * address travels through the LONG_PTR argument. Both halves expect the same language, Italian
 * (0x0410).
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/win32/program.h"
#include "winapi/utf16.h"

// What the executable tells the system about itself, read back as Explorer reads it.
namespace velmorin::driver {
namespace {

using winapi::ToUtf8;

class VersionInformation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    // A size of 0 means failure; the assertion ends SetUp here, and the test body is then not run
    // on an empty block.
    ASSERT_GT(size, 0u) << "no version information";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data_.data()));
  }

  // Returns a pointer into data_, not a copy, so it holds only while data_ is neither resized nor
  // destroyed. The unit of length depends on the key: characters for a StringFileInfo text, bytes
  // for the translation table. Null means that the block has no such entry.
  const void* Query(const std::wstring& key, UINT* length = nullptr) {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data_.data(), key.c_str(), &value, &size)) return nullptr;
    if (length != nullptr) *length = size;
    return value;
  }

  std::string Field(const wchar_t* name) {
    UINT length = 0;
    // The table's name is language then code page in hexadecimal: 0410 is Italian and 04E4 is
    // 1252, the same pair that the Translation entry must give.
    const auto* text = static_cast<const wchar_t*>(
        Query(std::wstring(L"\\StringFileInfo\\041004E4\\") + name, &length));
    // The marker makes an absent field fail with a readable value and keeps it apart from one that
    // is present but empty.
    if (text == nullptr) return "<missing>";
    return ToUtf8(text);
  }

  std::vector<unsigned char> data_;
};

TEST_F(VersionInformation, FixedPartGivesVersion1_0_0_9ForAWindowsApplication) {
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\"));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two parts of the version, 16 bits apiece: 0x00010000 is 1.0 and 0x00000009 is
  // 0.9, together 1.0.0.9.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000009u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000009u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionInformation, IsItalianInWindowsLatin1) {
  UINT length = 0;
  const auto* translation = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  // Four bytes are one pair of WORDs, language and code page, so a second translation would fail
  // here.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0410);
  EXPECT_EQ(translation[1], 1252);
}

TEST_F(VersionInformation, TextFields) {
  const std::pair<const wchar_t*, const char*> fields[] = {
      {L"FileVersion", "1.0.0.9"},
      {L"ProductVersion", "1.0.0.0"},
      {L"ProductName", "Velmorin..."},
      {L"FileDescription", "Velmorin..."},
      {L"InternalName", "project.exe"},
      {L"LegalCopyright", "Copyright (c) 2026 The Velmorin developers"},
      {L"OriginalFilename", "project.exe"},
      {L"Comments", "Calcola da quanto tempo il computer \xC3\xA8 acceso."},
  };
  for (const auto& [name, value] : fields) {
    EXPECT_EQ(Field(name), value) << ToUtf8(name);
  }
}

class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even after a fatal failure in SetUp, when module_ is still null.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  std::string Manifest() {
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) return {};
    const auto* text = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    // The resource's size bounds the text, as its data need not end in a null character.
    return std::string(text, SizeofResource(module_, found));
  }
  HMODULE module_ = nullptr;
};

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST_F(Resources, OneIconOf32By32In16Colours) {
  int groups = 0;
  EnumResourceNamesW(module_, MAKEINTRESOURCEW(14), &CountName,
                     reinterpret_cast<LONG_PTR>(&groups));
  EXPECT_EQ(groups, 1);
  // The group's directory: a 6-byte header, then 14 bytes per picture.
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
  ASSERT_GE(SizeofResource(module_, found), 20u);
  EXPECT_EQ(group[4], 1) << "pictures in the icon";
  EXPECT_EQ(group[6], 32);  // width
  EXPECT_EQ(group[7], 32);  // height
  EXPECT_EQ(group[8], 16);  // colours
}

BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR types) {
  reinterpret_cast<std::vector<LPWSTR>*>(types)->push_back(type);
  return TRUE;
}

// "#n" for a numbered resource: the enumeration's own strings do not outlive it.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name);
  return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

// Explorer shows the version block of the language the resources carry; all of them are Italian,
// as the version block is.
TEST_F(Resources, AllAreTaggedItalian) {
  std::vector<LPWSTR> types;
  ASSERT_TRUE(EnumResourceTypesW(module_, &CollectType, reinterpret_cast<LONG_PTR>(&types)));
  int resources = 0;
  for (LPWSTR type : types) {
    std::vector<std::wstring> names;
    EnumResourceNamesW(module_, type, &CollectName, reinterpret_cast<LONG_PTR>(&names));
    for (const std::wstring& name : names) {
      // Undoes CollectName's spelling: "#14" becomes the number 14 again, while a real name is
      // passed as it is.
      const LPCWSTR id =
          name[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(name.substr(1))) : name.c_str();
      std::vector<WORD> languages;
      EnumResourceLanguagesW(module_, type, id, &CollectLanguage,
                             reinterpret_cast<LONG_PTR>(&languages));
      const std::string what =
          "resource " + ToUtf8(name) + " of type " +
          (IS_INTRESOURCE(type) ? std::to_string(reinterpret_cast<ULONG_PTR>(type)) : ToUtf8(type));
      // Comparing the whole list also fails a resource that exists in Italian and in a second
      // language.
      EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN)}) << what;
      ++resources;
    }
  }
  // Without this count, an enumeration that found nothing would pass, since the loops would check
  // nothing.
  EXPECT_GE(resources, 4) << "icon, icon group, manifest and version information";
}

// Its DPI awareness, as each Windows reads it, is the compatibility test's.
TEST_F(Resources, ManifestAsksForNoElevationAndCommonControls6) {
  // The searches are for exact text, so attribute order, spacing and quotes in the manifest
  // matter; a missing manifest gives an empty string and fails both.
  const std::string manifest = Manifest();
  EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos);
  EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
            std::string::npos);
}

}  // namespace
}  // namespace velmorin::driver
