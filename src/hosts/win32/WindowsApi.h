#pragma once
// <windows.h> beside the dialog framework. Both name COLORREF, RGB, IDOK and
// MB_OK, with the same values; and <windows.h> renames MessageBox, TextOut
// and SetDlgItemText, which are also the framework's member functions. So
// the framework's vocabulary comes first, the system's COLORREF takes
// another name, and the renaming macros go: the host calls the ...W
// functions by their own names.
#include "framework/WinTypes.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define COLORREF WindowsColorRef
#include <windows.h>
#include <commctrl.h>
#undef COLORREF

#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef MessageBox
#undef TextOut
#undef SetDlgItemText
#undef GetDlgItemText
