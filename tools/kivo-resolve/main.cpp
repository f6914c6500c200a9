// kivo-resolve [ALIAS=TARGET ...] PATH: where a resource path leads, as the game resolves it.
// Prints "code N" (0 failed, 1 no file, 2 disk file, 5 archive folder, 6 archive member) and,
// when a stream opened, its size in bytes. Arguments are UTF-8; paths are relative to the
// current folder. Exit 0 when a stream opened, 1 when not, 2 for bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/stream_mng.h"
#include "engine/engine_classes.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/text_codec.h"
#include "tools/common/command_line.h"

namespace {

const tool_cli::Usage kUsage{"kivo-resolve",
                             "usage: kivo-resolve [ALIAS=TARGET ...] PATH   where PATH leads, as the game resolves it\n"};

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc < 2) return tool_cli::WrongCommandLine(kUsage);
  for (int i = 1; i + 1 < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq || eq == argv[i]) return tool_cli::WrongCommandLine(kUsage, (std::string(argv[i]) + " is not ALIAS=TARGET").c_str());
  }
  EngineScope engine(&RegisterEngineClasses);
  // Without the module only archives fail to open; disk files still resolve.
  if (FAILED(GetInterfaceMng()->LoadModule("module/secure.dll")))
    std::fprintf(stderr, "kivo-resolve: cannot load module/secure.so beside the tool; archives will not open\n");
  IKStreamMng* mng = GetStreamMng();
  if (!mng) {
    std::fprintf(stderr, "kivo-resolve: no stream manager\n");
    return 1;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    const std::string name = plat::Utf8ToCp932(std::string(argv[i], static_cast<std::size_t>(eq - argv[i])));
    mng->SetAlias(name.c_str(), plat::Utf8ToCp932(eq + 1).c_str());
  }
  IKStream* raw = nullptr;
  const std::int32_t code = mng->Resolve(plat::Utf8ToCp932(argv[argc - 1]).c_str(), &raw);
  const ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(raw);
  if (!stream) {
    std::printf("code %d\n", code);
    return 1;
  }
  std::printf("code %d\nbytes %u\n", code, stream->GetSize());
  return 0;
}
