#pragma once
// The interface that the test modules implement.
#include "engine/interfaces/unknown.h"

struct ITestWidget : IUnknown {
  virtual int Answer() = 0;
};

inline constexpr GUID CLSID_TestWidgetA = MakeGuid("{A1A1A1A1-0000-4000-8000-000000000001}");
inline constexpr GUID CLSID_TestWidgetB = MakeGuid("{B2B2B2B2-0000-4000-8000-000000000002}");
