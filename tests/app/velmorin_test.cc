#include "app/velmorin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/forms/fake_platform.h"
#include "ui/main_form.h"

// The program's start-up and end on the fake backend.
namespace velmorin {
namespace {

using forms::testing::Box;
using forms::testing::FakePlatform;

TEST(VelmorinTest, ShowsTheFilledWindowAndEndsWithZeroWhenItCloses) {
  FakePlatform platform;
  platform.Post([&] {
    forms::testing::FakeWindow& window = platform.Window();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.caption, "Velmorin....");
    ASSERT_EQ(window.controls.size(), 3u);
    EXPECT_EQ(window.Control(0)->texts_on_screen.size(), 1u);
    EXPECT_EQ(window.Control(0)->text.rfind(" Acceso il :  ", 0), 0u) << window.Control(0)->text;
    EXPECT_EQ(window.Control(1)->text.rfind(" Per : ", 0), 0u) << window.Control(1)->text;
    EXPECT_EQ(window.focused, window.Control(2));
    EXPECT_TRUE(platform.Timer().armed);
    EXPECT_EQ(platform.Timer().interval, 1000u);
    window.Control(2)->Click();
  });
  platform.Post([] { ADD_FAILURE() << "the loop went on after Chiudi"; });
  EXPECT_EQ(Velmorin(platform), 0);
  EXPECT_EQ(platform.application_title, "Velmorin");
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_TRUE(platform.timers.empty());
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(platform.fatal_boxes.empty());
}

TEST(VelmorinTest, ARefusedTimerEndsTheStartUpWithTheFailureBoxAndOne) {
  FakePlatform platform;
  platform.refuse_timers = true;
  EXPECT_EQ(Velmorin(platform), 1);
  EXPECT_EQ(platform.loops, 0);
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_EQ(platform.fatal_boxes,
            (std::vector<Box>{{"Application Error",
                               "Exception EReadError in module velmorin.\n"
                               "Error reading Timer.OnTimer: Not enough timers available."}}));
  EXPECT_EQ(ui::UptimeForm, nullptr);
}

}  // namespace
}  // namespace velmorin
