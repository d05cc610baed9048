#include "forms/qt/qt_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velmorin::forms::qt {
namespace {

TEST(ScaleSettings, OnlyPositiveFiniteNumbersAreUsable) {
  struct Case {
    const char* name;
    const char* value;
    bool usable;
  };
  for (const Case& c : {
           Case{"QT_SCALE_FACTOR", "2", true},
           Case{"QT_SCALE_FACTOR", "1.25", true},
           Case{"QT_SCALE_FACTOR", " 1.5 ", true},
           Case{"QT_SCALE_FACTOR", "1e-3", true},
           Case{"QT_SCALE_FACTOR", "+2", true},
           Case{"QT_SCALE_FACTOR", ".5", true},
           Case{"QT_SCALE_FACTOR", "0x10", false},
           Case{"QT_SCALE_FACTOR", "+-1", false},
           Case{"QT_SCALE_FACTOR", "-1", false},
           Case{"QT_SCALE_FACTOR", "0", false},
           Case{"QT_SCALE_FACTOR", "-0", false},
           Case{"QT_SCALE_FACTOR", "nan", false},
           Case{"QT_SCALE_FACTOR", "inf", false},
           Case{"QT_SCALE_FACTOR", "1e999", false},
           Case{"QT_SCALE_FACTOR", "1,5", false},
           Case{"QT_SCALE_FACTOR", "2x", false},
           Case{"QT_SCALE_FACTOR", " ", false},
           Case{"QT_FONT_DPI", "144", true},
           Case{"QT_FONT_DPI", "-96", false},
           Case{"QT_SCREEN_SCALE_FACTORS", "1;2", true},
           Case{"QT_SCREEN_SCALE_FACTORS", "HDMI-1=2;DP-1=1.5;", true},
           Case{"QT_SCREEN_SCALE_FACTORS", "HDMI-1=2;DP-1=-1", false},
           Case{"QT_SCREEN_SCALE_FACTORS", "2;nan", false},
           Case{"QT_SCREEN_SCALE_FACTORS", "HDMI-1=", false},
           Case{"QT_SCREEN_SCALE_FACTORS", ";", false},
       }) {
    EXPECT_EQ(UsableScaleSetting(c.name, c.value), c.usable) << c.name << "=" << c.value;
  }
}

// Sets the environment for one test and puts it back afterwards.
class ScaleEnvironment : public ::testing::Test {
 protected:
  void Set(const char* name, const std::string& value) {
    const char* was = std::getenv(name);
    saved_.push_back({name, was != nullptr ? was : "", was != nullptr});
    setenv(name, value.c_str(), 1);
  }
  void TearDown() override {
    for (const Saved& saved : saved_) {
      if (saved.set) {
        setenv(saved.name, saved.value.c_str(), 1);
      } else {
        unsetenv(saved.name);
      }
    }
  }
  static bool IsSet(const char* name) { return std::getenv(name) != nullptr; }
  static std::string Get(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};

TEST_F(ScaleEnvironment, UnusableSettingsAreRemovedAndEachIsTold) {
  Set("QT_SCALE_FACTOR", "-1");
  Set("QT_SCREEN_SCALE_FACTORS", "1;2");
  Set("QT_FONT_DPI", "9\n6");
  EXPECT_EQ(SetAsideUnusableScaleSettings(),
            (std::vector<IgnoredSetting>{{"QT_SCALE_FACTOR", "-1"}, {"QT_FONT_DPI", "9\n6"}}));
  EXPECT_FALSE(IsSet("QT_SCALE_FACTOR"));
  EXPECT_FALSE(IsSet("QT_FONT_DPI"));
  EXPECT_EQ(Get("QT_SCREEN_SCALE_FACTORS"), "1;2");
}

TEST_F(ScaleEnvironment, AnEmptySettingIsQtsOwnChoiceAndLeftAlone) {
  Set("QT_SCALE_FACTOR", "");
  Set("QT_SCREEN_SCALE_FACTORS", "2");
  Set("QT_FONT_DPI", "96");
  EXPECT_TRUE(SetAsideUnusableScaleSettings().empty());
  EXPECT_TRUE(IsSet("QT_SCALE_FACTOR"));
}

// The pixels go over the X connection unless the user set it either way: any value of theirs,
// even an empty one, stays as it is.
TEST_F(ScaleEnvironment, PixelsGoOverTheConnectionUnlessTheUserSetIt) {
  Set("QT_XCB_NO_MITSHM", "");
  for (const char* users : {static_cast<const char*>(nullptr), "", "0", "1"}) {
    if (users == nullptr) {
      unsetenv("QT_XCB_NO_MITSHM");
    } else {
      setenv("QT_XCB_NO_MITSHM", users, 1);
    }
    SendPixelsOverTheConnection();
    EXPECT_TRUE(IsSet("QT_XCB_NO_MITSHM"));
    EXPECT_EQ(Get("QT_XCB_NO_MITSHM"), users != nullptr ? users : "1") << (users ? users : "unset");
  }
}

}  // namespace
}  // namespace velmorin::forms::qt
