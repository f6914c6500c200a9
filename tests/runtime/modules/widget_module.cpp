// A test module that registers one class; built twice (A and B) from this source.
#include "engine/runtime/object/module_entry.h"
#include "engine/runtime/object/ref_count.h"
#include "platform/debug_output.h"
#include "tests/runtime/modules/test_widget.h"

namespace {

class Widget final : public KivoRefObject<ITestWidget> {
 public:
  int Answer() override { return WIDGET_ANSWER; }
};

// Says when the library is really unloaded, so tests can see the order.
struct UnloadNotice {
  ~UnloadNotice() { plat::DebugWrite("unload " WIDGET_NAME "\n"); }
} g_notice;

}  // namespace

KIVO_MODULE_ENTRY(IKInterfaceMng* mng) {
  SetModuleInterfaceMng(mng);
  KivoRegisterClass<Widget>(mng, WIDGET_CLSID);
  return 0;
}
