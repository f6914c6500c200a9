#pragma once
// KivoSpriteParts: a sprite that carries a sorted set of state names for the widget it belongs
// to. The part list is kept for subclasses and stays empty here.
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/sprite_parts.h"

class KivoSpriteParts : public KivoSpriteForward<IKSpriteParts> {
 public:
  KivoSpriteParts() = default;
  ~KivoSpriteParts() override = default;

  HRESULT SetStates(const char* names) override;
  HRESULT AddStates(const char* names) override;
  HRESULT RemoveStates(const char* names) override;
  const char* GetStateName(std::int32_t index) override;
  bool HasState(const char* name) override;
  std::int32_t GetPartCount() override { return static_cast<std::int32_t>(parts_.size()); }
  bool SpareQuery() override { return false; }

 private:
  void Add(std::string_view name);
  void Remove(std::string_view name);

  std::vector<std::string> parts_;
  std::vector<std::string> states_;  // ascending byte order, no duplicates
};

// The non-empty pieces of a "|"-separated names text, walked by Shift-JIS characters (views into
// the text). A null text has none.
std::vector<std::string_view> SplitStateNames(const char* names);
