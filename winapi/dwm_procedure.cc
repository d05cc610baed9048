#include "winapi/desktop_composition.h"
#include "winapi/newer_calls.h"

namespace velmorin::winapi {

void* DwmProcedure(const char* name) { return SystemProcedure(L"dwmapi.dll", name); }

}  // namespace velmorin::winapi
