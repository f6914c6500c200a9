// The picture loaders of the "loader" module (PNG, JPEG, BMP, ".lyr"), made through the interface
// manager as the image manager makes them. Every loader is asked about every input and made to
// load it, as a file named with the wrong extension would be; a picture that loads is touched at
// both ends of its pixels and its info block is walked, and the picture header reader must have
// read its size from the header (callers refuse pictures too large by it before decoding).
#include <cstdint>
#include <cstdlib>

#include "engine/data/picture_header.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/image_loader.h"
#include "engine/runtime/object/interface_mng.h"
#include "fuzz/fuzz_support.h"

namespace {

void Touch(IKBg* bg) {
  std::int32_t w = 0, h = 0;
  bg->GetSize(&w, &h);
  if (w <= 0 || h <= 0) std::abort();
  const std::uint32_t* pixels = bg->GetPixels();
  if (!pixels) return;
  volatile std::uint32_t sum = pixels[0];
  const std::uint32_t* const* rows = bg->GetRowTable();
  if (rows) sum = sum + rows[h - 1][w - 1];
  if (IKCDBNode* info = bg->GetInfoNode()) {
    ref_ptr<KivoMemStream> text(new KivoMemStream());
    info->DumpText(text.Get(), 8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  static const bool ready = fuzz::LoadBuildModule("blitcore_v2") && fuzz::LoadBuildModule("loader");
  if (!ready) std::abort();
  // Left at 0 x 0, which no loaded picture has, when the header reader cannot tell.
  PictureHeaderSize declared;
  {
    ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
    ReadPictureHeaderSize(in.Get(), &declared);
    if (in->Tell() != 0) std::abort();
  }
  for (const GUID& clsid : {kivo_id::CLSID_LoaderPng, kivo_id::CLSID_LoaderJpg, kivo_id::CLSID_LoaderBmp,
                            kivo_id::CLSID_LoaderLyr}) {
    ref_ptr<IKBgLoader> loader = KivoCreate<IKBgLoader>(clsid);
    if (!loader) std::abort();
    ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
    loader->CanLoad(in.Get());
    if (in->Tell() != 0) std::abort();  // probing leaves the stream where it was
    IKBg* bg = nullptr;
    if (loader->Load(in.Get(), &bg, 0) < 0) {
      if (bg) std::abort();
      continue;
    }
    if (!bg) std::abort();
    ref_ptr<IKBg> owner(bg);
    bg->Release();
    Touch(bg);
    const KivoSize* decoded = bg->GetSizePtr();
    if (decoded->cx != declared.width || decoded->cy != declared.height) std::abort();
  }
  return 0;
}
