#pragma once

#include <windows.h>
// After windows.h, whose types they use.
#include <oaidl.h>
#include <uiautomationclient.h>

// The little of UI Automation's client side the tests use, which mingw-w64's headers do not
// declare: the class and its interfaces' IDs, and each interface's methods in their table's order,
// as Microsoft documents them, up to the last one called. The slots before it are there only to
// keep that order. Wine 10 has GetCurrentPropertyValueEx but answers GetCurrentPropertyValue
// with E_NOTIMPL: the tests ask the first.
namespace velmorin::driver::uia {

// COM objects are released, never deleted: their interfaces have no destructor to make virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// {ff48dba4-60ef-4201-aa87-54103eef594e}
constexpr CLSID kAutomationClass = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// {30cbe57d-d9d0-452a-ab13-7ac5ac4825ee}
constexpr IID kAutomationInterface = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};

// UiaRootObjectId: what WM_GETOBJECT's object ID is when UI Automation asks a window for a
// provider of its own.
constexpr LPARAM kRootObjectId = -25;

// IUIAutomationElement
struct Element : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindFirst(int scope, IUnknown* condition, Element** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, IUnknown* condition, IUnknown** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int scope, IUnknown* condition,
                                                        IUnknown* cache, Element** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(int scope, IUnknown* condition,
                                                      IUnknown* cache, IUnknown** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUnknown* cache, Element** updated) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID property,
                                                            VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PROPERTYID property,
                                                              BOOL ignore_default,
                                                              VARIANT* value) = 0;
};

// IUIAutomation
struct Automation : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CompareElements(Element* first, Element* second,
                                                    BOOL* same) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY* first, SAFEARRAY* second,
                                                      BOOL* same) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRootElement(Element** root) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, Element** element) = 0;
};

#pragma GCC diagnostic pop

}  // namespace velmorin::driver::uia
