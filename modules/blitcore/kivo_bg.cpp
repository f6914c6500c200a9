/*
 * Implements KivoBg's pixel storage and its named data. Create checks the size, allocates either a
 * DIB section with its memory DC or an 8-byte-aligned heap block, builds a table of row pointers
 * into it and clears every pixel to 0. FreeBuffer is the one teardown path: Create calls it before
 * each allocation and the destructor calls it at the end. It resets pixels_, rows_ and bounds_, so
 * the other methods can test pixels_ to learn whether an image exists. Resize and CopyFrom rebuild
 * through Create. Named blocks are kept in a map ordered by name, both readers hand out fresh
 * copies, and the name "info" is also parsed into info_.
 */
#include "modules/blitcore/kivo_bg.h"

#include <cstring>
#include <new>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blend_tables.h"
#include "modules/blitcore/dib_section.h"

namespace {

// A new buffer by class id holding a copy of size bytes; empty pointer when none can be made.
ref_ptr<IKBuffer> CopyToNewBuffer(const void* bytes, std::uint32_t size) {
  // A size of 0 skips the memcpy, so bytes may be null in that case, as GetDataByIndex relies on.
  ref_ptr<IKBuffer> out = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!out) return out;
  if (out->Alloc(size) < 0 || (size && !out->GetData())) return ref_ptr<IKBuffer>();
  if (size) std::memcpy(out->GetData(), bytes, size);
  return out;
}

}  // namespace

// geometry_ starts empty, so the additive and alpha-fill blits have no stale record before their
// first ComputeBlitGeometry.
KivoBg::KivoBg() : geometry_(blit::EmptyGeometry()) {}

void KivoBg::BuildMulTables() { blit::BuildMulTables(); }

// Releases only the pixel storage here; data_ and info_ are released by their own member
// destructors.
KivoBg::~KivoBg() { FreeBuffer(); }

HRESULT KivoBg::Create(std::int32_t width, std::int32_t height, std::uint8_t alphaMode, std::uint8_t useDib) {
  // Both settings are stored before any check, so even a failed Create leaves them for a later
  // Resize to reuse.
  useDib_ = useDib;
  alphaMode_ = alphaMode;
  FreeBuffer();
  // Example: 16384 x 16384 x 4 is exactly 1 << 30 bytes and is accepted, while 32767 x 32767
  // passes the side check but fails the byte limit.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return KIVO_E_BG_SIZE;
  const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;
  if (bytes > kMaxBytes) return KIVO_E_BG_SIZE;
  if (useDib) {
    bitmap_ = blit::CreateDibSection(width, height);
    if (!bitmap_) return KIVO_E_BG_DIB;
    pixels_ = static_cast<std::uint32_t*>(bitmap_->bits);
    raw_ = bitmap_->bits;
    dc_ = blit::CreateMemoryDC(bitmap_);
  } else {
    // Seven spare bytes let the start be rounded up to a multiple of 8, for example raw 0x1003
    // becomes 0x1008; raw_ keeps the unrounded address for operator delete.
    raw_ = ::operator new(static_cast<std::size_t>(bytes) + 7, std::nothrow);
    if (!raw_) return KIVO_E_BG_SIZE;
    pixels_ = reinterpret_cast<std::uint32_t*>((reinterpret_cast<std::uintptr_t>(raw_) + 7) & ~std::uintptr_t{7});
  }
  bounds_ = {0, 0, width, height};
  size_ = {width, height};
  // Rows are packed with no padding, so the pitch is exactly four bytes per pixel and rows_[y] is
  // pixels_ + y * width.
  pitch_ = width * 4;
  rows_.resize(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) rows_[y] = pixels_ + static_cast<std::size_t>(y) * width;
  return Fill(0, nullptr);
}

HRESULT KivoBg::Resize(std::int32_t width, std::int32_t height) {
  // bounds_ is zeroed by FreeBuffer, so after a free or a failed Create even an unchanged size
  // rebuilds.
  if (width == bounds_.x1 && height == bounds_.y1) return S_OK;
  return Create(width, height, alphaMode_, useDib_);
}

HRESULT KivoBg::SetAlphaMode(std::uint8_t mode) {
  const std::size_t count = static_cast<std::size_t>(bounds_.x1) * static_cast<std::size_t>(bounds_.y1);
  // Leaving mode 1 clears every alpha byte and entering it sets every alpha byte to 0xFF, for
  // example 0x80123456 becomes 0x00123456 or 0xFF123456; moves between two other modes change no
  // pixel.
  if (pixels_ && alphaMode_ == 1 && mode != 1) {
    for (std::size_t i = 0; i < count; ++i) pixels_[i] &= 0x00FFFFFFu;
  } else if (pixels_ && alphaMode_ != 1 && mode == 1) {
    for (std::size_t i = 0; i < count; ++i) pixels_[i] |= 0xFF000000u;
  }
  alphaMode_ = mode;
  return S_OK;
}

