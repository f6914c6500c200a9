#pragma once
// ZoomFrame: a frame picture stretched to the size of the object it frames, by the picture's
// "%zoom" layer (the fixed borders). Its "%select" layer says where the object sits inside the
// picture, so how far the frame reaches outside the object; without one the frame lies inside.
// The stretched picture is kept for the last size asked for: lists share one frame among items of
// one size and rebuild only when a new size comes.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/geometry.h"
#include "engine/runtime/object/ref_ptr.h"

class ZoomFrame {
 public:
  // picture null: a frame that shows nothing.
  explicit ZoomFrame(IKBg* picture);

  // False when size is the size asked for last; else builds the picture for it (the object's size
  // plus the reach outside on each side) and answers true.
  bool Resize(const KivoSize& size);

  IKBg* GetBuilt() { return built_.Get(); }  // lent; null before the first Resize or when it failed
  IKBg* GetSource() { return source_.Get(); }
  // Border widths: left, top, right, bottom.
  const std::int32_t* ZoomBorders() const { return zoom_; }
  // The reach outside the object: left, top, right, bottom.
  const std::int32_t* SelectMargins() const { return select_; }
  std::int32_t BuildCount() const { return builds_; }

 private:
  ref_ptr<IKBg> source_;
  ref_ptr<IKBg> built_;
  KivoSize requested_ = {0, 0};
  std::int32_t zoom_[4] = {0, 0, 0, 0};
  std::int32_t select_[4] = {0, 0, 0, 0};
  std::int32_t builds_ = 0;
};
