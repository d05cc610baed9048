#include "forms/form.h"

#include <algorithm>
#include <utility>

#include "forms/application.h"
#include "forms/exceptions.h"

namespace velmorin::forms {

FieldBase::FieldBase(TForm* form, const char* name) : name_(name) { form->RegisterField(*this); }

void FieldBase::BindComponent(TComponent& component) {
  if (component_ != nullptr) throw Exception("Field " + std::string(name_) + " is bound twice");
  component_ = &component;
}

TForm::TForm(TApplication& application)
    : application_(application),
      backend_(application.Backend()),
      peer_(backend_.CreateWindow(*this)),
      placing_(backend_, *peer_, [this] { FocusControl(); }) {}

// The controls' peers go before the window's.
TForm::~TForm() { DestroyComponents(); }

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  peer_->SetCaption(caption_);
}

void TForm::SetDesignBounds(const Rect& outer) { design_bounds_ = outer; }

void TForm::SetFont(TFont font) {
  design_font_ = font;
  font_ = std::move(font);
}

TLabel& TForm::CreateLabel() {
  TLabel& label = Own<TLabel>(*this);
  controls_.push_back(&label);
  return label;
}

TButton& TForm::CreateButton() {
  TButton& button = Own<TButton>(*this);
  controls_.push_back(&button);
  button.FormFontChanged(font_);
  return button;
}

TTimer& TForm::CreateTimer() { return Own<TTimer>(*this); }

void TForm::Loaded(int design_pixels_per_inch, int design_line_height) {
  for (const FieldBase* field : fields_) {
    if (!field->Bound()) {
      throw EReadError("Error reading " + Name() + "." + field->Name() +
                       ": No control of that name");
    }
  }

  design_pixels_per_inch_ = design_pixels_per_inch;
  design_line_height_ = design_line_height;
  // Placed before it is laid out, which measures text and takes a while: where the system tells a
  // window's frame only when asked, the backend can ask meanwhile.
  placing_.PlaceAtDesign({design_bounds_.left, design_bounds_.top});
  const std::optional<int> window_density = peer_->PixelsPerInch();
  const int pixels_per_inch = window_density ? *window_density : backend_.PixelsPerInch();
  const ScreenScaling scaling = ScalingFor(pixels_per_inch);
  const Size inner = DesignInnerSize(scaling.controls);
  peer_->SetInnerSize(inner);
  LayOut(scaling, pixels_per_inch, inner);
}

ScreenScaling TForm::ScalingFor(int pixels_per_inch) const {
  return ScaleForScreen(design_font_, design_pixels_per_inch_, design_line_height_, pixels_per_inch,
                        backend_);
}

Size TForm::DesignInnerSize(Scale scale) const {
  return scale.Apply(ClassicInnerSize({design_bounds_.width, design_bounds_.height}));
}

void TForm::LayOut(const ScreenScaling& scaling, int pixels_per_inch, Size inner) {
  const Scale change = Between(scale_, scaling.controls);
  pixels_per_inch_ = pixels_per_inch;
  font_ = scaling.window_font;
  scale_ = scaling.controls;
  laid_out_ = true;
  {
    // Everything is placed once, below, when all of it is known.
    struct Flag {
      bool& flag;
      explicit Flag(bool& f) : flag(f) { flag = true; }
      ~Flag() { flag = false; }
    } laying_out(laying_out_);
    for (TControl* control : controls_) {
      control->FormFontChanged(font_);
      control->ScaleTo(scale_);
    }
  }

  inner_ = inner;
  // The content stays scrolled to the same part of it.
  offset_ = {change.Apply(offset_.x), change.Apply(offset_.y)};
  for (TControl* control : controls_) control->Place(offset_);
  UpdateScrollBars(offset_);
}

void TForm::ShowState(WindowState state) {
  if (!visible_) {
    // Before the window is on screen, so that it never shows what it held before.
    application_.Dispatch([this] {
      if (on_show_) on_show_(this);
    });
    visible_ = true;
  }
  placing_.Show(state, position_ == TPosition::poDesktopCenter, inner_);
}

void TForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  placing_.Hide();
}

void TForm::Close() {
  if (application_.MainForm() == this) {
    application_.Terminate();
  } else {
    Hide();
  }
}

Rect TForm::BoundsRect() const {
  const WindowFrame told = peer_->Frame();
  const Margins frame = told.state == FrameState::Known ? told.margins : Margins{};
  const Point place = placing_.Place();
  return {place.x, place.y, inner_.width + frame.left + frame.right,
          inner_.height + frame.top + frame.bottom};
}

void TForm::ControlMoved(TControl& control) {
  if (!laid_out_ || laying_out_) return;  // LayOut places everything once it is all known.
  control.Place(offset_);
  UpdateScrollBars(offset_);
}

void TForm::UpdateScrollBars(Point wanted) {
  Size content;
  for (const TControl* control : controls_) {
    content.width = std::max(content.width, control->BoundsRect().Right());
    content.height = std::max(content.height, control->BoundsRect().Bottom());
  }
  const ScrollLayout layout = LayOutScrollBars(inner_, content, ScrollBarThickness(), wanted);
  if (layout.horizontal != horizontal_ || layout.vertical != vertical_) {
    horizontal_ = layout.horizontal;
    vertical_ = layout.vertical;
    peer_->SetScrollBars(horizontal_, vertical_);
  }
  if (layout.offset != offset_) {
    offset_ = layout.offset;
    for (TControl* control : controls_) control->Place(offset_);
  }
}

void TForm::FocusControl() {
  TControl* first = nullptr;
  for (TControl* control : controls_) {
    if (control->CanFocus() && (first == nullptr || control->TabOrder() < first->TabOrder())) {
      first = control;
    }
  }
  if (first != nullptr) first->SetFocus();
}

void TForm::CloseRequested() {
  application_.Dispatch([this] { Close(); });
}

// Gone for good: for the layer, the window was closed.
void TForm::Destroyed() {
  application_.Dispatch([this] { Close(); });
}

void TForm::Resized(Size inner) {
  application_.Dispatch([&] {
    inner_ = inner;
    UpdateScrollBars(offset_);
  });
}

void TForm::Scrolled(Orientation orientation, int position) {
  application_.Dispatch([&] {
    Point wanted = offset_;
    (orientation == Orientation::Horizontal ? wanted.x : wanted.y) = position;
    UpdateScrollBars(wanted);
  });
}

void TForm::Activated() {
  application_.Dispatch([this] { FocusControl(); });
}

void TForm::FrameChanged(Margins frame) {
  application_.Dispatch([&] { placing_.FrameChanged(frame, inner_); });
}

void TForm::ShownAt(Point outer) {
  application_.Dispatch([&] { placing_.ShownAt(outer); });
}

// Asked before the system moves the window to a screen of another density: the size it should
// give the window there. Nothing changes yet.
Size TForm::InnerSizeFor(int pixels_per_inch) {
  Size inner = inner_;
  application_.Dispatch([&] {
    if (laid_out_ && pixels_per_inch > 0) {
      inner = DesignInnerSize(ScalingFor(pixels_per_inch).controls);
    }
  });
  return inner;
}

// The backend has given the window the place and size the system chose for the new density; the
// layout follows it from the design values, so that a return to a density gives back its layout,
// and the window keeps the size it was given.
void TForm::DensityChanged(int pixels_per_inch, Size inner) {
  application_.Dispatch([&] {
    if (!laid_out_ || pixels_per_inch <= 0) return;
    if (pixels_per_inch == pixels_per_inch_) {
      inner_ = inner;
      UpdateScrollBars(offset_);
      return;
    }
    LayOut(ScalingFor(pixels_per_inch), pixels_per_inch, inner);
  });
}

// The screen's only where the window has none of its own: asked at every change of the layout.
Size TForm::ScrollBarThickness() const {
  if (const std::optional<Size> own = peer_->ScrollBarThickness()) return *own;
  return backend_.ScrollBarThickness();
}

}  // namespace velmorin::forms
