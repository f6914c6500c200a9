#include "engine/data/open_file_stream.h"

#include "engine/runtime/object/accessors.h"

// Empty when there is no stream manager or Open gives no stream; otherwise the result holds Open's
// reference.
ref_ptr<IKStream> OpenFileStream(const char* path) {
  ref_ptr<IKStream> stream;
  IKStreamMng* mng = GetStreamMng();
  if (!mng) return stream;
  IKStream* raw = nullptr;
  mng->Open(path, &raw);
  if (raw) stream.Attach(raw, true, nullptr);  // takes over the reference Open added
  return stream;
}