HRESULT KivoBg::Fill(std::uint32_t value, const KivoRect* rect) {
  if (!pixels_) return E_FAIL;
  // Kept inside the image: a rectangle past its edges fills only the part inside.
  const KivoRect area = rect ? blit::Intersect(*rect, bounds_) : bounds_;
  if (blit::IsEmpty(area)) return S_OK;
  for (std::int32_t y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = rows_[y];
    for (std::int32_t x = area.x0; x < area.x1; ++x) row[x] = value;
  }
  return S_OK;
}

HRESULT KivoBg::CopyFrom(IKBg* other) {
  if (!other) return E_FAIL;
  if (other == this) return S_OK;
  std::int32_t w = 0, h = 0, ow = 0, oh = 0;
  GetSize(&w, &h);
  other->GetSize(&ow, &oh);
  // A size mismatch rebuilds this image as heap storage with alpha mode 0, whatever it was before.
  // The mode is then taken from other on the line below.
  if (w != ow || h != oh) Create(ow, oh, 0, 0);
  // After a failed creation there is nothing to copy into.
  if (pixels_ && other->GetPixels())
    std::memcpy(pixels_, other->GetPixels(), static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh) * 4);
  alphaMode_ = other->GetAlphaMode();
  return S_OK;
}

HRESULT KivoBg::FreeBuffer() {
  // When bitmap_ is set, raw_ points into the DIB section's own bits, so only the DIB section is
  // released and raw_ is not deleted separately.
  if (dc_) blit::DeleteMemoryDC(dc_);
  if (bitmap_) {
    blit::DeleteDibSection(bitmap_);
  } else if (raw_) {
    ::operator delete(raw_);
  }
  dc_ = nullptr;
  bitmap_ = nullptr;
  raw_ = nullptr;
  pixels_ = nullptr;
  // Swapping with an empty vector releases the table's capacity as well as its contents.
  std::vector<std::uint32_t*>().swap(rows_);
  bounds_ = {0, 0, 0, 0};
  return S_OK;
}

HRESULT KivoBg::GetSize(std::int32_t* width, std::int32_t* height) {
  // size_ is not reset by FreeBuffer, so the width and height are reported as 0 whenever pixels_
  // is null.
  const bool has = pixels_ != nullptr;
  if (width) *width = has ? size_.cx : 0;
  if (height) *height = has ? size_.cy : 0;
  return S_OK;
}

// ---- named data ----

HRESULT KivoBg::GetDataByIndex(std::int32_t index, IKBuffer** name, IKBuffer** data) {
  // data_ is ordered by name, so index i is the i-th name in std::string order, reached by
  // stepping from the start.
  if (index < 0 || static_cast<std::size_t>(index) >= data_.size() || !name || !data) return E_FAIL;
  auto it = data_.begin();
  std::advance(it, index);
  IKBuffer* stored = it->second.Get();
  // The copy includes the terminating NUL: a name of "ab" gives a 3-byte block.
  ref_ptr<IKBuffer> nameCopy = CopyToNewBuffer(it->first.c_str(), static_cast<std::uint32_t>(it->first.size() + 1));
  // A name stored with a null block reads as an empty block.
  ref_ptr<IKBuffer> dataCopy =
      stored ? CopyToNewBuffer(stored->GetData(), stored->GetSize()) : CopyToNewBuffer(nullptr, 0);
  // Both copies are made before either output is written, so a failure leaves *name and *data
  // untouched.
  if (!nameCopy || !dataCopy) return E_FAIL;
  nameCopy.CopyTo(name);
  dataCopy.CopyTo(data);
  return S_OK;
}

HRESULT KivoBg::GetData(const char* name, IKBuffer** data) {
  if (!name || !data) return E_FAIL;
  auto it = data_.find(name);
  // A name stored with a null block answers as if it were not stored.
  if (it == data_.end() || !it->second) return E_FAIL;
  IKBuffer* stored = it->second.Get();
  // The caller gets its own copy; changing it does not change the stored block.
  ref_ptr<IKBuffer> copy = CopyToNewBuffer(stored->GetData(), stored->GetSize());
  if (!copy) return E_FAIL;
  copy.CopyTo(data);
  return S_OK;
}

HRESULT KivoBg::SetData(const char* name, IKBuffer* block) {
  if (!name) return E_FAIL;
  // "info" is parsed into the node and is also stored in data_ below like any other name.
  if (std::strcmp(name, "info") == 0) {
    info_.Release();
    info_ = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
    // A null block leaves an empty node rather than loading nothing.
    if (info_ && block) info_->LoadFromBuffer(block);
  }
  ref_ptr<IKBuffer>& slot = data_[name];
  slot.Release();
  // A null block still leaves an entry under the name, which GetDataCount counts and
  // GetDataByIndex lists.
  if (block) slot.Assign(block);
  return S_OK;
}

HRESULT KivoBg::ClearData() {
  // info_ is not touched, so the node parsed from an earlier "info" block stays in place.
  data_.clear();
  return S_OK;
}

HRESULT KivoBg::GetDataCount(std::int32_t* count) {
  if (count) *count = static_cast<std::int32_t>(data_.size());
  return S_OK;
}
