#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/forms/test_form.h"

// The application: showing the main form as the launch asks, reporting the failures raised while
// an event is handled, the system's announcements, and the program's start-up and exit code, on
// the fake backend.
namespace velmorin::forms {
namespace {

using fake::Box;
using fake::FakePlatform;

TEST_F(FormTest, ShowCommandsMaximiseMinimiseOrShowNormally) {
  platform.launch_show = LaunchShow::Maximized;
  Create();
  app.Run();
  EXPECT_EQ(Window().state, WindowState::Maximized);
  EXPECT_TRUE(Window().visible);
}

TEST_F(FormTest, LaunchedMinimisedTheWindowWaitsForTheRestore) {
  platform.launch_show = LaunchShow::MinimizedApplication;
  Create();
  platform.Post([&] {
    EXPECT_TRUE(platform.application_minimized);
    EXPECT_FALSE(Window().visible);
    EXPECT_EQ(LabelPeer().text, "Label1");
    platform.application_events->Restored();
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Window().state, WindowState::Normal);
  });
  app.Run();
  EXPECT_EQ(LabelPeer().texts_on_screen, std::vector<std::string>{"shown"});
}

TEST_F(FormTest, AFailureInAnEventIsBoxedAndTheLoopGoesOn) {
  app.SetTitle("Velmorin");
  Create();
  form->tick_failure = "Disk full";
  platform.Post([&] { platform.Timer().Tick(); });
  platform.Post([&] {
    form->tick_failure.clear();
    form->abort_tick = true;
    platform.Timer().Tick();
  });
  platform.Post([&] {
    form->abort_tick = false;
    platform.Timer().Tick();
  });
  app.Run();
  EXPECT_EQ(platform.boxes, (std::vector<Box>{{"Velmorin", "Disk full."}}));
  EXPECT_EQ(LabelPeer().text, "tick 1");
  EXPECT_TRUE(platform.Timer().armed);
}

TEST_F(FormTest, AFailingShowHandlerIsBoxedAndTheWindowShownAllTheSame) {
  app.SetTitle("Velmorin");
  Create();
  form->show_failure = "Access violation!";
  app.Run();
  EXPECT_EQ(platform.boxes, (std::vector<Box>{{"Velmorin", "Access violation!"}}));
  EXPECT_TRUE(Window().visible);
  EXPECT_TRUE(platform.Timer().armed);
}

// The system's announcement of changed settings reaches the application's handler; a failing
// handler is boxed like any other event.
TEST_F(FormTest, AChangeOfSettingsRunsTheApplicationsHandler) {
  Create();
  std::vector<TObject*> senders;
  app.SetOnSettingChange([&](TObject* sender) {
    senders.push_back(sender);
    if (senders.size() == 2) throw Exception("Settings unreadable");
  });
  platform.Post([&] { platform.application_events->SettingsChanged(); });
  platform.Post([&] { platform.application_events->SettingsChanged(); });
  app.Run();
  EXPECT_EQ(senders, (std::vector<TObject*>{&app, &app}));
  EXPECT_EQ(platform.boxes, (std::vector<Box>{{"velmorin", "Settings unreadable."}}));
}

TEST(ApplicationTest, AFailedStartUpShowsTheApplicationErrorBoxAndExitsWithOne) {
  FakePlatform platform;
  platform.refuse_timers = true;
  const int exit_code = RunProgram(platform, [&] {
    TTestForm* form = nullptr;
    TApplication application(platform);
    application.SetTitle("Velmorin");
    application.CreateForm(form, TestDescription());
    application.Run();
  });
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(platform.loops, 0);
  EXPECT_EQ(platform.fatal_boxes,
            (std::vector<Box>{{"Application Error",
                               "Exception EReadError in module velmorin.\n"
                               "Error reading Timer.OnTimer: Not enough timers available."}}));
  EXPECT_TRUE(platform.boxes.empty());
}

TEST(ApplicationTest, TheFailureBoxGivesTheAddressWhereThePlatformHasOne) {
  FakePlatform platform;
  platform.gives_addresses = true;
  const EOutOfResources failure("No window.", reinterpret_cast<const void*>(0x401A2B));
  EXPECT_EQ(StartupFailureText(platform, failure),
            "Exception EOutOfResources in module velmorin at 00401A2B.\nNo window.");
  EXPECT_EQ(StartupFailureText(platform, std::runtime_error("odd")),
            "Exception Exception in module velmorin.\nodd.");
}

TEST(ApplicationTest, ANormalEndExitsWithZero) {
  FakePlatform platform;
  const int exit_code = RunProgram(platform, [&] {
    TTestForm* form = nullptr;
    TApplication application(platform);
    application.CreateForm(form, TestDescription());
    platform.Post([&] { platform.Window().RequestClose(); });
    application.Run();
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(platform.fatal_boxes.empty());
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_TRUE(platform.timers.empty());
}

TEST(WithFullStopTest, AddsAStopOnlyAfterABytePastTheStop) {
  struct Case {
    std::string message, expected;
  };
  for (const Case& c : {
           Case{"Not enough timers available", "Not enough timers available."},
           Case{"Done.", "Done."},
           Case{"trailing space ", "trailing space "},
           Case{"Bang!", "Bang!"},
           Case{"(paren)", "(paren)"},
           Case{"comma,", "comma,"},
           Case{"dash-", "dash-"},
           Case{"slash/", "slash/."},  // '/' sorts right after '.'
           Case{"digit 0", "digit 0."},
           Case{"perch\xC3\xA9", "perch\xC3\xA9."},  // a byte of a UTF-8 sequence
           Case{"", ""},
       }) {
    EXPECT_EQ(WithFullStop(c.message), c.expected) << c.message;
  }
}

}  // namespace
}  // namespace velmorin::forms
