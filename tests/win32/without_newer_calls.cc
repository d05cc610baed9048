#include "winapi/newer_calls.h"

// Linked into a test build of the program in place of the real lookup: this Windows has none of
// the calls newer than Windows 7, so that each goes through its older stand-in. The program as
// shipped never contains it.
namespace velmorin::winapi {

void* SystemProcedure(const wchar_t* /*dll*/, const char* /*name*/) { return nullptr; }

}  // namespace velmorin::winapi
