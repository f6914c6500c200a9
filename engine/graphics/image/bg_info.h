#pragma once
// KivoBgInfo: how a layered picture is cut up, read from the information node its loader
// attached. Two descriptions exist: a strip of equal cells ("LyrInfo/width", "LyrInfo/height",
// "LyrInfo/num") and named layers with instances 0, 1, 2 ... ("LayerInfo/<name>/<i>", each with
// a LongArray "rect" (x0, y0, x1, y1) and a String "option").
//
// Longs and options are read with get-or-create access: a missing one reads as 0 or "" and is made
// in the node, which other readers of the cached picture then see. Rectangles use the plain
// lookup, so a missing or wrongly typed "rect" is an error and nothing is made.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoBgInfo : public KivoObject {
 public:
  explicit KivoBgInfo(IKBg* image);
  ~KivoBgInfo() override = default;

  // 1 without information or with "LyrInfo/num" below 1.
  std::int32_t GetCellCount();
  // Cell i of the strip (i lowered to the last cell; a negative i is kept), or the whole picture
  // without a strip. S_OK.
  HRESULT GetCellRect(std::int32_t i, KivoRect* out);
  // Instances 0, 1, 2 ... that exist without a gap; 0 without the layer.
  std::int32_t GetLayerCount(const char* name);
  // E_FAIL without the instance or without a LongArray "rect" in it.
  HRESULT GetLayerRect(const char* name, std::int32_t i, KivoRect* out);
  // The instance's option text ("" when it has none); null without the layer.
  const char* GetLayerOption(const char* name, std::int32_t i);

 private:
  ref_ptr<IKCDBNode> info_;
  KivoRect rect_ = {0, 0, 0, 0};
};

// KivoBgInfo::GetLayerRect straight from a picture's information node.
HRESULT GetBgLayerRect(IKBg* image, const char* name, std::int32_t i, KivoRect* out);
