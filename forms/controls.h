#pragma once

#include <memory>
#include <optional>
#include <string>

#include "forms/backend.h"
#include "forms/components.h"
#include "forms/layout.h"

namespace velmorin::forms {

class TForm;

// A control on a form: a place in the form's (unscrolled) client coordinates, a caption and a
// font, shown through its native peer.
class TControl : public TComponent {
 public:
  // Place, size and font in the present scale; each later scale is worked out from what was set,
  // not from the last result.
  const Rect& BoundsRect() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const TFont& Font() const { return font_; }
  // Gives the control a font of its own.
  void SetFont(TFont font);
  TForm& Parent() const { return parent_; }

  // Lays the control out at scale: place, size and (with a font of its own) font.
  void ScaleTo(Scale scale);
  // The form's font changed; controls that use it take it over.
  void FormFontChanged(const TFont& font);
  // Whether the control takes the keyboard focus, and the order in which it does.
  virtual bool CanFocus() const { return false; }
  virtual int TabOrder() const { return 0; }
  virtual void SetFocus() {}
  // Puts the peer where the control lies in the form's viewport, scrolled by offset.
  void Place(Point offset);

 protected:
  TControl(TForm& parent, std::unique_ptr<ControlPeer> peer);
  // The size the control gives itself (a label: its text's), if it sizes itself.
  virtual std::optional<Size> FittedSize() const { return std::nullopt; }
  // The control uses its form's font until it is given one of its own.
  void UseParentFont() { parent_font_ = true; }

 private:
  // Until its form is laid out, a control only keeps what it is given.
  bool FormLaidOut() const;
  std::optional<Size> Fitted() const { return FormLaidOut() ? FittedSize() : std::nullopt; }
  void ApplyBounds(const Rect& bounds);
  void ApplyFont(TFont font);
  void Refit(std::optional<Size> size);

  TForm& parent_;
  std::unique_ptr<ControlPeer> peer_;
  Rect bounds_;
  std::string caption_;
  TFont font_;
  bool parent_font_ = false;
  // The font the peer has; nothing until it is given one.
  std::optional<TFont> peer_font_;
  // What was last set, and the scale it was set at.
  Scale scale_;
  Rect set_bounds_;
  Scale bounds_scale_;
  TFont set_font_;
  Scale font_scale_;
};

// A one-line text that sizes itself to its caption (AutoSize).
class TLabel : public TControl {
 public:
  explicit TLabel(TForm& parent);

 protected:
  std::optional<Size> FittedSize() const override;

 private:
  // The last text measured: a layout asks for the same size more than once.
  struct Measured {
    TFont font;
    std::string text;
    Size size;
  };
  mutable std::optional<Measured> measured_;
};

// A push button: the control that takes the keyboard focus.
class TButton : public TControl, private ButtonEvents {
 public:
  explicit TButton(TForm& parent);

  int TabOrder() const override { return tab_order_; }
  void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
  void SetOnClick(TNotifyEvent handler) { on_click_ = std::move(handler); }
  // Presses the button: runs its click handler.
  void Click();
  bool CanFocus() const override { return true; }
  void SetFocus() override;

 private:
  TButton(TForm& parent, ButtonPeer* peer);
  void Clicked() override;
  bool KeyPressed(Key key, Modifiers modifiers) override;

  ButtonPeer* button_peer_;
  int tab_order_ = 0;
  TNotifyEvent on_click_;
};

}  // namespace velmorin::forms
