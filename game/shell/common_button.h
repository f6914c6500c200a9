#pragma once
// CommonButton: the text-less push button of the game's dialogs and menus, drawn by a
// SimplePartsButton in cell mode, with a name ("item:12") that owners use to tell buttons apart.
#include <cstdint>
#include <string>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/bg.h"

class CommonButton : public KivoBasicButton {
 public:
  // type and actOnRelease as KivoBasicButton's. No navigation search: links all -1 but reserved 0.
  CommonButton(IKBg* picture, std::int32_t partsIndex, std::int32_t type, bool actOnRelease);
  ~CommonButton() override = default;

  // The name, or null when it is empty (the level is not looked at).
  const char* GetName(std::int32_t minLevel) override;
  // Copies the name; null empties it. 0.
  HRESULT SetName(const char* name) override;

  // n > 0: "item:n", "offer:n", "recipe:n"; n <= 0 empties the name. SetName's answer.
  virtual HRESULT SetItemName(std::int32_t n);
  virtual HRESULT SetOfferName(std::int32_t n);
  virtual HRESULT SetRecipeName(std::int32_t n);

 private:
  HRESULT SetNumbered(const char* format, std::int32_t n);
  std::string name_;
};
