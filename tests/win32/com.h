#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <oleauto.h>

#include <string>

#include <gtest/gtest.h>

#include "winapi/utf16.h"

// COM as the tests use it from a screen reader's side.
namespace velmorin::driver {

// A COM interface pointer, released at the end.
template <class Interface>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** Out() { return &pointer_; }
  void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// COM on the test's thread, as a screen reader has it on its own.
class ComApartment {
 public:
  ComApartment() { EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  ~ComApartment() { CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

// The text, freed.
inline std::string TakeBstr(BSTR text) {
  std::string utf8 = text == nullptr ? std::string() : winapi::ToUtf8(text);
  SysFreeString(text);
  return utf8;
}

}  // namespace velmorin::driver
