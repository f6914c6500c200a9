/*
 * Runs one application from start to end: registers it as current, initializes it, runs Main until
 * Main returns or a quit unwinds it, finalizes it, and unregisters it.
 */
#include "engine/runtime/app/app_base.h"

#include "engine/runtime/app/app_manager.h"

bool KivoAppBase::CheckQuit() {
  if (quit_) throw KivoAppQuitException();
  return false;
}

HRESULT KivoAppBase::Run() {
  running_ = true;
  RegisterRunningApp(this);
  Initialize();
  try {
    Main();
  } catch (const KivoAppQuitException&) {
    // A quit ends the main routine normally.
  }
  Finalize();
  // Quits whichever application is current and still running, which can be this one, because
  // running_ is cleared only afterwards.
  if (IKApp* current = KivoAppManager::GetCurrentApp(); current && current->IsRunning()) current->Quit(0);
  UnregisterRunningApp();
  running_ = false;
  return S_OK;
}
