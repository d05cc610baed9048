#include "forms/exceptions.h"

#include <utility>

namespace velmorin::forms {

// Not inlined, so that the return address lies in the code that raised the failure.
Exception::Exception(std::string message)
    : message_(std::move(message)), address_(__builtin_return_address(0)) {}

Exception::Exception(std::string message, const void* address)
    : message_(std::move(message)), address_(address) {}

}  // namespace velmorin::forms
