#include "forms/controls.h"

#include <utility>

#include "forms/application.h"
#include "forms/exceptions.h"
#include "forms/form.h"

namespace velmorin::forms {

TControl::TControl(TForm& parent, std::unique_ptr<ControlPeer> peer)
    : parent_(parent), peer_(std::move(peer)) {}

void TControl::SetBounds(const Rect& bounds) {
  set_bounds_ = bounds;
  bounds_scale_ = scale_;
  ApplyBounds(bounds);
}

bool TControl::FormLaidOut() const { return parent_.LaidOut(); }

void TControl::ApplyBounds(const Rect& bounds) {
  bounds_ = bounds;
  if (const auto size = Fitted()) {
    bounds_.width = size->width;
    bounds_.height = size->height;
  }
  parent_.ControlMoved(*this);
}

void TControl::Refit(std::optional<Size> size) {
  if (!size || (size->width == bounds_.width && size->height == bounds_.height)) return;
  bounds_.width = size->width;
  bounds_.height = size->height;
  parent_.ControlMoved(*this);
}

// A native control may draw its new text at once, in the box it has at that moment: one that grows
// takes its new size first, one that shrinks keeps its old size until the text is in. Either way
// the whole text is on screen as soon as it is drawn.
void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  const std::optional<Size> size = Fitted();
  const bool grows = size && (size->width > bounds_.width || size->height > bounds_.height);
  if (grows) Refit(size);
  peer_->SetText(caption_);
  if (!grows) Refit(size);
}

void TControl::SetFont(TFont font) {
  parent_font_ = false;
  set_font_ = font;
  font_scale_ = scale_;
  ApplyFont(std::move(font));
}

void TControl::ApplyFont(TFont font) {
  font_ = std::move(font);
  if (!FormLaidOut() || peer_font_ == font_) return;
  peer_->SetFont(font_);
  peer_font_ = font_;
  Refit(Fitted());
}

void TControl::FormFontChanged(const TFont& font) {
  if (parent_font_) ApplyFont(font);
}

void TControl::ScaleTo(Scale scale) {
  scale_ = scale;
  if (!parent_font_) {
    TFont font = set_font_;
    font.size = Between(font_scale_, scale).Apply(font.size);
    ApplyFont(std::move(font));
  }
  ApplyBounds(Between(bounds_scale_, scale).Apply(set_bounds_));
}

void TControl::Place(Point offset) {
  peer_->SetBounds(
      {bounds_.left - offset.x, bounds_.top - offset.y, bounds_.width, bounds_.height});
}

TLabel::TLabel(TForm& parent) : TControl(parent, parent.Peer().CreateLabel()) {}

std::optional<Size> TLabel::FittedSize() const {
  if (!measured_ || measured_->font != Font() || measured_->text != Caption()) {
    measured_ = Measured{Font(), Caption(), Parent().Backend().TextExtent(Font(), Caption())};
  }
  return measured_->size;
}

// The peer is made before the control is complete; it only keeps the reference to the events.
TButton::TButton(TForm& parent) : TButton(parent, parent.Peer().CreateButton(*this).release()) {}

TButton::TButton(TForm& parent, ButtonPeer* peer)
    : TControl(parent, std::unique_ptr<ControlPeer>(peer)), button_peer_(peer) {
  UseParentFont();
}

void TButton::Click() {
  if (on_click_) on_click_(this);
}

void TButton::SetFocus() { button_peer_->SetFocus(); }

void TButton::Clicked() {
  Parent().Application().Dispatch([this] { Click(); });
}

// Space presses with Shift or Ctrl held too; with Alt held it is a system keystroke (on Windows
// the key of the window's menu), not a press.
bool TButton::KeyPressed(Key key, Modifiers modifiers) {
  const bool plain = !modifiers.shift && !modifiers.control && !modifiers.alt;
  if ((key == Key::Enter && plain) || (key == Key::Space && !modifiers.alt)) {
    Parent().Application().Dispatch([this] { Click(); });
    return true;
  }
  return false;
}

}  // namespace velmorin::forms
