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
// meets it. Wine 10 gives each control's element from its window (its tree walking is not there),
// with one generic control type for all, which is not asserted.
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

// A property of the element of a control's window, asked afresh each time.
class ControlElement {
 public:
  ControlElement(uia::Automation& automation, HWND control) {
    made_ = automation.ElementFromHandle(control, element_.Out());
  }
  HRESULT Made() const { return element_.get() == nullptr && made_ == S_OK ? E_POINTER : made_; }

  std::optional<std::string> Name() const {
    VARIANT value = Property(UIA_NamePropertyId);
    if (value.vt != VT_BSTR) {
      VariantClear(&value);
      return std::nullopt;
    }
    return TakeBstr(value.bstrVal);
  }
  std::optional<bool> HasKeyboardFocus() const {
    VARIANT value = Property(UIA_HasKeyboardFocusPropertyId);
    if (value.vt != VT_BOOL) {
      VariantClear(&value);
      return std::nullopt;
    }
    return value.boolVal != VARIANT_FALSE;
  }

 private:
  VARIANT Property(PROPERTYID property) const {
    VARIANT value;
    VariantInit(&value);
    if (element_.get() == nullptr ||
        element_->GetCurrentPropertyValueEx(property, FALSE, &value) != S_OK) {
      VariantClear(&value);
    }
    return value;
  }

  HRESULT made_ = E_FAIL;
  Com<uia::Element> element_;
};

// Wine 8 has no UI Automation registered: skipped there, and only there.
TEST(UiAutomation, NamesEachControlByWhatItShowsAndChiudiHasTheFocus) {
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
  const ControlElement start(*automation.get(), parts.start);
  const ControlElement uptime(*automation.get(), parts.uptime);
  const ControlElement button(*automation.get(), parts.button);
  for (const ControlElement* element : {&start, &uptime, &button}) {
    ASSERT_EQ(element->Made(), S_OK);
  }

  const std::optional<std::string> start_name = start.Name();
  ASSERT_TRUE(start_name.has_value());
  EXPECT_EQ(*start_name, Text(parts.start));
  EXPECT_EQ(start_name->rfind(" Acceso il :  ", 0), 0u) << *start_name;
  const std::optional<std::string> uptime_name = uptime.Name();
  ASSERT_TRUE(uptime_name.has_value());
  EXPECT_TRUE(ShownSeconds(*uptime_name).has_value()) << *uptime_name;
  EXPECT_EQ(button.Name(), std::optional<std::string>("Chiudi"));

  EXPECT_TRUE(WaitFor([&] { return button.HasKeyboardFocus() == std::optional<bool>(true); }, 5s));
  EXPECT_EQ(start.HasKeyboardFocus(), std::optional<bool>(false));
  EXPECT_EQ(uptime.HasKeyboardFocus(), std::optional<bool>(false));
}

}  // namespace
}  // namespace velmorin::driver
