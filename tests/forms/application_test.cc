/*
 * Drives TApplication on an in-memory backend and reads back from that backend what a user would
 * have met: windows, label texts, message boxes and the exit code. Work queued with Post before
 * Run is carried out inside the loop, so a test can fire ticks, restores or settings changes there
 * and check the recorded boxes once Run returns. Several tests close nothing and count on the
 * fake's loop returning by itself when the queue is used up. Failures in events land in boxes,
 * while failures that leave RunProgram's body land in fatal_boxes.
 */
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
using fake::FakeBackend;

// A system without an entry to leave minimised shows the window normally instead.
TEST(LaunchTest, TheMainWindowIsShownAsTheLaunchAsks) {
  struct Case {
    WindowState launch;
    bool has_application_entry;
    WindowState shown;
  };
  for (const Case& c : {Case{WindowState::Normal, true, WindowState::Normal},
                        Case{WindowState::Maximized, true, WindowState::Maximized},
                        Case{WindowState::Minimized, false, WindowState::Normal}}) {
    TTestForm* form = nullptr;
    // A fresh backend for each case keeps the window and the started_minimized flag of one launch
    // out of the next.
    FakeBackend backend;
    backend.launch_state = c.launch;
    backend.has_application_entry = c.has_application_entry;
    TApplication app{backend};
    app.CreateForm(form, TestDescription());
    app.Run();
    EXPECT_TRUE(backend.Window().visible);
    EXPECT_EQ(backend.Window().state, c.shown);
    EXPECT_FALSE(backend.started_minimized);
  }
}

// The show handler runs at the restore, not at the launch: the label still reads "Label1" while
// the window is hidden, and "shown" is the one text that ever reaches the screen.
TEST_F(FormTest, LaunchedMinimisedTheWindowWaitsForTheRestore) {
  backend.launch_state = WindowState::Minimized;
  Create();
  backend.Post([&] {
    EXPECT_TRUE(backend.started_minimized);
    EXPECT_FALSE(Window().visible);
    EXPECT_EQ(LabelPeer().text, "Label1");
    backend.application_events->Restored();
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Window().state, WindowState::Normal);
  });
  app.Run();
  EXPECT_EQ(LabelPeer().texts_on_screen, std::vector<std::string>{"shown"});
}

// Three ticks: the first throws and is boxed, the second aborts and leaves no box, the third
// succeeds. The label ends at "tick 1" because neither of the first two got as far as counting.
TEST_F(FormTest, AFailureInAnEventIsBoxedAndTheLoopGoesOn) {
  app.SetTitle("Velmorin");
  Create();
  form->tick_failure = "Disk full";
  backend.Post([&] { backend.Timer().Tick(); });
  backend.Post([&] {
    form->tick_failure.clear();
    form->abort_tick = true;
    backend.Timer().Tick();
  });
  backend.Post([&] {
    form->abort_tick = false;
    backend.Timer().Tick();
  });
  app.Run();
  EXPECT_EQ(backend.boxes, (std::vector<Box>{{"Velmorin", "Disk full."}}));
  EXPECT_EQ(LabelPeer().text, "tick 1");
  EXPECT_TRUE(backend.Timer().armed);
}

TEST_F(FormTest, AFailingShowHandlerIsBoxedAndTheWindowShownAllTheSame) {
  app.SetTitle("Velmorin");
  Create();
  form->show_failure = "Access violation!";
  app.Run();
  // The text keeps its '!' without a full stop, since '!' sorts before '.'.
  EXPECT_EQ(backend.boxes, (std::vector<Box>{{"Velmorin", "Access violation!"}}));
  EXPECT_TRUE(Window().visible);
  EXPECT_TRUE(backend.Timer().armed);
}

// The system's announcement of changed settings reaches the application's handler; a failing
// handler is boxed like any other event.
TEST_F(FormTest, AChangeOfSettingsRunsTheApplicationsHandler) {
  Create();
  std::vector<TObject*> senders;
  app.SetOnSettingChange([&](TObject* sender) {
    senders.push_back(sender);
    // The sender is recorded before the throw, so the failing second call still shows up in the
    // list. No title was set, hence the box caption "velmorin".
    if (senders.size() == 2) throw Exception("Settings unreadable");
  });
  backend.Post([&] { backend.application_events->SettingsChanged(); });
  backend.Post([&] { backend.application_events->SettingsChanged(); });
  app.Run();
  EXPECT_EQ(senders, (std::vector<TObject*>{&app, &app}));
  EXPECT_EQ(backend.boxes, (std::vector<Box>{{"velmorin", "Settings unreadable."}}));
}

TEST(ApplicationTest, AFailedStartUpShowsTheApplicationErrorBoxAndExitsWithOne) {
  FakeBackend backend;
  const int exit_code = RunProgram(backend, [&] {
    TApplication application(backend);
    application.SetTitle("Velmorin");
    // Thrown before Run, so no loop starts; the application is destroyed while the exception
    // unwinds to RunProgram.
    throw EReadError("Error reading TestForm.Bounds: Invalid property value");
  });
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(backend.loops, 0);
  EXPECT_EQ(backend.fatal_boxes,
            (std::vector<Box>{{"Application Error",
                               "Exception EReadError in module velmorin.\n"
                               "Error reading TestForm.Bounds: Invalid property value."}}));
  EXPECT_TRUE(backend.boxes.empty());
}

TEST(ApplicationTest, TheFailureBoxGivesTheAddressWhereThePlatformHasOne) {
  FakeBackend backend;
  backend.gives_addresses = true;
  // The address is written as eight hexadecimal digits, so 0x401A2B becomes 00401A2B.
  const EOutOfResources failure("No window.", reinterpret_cast<const void*>(0x401A2B));
  EXPECT_EQ(StartupFailureText(backend, failure),
            "Exception EOutOfResources in module velmorin at 00401A2B.\nNo window.");
  // An exception from outside the layer is reported under the plain name Exception and without an
  // address, even where the platform gives them.
  EXPECT_EQ(StartupFailureText(backend, std::runtime_error("odd")),
            "Exception Exception in module velmorin.\nodd.");
}

TEST(ApplicationTest, ANormalEndExitsWithZero) {
  FakeBackend backend;
  const int exit_code = RunProgram(backend, [&] {
    TTestForm* form = nullptr;
    TApplication application(backend);
    application.CreateForm(form, TestDescription());
    backend.Post([&] { backend.Window().RequestClose(); });
    application.Run();
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(backend.fatal_boxes.empty());
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_TRUE(backend.timers.empty());
}

// The last byte decides: a stop is added when it is greater than '.' (0x2E). So '/' (0x2F) gets
// one, '-' (0x2D) does not. The comparison has to be unsigned: the final byte 0xA9 is 169 that
// way, but -87 as a signed char, which would lose the stop.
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
