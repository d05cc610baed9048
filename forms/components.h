#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::forms {

// The root of the layer's classes: what event handlers receive as their sender.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event handler: takes the object that raised the event, returns nothing.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A named object that owns the components created through it and destroys them, newest first,
// when it is destroyed.
class TComponent : public TObject {
 public:
  ~TComponent() override { DestroyComponents(); }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 protected:
  // Creates a component owned by this one; T's constructor gets args.
  template <class T, class... Args>
  T& Own(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& created = *component;
    owned_.push_back(std::move(component));
    return created;
  }

  void DestroyComponents() {
    while (!owned_.empty()) owned_.pop_back();
  }

 private:
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};

}  // namespace velmorin::forms
