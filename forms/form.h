#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forms/backend.h"
#include "forms/components.h"
#include "forms/controls.h"
#include "forms/layout.h"
#include "forms/placing.h"
#include "forms/timer.h"

namespace velmorin::forms {

class TApplication;
class TForm;

enum class TPosition { poDesigned, poDesktopCenter };

// A field of a form class that its form description binds to a control. Each field registers
// itself with its form, so that reading the description can tell which fields stayed unbound.
class FieldBase {
 public:
  FieldBase(TForm* form, const char* name);
  FieldBase(const FieldBase&) = delete;
  FieldBase& operator=(const FieldBase&) = delete;
  ~FieldBase() = default;

  const char* Name() const { return name_; }
  bool Bound() const { return component_ != nullptr; }

 protected:
  void BindComponent(TComponent& component);
  TComponent* component_ = nullptr;

 private:
  const char* name_;
};

template <class T>
class Field : public FieldBase {
 public:
  using FieldBase::FieldBase;
  T* operator->() const { return static_cast<T*>(component_); }
  T& operator*() const { return *static_cast<T*>(component_); }
  T* get() const { return static_cast<T*>(component_); }
  void Bind(T& control) { BindComponent(control); }
};

// Declares a field of a form class under its own name.
#define VELMORIN_FIELD(Class, name) \
  ::velmorin::forms::Field<Class> name { this, #name }

// A top-level window holding controls. Created hidden; its form description gives its settings
// and controls, and the layer lays them out for the screen.
class TForm : public TComponent, private WindowEvents {
 public:
  explicit TForm(TApplication& application);
  ~TForm() override;

  TApplication& Application() const { return application_; }
  forms::Backend& Backend() const { return backend_; }

  // Settings, as the form description gives them.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // Outer place and size at design time; the inner area follows from them.
  void SetDesignBounds(const Rect& outer);
  // The window's font: as laid out for the screen once loaded; SetFont gives the design's.
  const TFont& Font() const { return font_; }
  void SetFont(TFont font);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  void SetOnShow(TNotifyEvent handler) { on_show_ = std::move(handler); }

  // Creation of the controls, in stacking order; the form owns them.
  TLabel& CreateLabel();
  TButton& CreateButton();
  TTimer& CreateTimer();

  // The end of reading: every field bound, then the layout scaled for the window's screen. The
  // layout is drawn at design_pixels_per_inch for a window font whose lines are
  // design_line_height pixels high.
  void Loaded(int design_pixels_per_inch, int design_line_height);

  // Shows the window (running the show handler first when it was hidden).
  void Show() { ShowState(WindowState::Normal); }
  void ShowState(WindowState state);
  void Hide();
  // Closes the window; closing the main window ends the application.
  void Close();

  bool Visible() const { return visible_; }
  // Outer place (as last set by the layer) and size (inner area plus the frame as known).
  Rect BoundsRect() const;
  Size ClientSize() const { return inner_; }
  // Whether the layout was made (the controls are fitted and placed from then on).
  bool LaidOut() const { return laid_out_; }
  // The density the window is laid out for, and the scale of its controls there.
  int PixelsPerInch() const { return pixels_per_inch_; }
  Scale ControlScale() const { return scale_; }
  Point ScrollOffset() const { return offset_; }

  WindowPeer& Peer() const { return *peer_; }

  // For controls: a control changed its size or place.
  void ControlMoved(TControl& control);
  // For fields: registration of a field declared by the form class.
  void RegisterField(FieldBase& field) { fields_.push_back(&field); }

 private:
  void CloseRequested() override;
  void Destroyed() override;
  void Resized(Size inner) override;
  void Scrolled(Orientation orientation, int position) override;
  void Activated() override;
  void FrameChanged(Margins frame) override;
  void ShownAt(Point outer) override;
  Size InnerSizeFor(int pixels_per_inch) override;
  void DensityChanged(int pixels_per_inch, Size inner) override;
  // The window font and the controls from their design values, for a screen of pixels_per_inch,
  // in an inner area of the given size.
  void LayOut(const ScreenScaling& scaling, int pixels_per_inch, Size inner);
  ScreenScaling ScalingFor(int pixels_per_inch) const;
  // The inner area the layout gives the window at that scale.
  Size DesignInnerSize(Scale scale) const;
  Size ScrollBarThickness() const;

  void UpdateScrollBars(Point wanted);
  void FocusControl();

  TApplication& application_;
  forms::Backend& backend_;
  std::unique_ptr<WindowPeer> peer_;
  Placing placing_;
  std::vector<TControl*> controls_;
  std::vector<FieldBase*> fields_;

  std::string caption_;
  Rect design_bounds_;
  TFont design_font_;
  TFont font_;
  int design_pixels_per_inch_ = 96;
  int design_line_height_ = 13;
  int pixels_per_inch_ = 96;
  TPosition position_ = TPosition::poDesigned;
  TNotifyEvent on_show_;

  Scale scale_;
  Size inner_;
  ScrollBar horizontal_;
  ScrollBar vertical_;
  Point offset_;
  bool laid_out_ = false;
  bool laying_out_ = false;
  bool visible_ = false;
};

}  // namespace velmorin::forms
