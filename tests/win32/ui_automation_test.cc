#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/win32/com.h"
#include "tests/win32/program.h"
#include "tests/win32/ui_automation.h"

// The shipped program through UI Automation, from another process, as a screen reader built on it
// meets it. Wine 10 gives each control's element from its window; its tree walking is not there.
namespace velmorin::driver {
namespace {

using namespace std::chrono_literals;

// Wine's own version, or nothing on Windows.
std::optional<std::string> WineVersion() {
  using Version = const char*(CDECL*)();
  const auto version = reinterpret_cast<Version>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  if (version == nullptr) return std::nullopt;
  return std::string(version());
}

// Wine 8 has no UI Automation registered: skipped there, and only there.
TEST(UiAutomation, NamesEachControlByWhatItShows) {
  ComApartment com;
  Com<uia::Automation> automation;
  const HRESULT made = CoCreateInstance(uia::kAutomationClass, nullptr, CLSCTX_INPROC_SERVER,
                                        uia::kAutomationInterface, automation.OutVoid());
  const std::optional<std::string> wine = WineVersion();
  if (made == REGDB_E_CLASSNOTREG && wine && std::atoi(wine->c_str()) < 10) {
    GTEST_SKIP() << "Wine " << *wine << " has no UI Automation (CUIAutomation not registered)";
  }
  ASSERT_EQ(made, S_OK);

  Program program;
  const Program::Parts parts = program.Controls();
  ASSERT_TRUE(WaitFor([&] { return ShownSeconds(Text(parts.uptime)).has_value(); }, 10s));
  const auto name = [&](HWND control) -> std::optional<std::string> {
    Com<uia::Element> element;
    if (automation->ElementFromHandle(control, element.Out()) != S_OK || element.get() == nullptr) {
      return std::nullopt;
    }
    VARIANT value;
    VariantInit(&value);
    if (element->GetCurrentPropertyValue(UIA_NamePropertyId, &value) != S_OK ||
        value.vt != VT_BSTR) {
      VariantClear(&value);
      return std::nullopt;
    }
    return TakeBstr(value.bstrVal);
  };
  const std::optional<std::string> start = name(parts.start);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(*start, Text(parts.start));
  EXPECT_EQ(start->rfind(" Acceso il :  ", 0), 0u) << *start;
  const std::optional<std::string> uptime = name(parts.uptime);
  ASSERT_TRUE(uptime.has_value());
  EXPECT_TRUE(ShownSeconds(*uptime).has_value()) << *uptime;
  EXPECT_EQ(name(parts.button), std::optional<std::string>("Chiudi"));
}

}  // namespace
}  // namespace velmorin::driver
