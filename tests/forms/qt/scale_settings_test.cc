#include <gtest/gtest.h>
#include <QtGlobal>

#include <string>
#include <vector>

#include "forms/qt/scale_settings.h"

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
  void Set(const char* name, const QByteArray& value) {
    saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
  }
  void TearDown() override {
    for (const Saved& saved : saved_) {
      if (saved.set) {
        qputenv(saved.name, saved.value);
      } else {
        qunsetenv(saved.name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  std::vector<Saved> saved_;
};

TEST_F(ScaleEnvironment, UnusableSettingsAreRemovedEachWithOneWarningLine) {
  Set("QT_SCALE_FACTOR", "-1");
  Set("QT_SCREEN_SCALE_FACTORS", "1;2");
  Set("QT_FONT_DPI", QByteArray("9\n6", 3));
  EXPECT_EQ(DropUnusableScaleSettings(),
            (std::vector<std::string>{"ignoring QT_SCALE_FACTOR=-1: not a positive finite number",
                                      "ignoring QT_FONT_DPI=9?6: not a positive finite number"}));
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_FONT_DPI"));
  EXPECT_EQ(qgetenv("QT_SCREEN_SCALE_FACTORS"), "1;2");
}

TEST_F(ScaleEnvironment, AnEmptySettingIsQtsOwnChoiceAndLeftAlone) {
  Set("QT_SCALE_FACTOR", "");
  Set("QT_SCREEN_SCALE_FACTORS", "2");
  Set("QT_FONT_DPI", "96");
  EXPECT_TRUE(DropUnusableScaleSettings().empty());
  EXPECT_TRUE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
}

TEST_F(ScaleEnvironment, ALongValueIsCutShortInItsWarning) {
  Set("QT_SCALE_FACTOR", QByteArray(100000, '-'));
  const std::vector<std::string> warnings = DropUnusableScaleSettings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "ignoring QT_SCALE_FACTOR=" + std::string(40, '-') +
                             "...: not a positive finite number");
}

}  // namespace
}  // namespace velmorin::forms::qt
