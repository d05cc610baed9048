cmake_policy(VERSION 3.25)
# Fails when PROGRAM imports a DLL that is not part of Windows itself, or a function that Windows 7
# SP1 lacks: those are looked up at run time, so that the loader never refuses the program.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()
set(windows_own KERNEL32.dll USER32.dll GDI32.dll msvcrt.dll ADVAPI32.dll SHELL32.dll COMCTL32.dll)
foreach(import ${imports})
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  if(NOT dll IN_LIST windows_own)
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not have")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

# Functions of Windows 8 and later in the DLLs above, among them every one the program uses.
set(newer_than_windows_7
    # Windows 8
    GetSystemTimePreciseAsFileTime GetCurrentThreadStackLimits CreateFile2 WaitOnAddress
    WakeByAddressSingle WakeByAddressAll GetProcessMitigationPolicy SetProcessMitigationPolicy
    EnumDynamicTimeZoneInformation GetDynamicTimeZoneInformationEffectiveYears
    GetOverlappedResultEx CopyFile2 GetFirmwareType GetProcessInformation SetProcessInformation
    SetThreadInformation PrefetchVirtualMemory GetCurrentPackageId AddDllDirectory
    RemoveDllDirectory SetDefaultDllDirectories GetPointerType GetPointerInfo
    RegisterTouchHitTestingWindow EnableMouseInPointer
    # Windows 8.1
    GetDpiForMonitor SetProcessDpiAwareness GetProcessDpiAwareness
    LogicalToPhysicalPointForPerMonitorDPI PhysicalToLogicalPointForPerMonitorDPI
    # Windows 10
    GetDpiForWindow GetDpiForSystem AdjustWindowRectExForDpi GetSystemMetricsForDpi
    SystemParametersInfoForDpi EnableNonClientDpiScaling SetThreadDpiAwarenessContext
    GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext GetAwarenessFromDpiAwarenessContext
    GetDpiFromDpiAwarenessContext AreDpiAwarenessContextsEqual IsValidDpiAwarenessContext
    SetProcessDpiAwarenessContext GetSystemDpiForProcess GetDpiForShellUIComponent
    SetThreadDescription GetThreadDescription QueryUnbiasedInterruptTimePrecise
    QueryInterruptTimePrecise QueryInterruptTime GetSystemTimeAdjustmentPrecise
    CreateFileMapping2 MapViewOfFile3 VirtualAlloc2 GetSystemCpuSetInformation)
string(REGEX MATCHALL "\n[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_][A-Za-z0-9_]*" entries "${dump}")
foreach(entry ${entries})
  string(REGEX REPLACE ".*[ \t]" "" function "${entry}")
  if(function IN_LIST newer_than_windows_7)
    message(FATAL_ERROR "${PROGRAM} imports ${function}, which Windows 7 lacks")
  endif()
endforeach()
list(LENGTH entries count)
message(STATUS "${count} imported functions, none newer than Windows 7")
