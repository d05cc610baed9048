#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "forms/backend.h"
#include "forms/controls.h"
#include "forms/exceptions.h"
#include "forms/form.h"
#include "forms/timer.h"

// A form's description: its settings and its controls, in creation order, as one table kept
// beside the form class. Fields and handlers are named by member pointers, so a name that the
// class lacks does not compile; the reader reports, by control and property, every other name
// that binds to nothing.
namespace velmorin::forms {

// A member of a form class together with its name as the description shows it.
template <class Member>
struct Named {
  std::string_view name;
  Member member = nullptr;
};
template <class Member>
Named(const char*, Member) -> Named<Member>;

// Names a member of Class by its own name.
#define VELMORIN_MEMBER(Class, name) \
  ::velmorin::forms::Named { #name, &Class::name }

template <class Form>
using Handler = Named<void (Form::*)(TObject*)>;
template <class Form, class Control>
using FieldOf = Named<Field<Control> Form::*>;

template <class Form>
struct LabelDescription {
  FieldOf<Form, TLabel> field;
  Rect bounds;
  std::string_view caption;
  TFont font;
};

// A button uses its form's font.
template <class Form>
struct ButtonDescription {
  FieldOf<Form, TButton> field;
  Rect bounds;
  std::string_view caption;
  int tab_order = 0;
  Handler<Form> on_click;
};

template <class Form>
struct TimerDescription {
  FieldOf<Form, TTimer> field;
  unsigned interval = 1000;
  bool enabled = true;
  Handler<Form> on_timer;
};

template <class Form>
using ControlDescription =
    std::variant<LabelDescription<Form>, ButtonDescription<Form>, TimerDescription<Form>>;

template <class Form>
struct FormDescription {
  std::string_view name;
  Rect bounds;  // outer place and size
  std::string_view caption;
  TFont font;
  TPosition position = TPosition::poDesigned;
  Handler<Form> on_show;
  int pixels_per_inch = 96;  // the density and the window font's line height of the layout
  int line_height = 13;
  std::vector<ControlDescription<Form>> controls = {};
};

namespace reading {

// Sets one property; a failure of the layer becomes "Error reading <component>.<property>: ...".
template <class F>
void Property(std::string_view component, std::string_view property, F&& set) {
  try {
    set();
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& failure) {
    throw EReadError("Error reading " + std::string(component) + "." + std::string(property) +
                         ": " + failure.Message(),
                     failure.Address());
  }
}

template <class Form>
TNotifyEvent Bind(Form& form, const Handler<Form>& handler) {
  if (handler.member == nullptr) return {};
  return [&form, method = handler.member](TObject* sender) { (form.*method)(sender); };
}

template <class Form, class Control>
Control& Create(Form& form, const FieldOf<Form, Control>& field, Control& (TForm::*create)()) {
  Control* control = nullptr;
  Property(field.name, "Name", [&] {
    if (field.member == nullptr) throw Exception("Field " + std::string(field.name) + " not found");
    control = &(form.*create)();
    control->SetName(std::string(field.name));
    (form.*(field.member)).Bind(*control);
  });
  return *control;
}

template <class Form>
void Read(Form& form, const LabelDescription<Form>& d) {
  TLabel& label = Create(form, d.field, &TForm::CreateLabel);
  Property(d.field.name, "Bounds", [&] { label.SetBounds(d.bounds); });
  Property(d.field.name, "Font", [&] { label.SetFont(d.font); });
  Property(d.field.name, "Caption", [&] { label.SetCaption(std::string(d.caption)); });
}

template <class Form>
void Read(Form& form, const ButtonDescription<Form>& d) {
  TButton& button = Create(form, d.field, &TForm::CreateButton);
  Property(d.field.name, "Bounds", [&] { button.SetBounds(d.bounds); });
  Property(d.field.name, "Caption", [&] { button.SetCaption(std::string(d.caption)); });
  Property(d.field.name, "TabOrder", [&] { button.SetTabOrder(d.tab_order); });
  Property(d.field.name, "OnClick", [&] { button.SetOnClick(Bind(form, d.on_click)); });
}

template <class Form>
void Read(Form& form, const TimerDescription<Form>& d) {
  TTimer& timer = Create(form, d.field, &TForm::CreateTimer);
  Property(d.field.name, "Interval", [&] { timer.SetInterval(d.interval); });
  Property(d.field.name, "Enabled", [&] { timer.SetEnabled(d.enabled); });
  Property(d.field.name, "OnTimer", [&] { timer.SetOnTimer(Bind(form, d.on_timer)); });
}

}  // namespace reading

// Reads the description into a form under construction: its settings, then its controls in
// order, then the layout for this screen. Throws EReadError.
template <class Form>
void ReadForm(Form& form, const FormDescription<Form>& d) {
  form.SetName(std::string(d.name));
  reading::Property(d.name, "Bounds", [&] { form.SetDesignBounds(d.bounds); });
  reading::Property(d.name, "Caption", [&] { form.SetCaption(std::string(d.caption)); });
  reading::Property(d.name, "Font", [&] { form.SetFont(d.font); });
  reading::Property(d.name, "Position", [&] { form.SetPosition(d.position); });
  reading::Property(d.name, "OnShow", [&] { form.SetOnShow(reading::Bind(form, d.on_show)); });
  for (const auto& control : d.controls) {
    std::visit([&](const auto& description) { reading::Read(form, description); }, control);
  }
  form.Loaded(d.pixels_per_inch, d.line_height);
}

}  // namespace velmorin::forms
