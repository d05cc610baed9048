#include "forms/qt/qt_messages.h"

#include <gtest/gtest.h>

// What the backend reads in Qt's messages while Qt starts. A wording it does not know (another
// Qt version's) says nothing: the failure is then told from the display alone.
namespace velmorin::forms::qt {
namespace {

using Kind = PluginMessage::Kind;

TEST(QtMessages, OnlyQtsWordsOfAMissingOrFailedPlatformPluginNameOne) {
  struct Case {
    const char* category;
    const char* text;
    PluginMessage said;
  };
  for (const Case& c : {
           Case{"qt.qpa.plugin",
                "Could not find the Qt platform plugin \"wayland\" in \"\"",
                {Kind::Missing, "wayland"}},
           Case{"qt.qpa.plugin",
                "Could not find the Qt platform plugin \"nosuch\" in "
                "\"/usr/lib/x86_64-linux-gnu/qt6/plugins\"",
                {Kind::Missing, "nosuch"}},
           Case{"qt.qpa.plugin",
                "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                {Kind::Failed, "xcb"}},
           // Qt 6.5 and later add a line of their own before the plugin's.
           Case{"qt.qpa.plugin",
                "From 6.5.0, xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform "
                "plugin.",
                {}},
           Case{"qt.qpa.xcb", "could not connect to display :5", {}},
           Case{"default", "Could not find the Qt platform plugin \"wayland\" in \"\"", {}},
           Case{"qt.qpa.plugin", "Could not find the Qt platform plugin \"\" in \"\"", {}},
           Case{"qt.qpa.plugin", "Could not find the Qt platform plugin \"wayl", {}},
           Case{"qt.qpa.plugin", "No platform plugin \"wayland\" was found", {}},
       }) {
    EXPECT_EQ(ReadPluginMessage(c.category, c.text), c.said) << c.category << ": " << c.text;
  }
}

// Debian, among others, ships Qt's Wayland plugins apart from Qt itself.
TEST(QtMessages, APluginIsQtsWaylandOneQtsOwnOrNoneOfQts) {
  using Driver = SystemFailure::Driver;
  struct Case {
    const char* plugin;
    Driver driver;
  };
  for (const Case& c : {Case{"wayland", Driver::ToolkitAddOn},
                        Case{"wayland-egl", Driver::ToolkitAddOn}, Case{"xcb", Driver::Toolkit},
                        Case{"offscreen", Driver::Toolkit}, Case{"vkkhrdisplay", Driver::Toolkit},
                        Case{"nosuch", Driver::Unknown}, Case{"", Driver::Unknown}}) {
    EXPECT_EQ(DriverOf(c.plugin), c.driver) << c.plugin;
  }
}

}  // namespace
}  // namespace velmorin::forms::qt
