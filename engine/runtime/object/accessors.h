#pragma once
// The cached accessors of the process's services (lent pointers: never released by the caller).
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/diagnostics.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/input.h"
#include "engine/interfaces/job.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/singleton.h"

inline IKOutputHandler* GetOutputHandler() { return KivoIfSingleton<IKOutputHandler>::Get(kivo_id::IID_OutputHandler); }
inline IKIfDebug* GetIfDebugAccessor() { return KivoIfSingleton<IKIfDebug>::Get(kivo_id::IID_IfDebug); }
// Every IKCounter accessor shares one slot, which start-up fills with the base counter.
inline IKCounter* GetCounter(const GUID& id) { return KivoIfSingleton<IKCounter>::Get(id); }
inline IKWindow* GetMainWindow() { return KivoIfSingleton<IKWindow>::Get(kivo_id::IID_MainWindow); }
inline IKInput* GetInput() { return KivoIfSingleton<IKInput>::Get(kivo_id::IID_Input); }
inline IKMouse* GetMouse() { return KivoIfSingleton<IKMouse>::Get(kivo_id::IID_Mouse); }
inline IKRootJob* GetRootJob() { return KivoIfSingleton<IKRootJob>::Get(kivo_id::IID_RootJob); }
inline IKBgMng* GetBgMng() { return KivoIfSingleton<IKBgMng>::Get(kivo_id::IID_BgMng); }
// The font maker under its registry id. One slot serves every IKFontMaker accessor: both of the
// maker's ids name the same object.
inline IKFontMaker* GetFontSetRegistry() { return KivoIfSingleton<IKFontMaker>::Get(kivo_id::IID_FontSetRegistry); }
inline IKDisplay* GetDisplay() { return KivoIfSingleton<IKDisplay>::Get(kivo_id::IID_Display); }
// Made on first use; one per process.
inline IKStreamMng* GetStreamMng() {
  return KivoIfSingleton<IKStreamMng>::Get(kivo_id::IID_StreamMng, kivo_id::CLSID_KivoStreamMng);
}
