#pragma once

#include <exception>
#include <string>

namespace velmorin::forms {

// The failures the form layer raises. Each knows its class name, which the box for a failure that
// ends the program shows, and the code address where it was raised.
class Exception : public std::exception {
 public:
  [[gnu::noinline]] explicit Exception(std::string message);
  Exception(std::string message, const void* address);

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  const void* Address() const { return address_; }
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
  const void* address_;
};

// The silent failure: it unwinds like any other but no box ever shows it.
class EAbort : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EAbort"; }
};

// The system refused a resource: a timer (TTimer raises it when it cannot be armed).
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EOutOfResources"; }
};

// A form description could not be read: "Error reading <control>.<property>: <reason>".
class EReadError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EReadError"; }
};

}  // namespace velmorin::forms
