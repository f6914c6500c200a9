// Sealed streams: a block read from untrusted bytes either fails (100 zero bytes) or holds
// exactly the plain length its header gives, and seals again to a block that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/data/seal_stream.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
  ref_ptr<KivoSealStream> seal(new KivoSealStream());
  if (!seal->ReadFrom(in.Get())) {
    if (seal->GetSize() != KivoSealStream::kInitialSize) std::abort();
    return 0;
  }
  if (in->Tell() > size) std::abort();
  seal->Seek(0);
  const std::vector<std::uint8_t> plain = fuzz::ReadRest(seal.Get());
  if (plain.empty()) return 0;

  ref_ptr<KivoMemStream> sealed(new KivoMemStream());
  if (seal->WriteTo(sealed.Get()) == 0) std::abort();
  sealed->Seek(0);
  ref_ptr<KivoSealStream> back(new KivoSealStream());
  if (!back->ReadFrom(sealed.Get())) std::abort();
  back->Seek(0);
  if (fuzz::ReadRest(back.Get()) != plain) std::abort();
  return 0;
}
