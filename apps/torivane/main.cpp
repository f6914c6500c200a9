// The game program.
#include <cstdio>
#include <string>

#include "engine/engine_classes.h"
#include "engine/runtime/cpuid.h"
#include "engine/runtime/interface_mng.h"
#include "platform/text_codec.h"

namespace {

// Loads the modules from the module folder in start-up order; a missing one is skipped.
void LoadModules(const std::string& folder) {
  KivoCPUID* cpu = KivoCPUID::Instance();
  const bool sse = cpu && (cpu->GetFeatures() & 8) != 0;
  const char* names[] = {sse ? "blitcore_v2.dll" : "blitcore_v1.dll", "loader.dll", "sound.dll", "winpresent.dll",
                         "secure.dll"};
  IKInterfaceMng* mng = GetInterfaceMng();
  for (const char* name : names) {
    const std::string path = folder + name;
    const HRESULT hr = mng->LoadModule(path.c_str());
    std::printf("module %s: %s\n", plat::Cp932ToUtf8(name).c_str(), hr >= 0 ? "loaded" : "not present");
  }
}

}  // namespace

int main() {
  EngineScope scope(&RegisterEngineClasses);
  LoadModules("./module/");
  return 0;
}
