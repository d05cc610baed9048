#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/form_description.h"
#include "tests/forms/fake_backend.h"

// A small form of the same shape as the program's, read from the description it is given, and a
// fixture that makes it on the fake backend.
namespace velmorin::forms {

class TTestForm : public TForm {
 public:
  TTestForm(TApplication& owner, const FormDescription<TTestForm>& description) : TForm(owner) {
    ReadForm(*this, description);
  }

  VELMORIN_FIELD(TLabel, TopLabel);
  VELMORIN_FIELD(TButton, OkButton);
  VELMORIN_FIELD(TTimer, Timer);

  void TimerTimer(TObject* sender) {
    senders.push_back(sender);
    if (on_tick) on_tick();
    if (!tick_failure.empty()) throw Exception(tick_failure);
    if (abort_tick) throw EAbort("silent");
    TopLabel->SetCaption("tick " + std::to_string(++ticks));
  }
  void OkButtonClick(TObject* /*sender*/) { Close(); }
  void FormShow(TObject* /*sender*/) {
    if (!show_failure.empty()) throw std::runtime_error(show_failure);
    TopLabel->SetCaption("shown");
  }

  int ticks = 0;
  std::vector<TObject*> senders;
  // Runs at the start of each tick.
  std::function<void()> on_tick;
  std::string tick_failure;
  bool abort_tick = false;
  std::string show_failure;
};

// The inner area of the description's 385 x 118 window at its own density: the classic frame off.
constexpr Size kTestInner{377, 91};

inline FormDescription<TTestForm> TestDescription() {
  using Form = TTestForm;
  return {
      .name = "TestForm",
      .bounds = {340, 375, 385, 118},
      .caption = "Test....",
      .font = {"MS Sans Serif", 11, FontStyle::Regular},
      .position = TPosition::poDesktopCenter,
      .on_show = VELMORIN_MEMBER(Form, FormShow),
      .controls =
          {
              LabelDescription<Form>{.field = VELMORIN_MEMBER(Form, TopLabel),
                                     .bounds = {16, 8, 51, 19},
                                     .caption = "Label1",
                                     .font = {"Arial", 16, FontStyle::Bold}},
              ButtonDescription<Form>{.field = VELMORIN_MEMBER(Form, OkButton),
                                      .bounds = {264, 56, 75, 25},
                                      .caption = "Chiudi",
                                      .on_click = VELMORIN_MEMBER(Form, OkButtonClick)},
              TimerDescription<Form>{.field = VELMORIN_MEMBER(Form, Timer),
                                     .on_timer = VELMORIN_MEMBER(Form, TimerTimer)},
          },
  };
}

// Reading the description fails with message, and nothing of the form is left.
inline void ExpectReadError(const FormDescription<TTestForm>& description,
                            const std::string& message, bool refuse_timers = false) {
  fake::FakeBackend backend;
  backend.refuse_timers = refuse_timers;
  TApplication app{backend};
  TTestForm* form = nullptr;
  try {
    app.CreateForm(form, description);
    ADD_FAILURE() << "no failure, expected " << message;
  } catch (const EReadError& failure) {
    EXPECT_EQ(failure.Message(), message);
    EXPECT_STREQ(failure.ClassName(), "EReadError");
  }
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(app.MainForm(), nullptr);
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_TRUE(backend.timers.empty());
}

class FormTest : public ::testing::Test {
 protected:
  TTestForm& Create(const FormDescription<TTestForm>& description = TestDescription()) {
    app.CreateForm(form, description);
    return *form;
  }
  fake::FakeWindow& Window() { return backend.Window(); }
  fake::FakeControl& LabelPeer() { return *Window().Control(0); }
  fake::FakeControl& ButtonPeer() { return *Window().Control(1); }

  TTestForm* form = nullptr;  // outlives the application, which resets it
  fake::FakeBackend backend;
  TApplication app{backend};
};

}  // namespace velmorin::forms
