#pragma once

// windows.h for the backend: the layer's interface has members whose names windows.h turns into
// macros (CreateWindow becomes CreateWindowW), so every file of the backend includes it this way.
#include <windows.h>
#undef CreateWindow
