#pragma once
// ConfigRow: one row of the configuration screen, a sprite that looks after one setting in the
// interpreter's global data. The plain row is a caption: a text right-aligned and centred
// vertically in the row's size. The choice and slider rows write the player's change into the
// global data at once and follow the stored value every frame, so that anything else that changes
// a setting shows at once.
#include <cstdint>
#include <string>

#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/interfaces/unknown.h"
#include "engine/runtime/object/ref_ptr.h"

class ConfigRow : public KivoSprite {
 public:
  ConfigRow() = default;
  ~ConfigRow() override = default;

  // A new label (the text taken literally, margin 10, in the two font sets) replaces the old
  // one, at (row width - label width, (row height - label height) / 2). AddChild's answer.
  virtual HRESULT SetLabel(const char* text, const GUID& mainSet, const GUID& rubySet);
  // The test category of a committed change in the last frame; "" otherwise.
  virtual std::string GetTestSound() { return {}; }
  // True while the row holds input of its own (a pop-up open, or just closed).
  virtual bool IsBusy() { return false; }
  // Writes the row's default into the global data.
  virtual void RestoreDefault() {}
  // Writes the value the row found when its key was set.
  virtual void Revert() {}

  IKSpriteBg* Label() const { return label_.Get(); }
  std::int32_t GetDefault() const { return default_; }
  void SetDefault(std::int32_t value) { default_ = value; }

 protected:
  std::int32_t default_ = 0;

 private:
  ref_ptr<IKSpriteBg> label_;
};

// The global data of the running interpreter, or null.
IKCDBNode* ConfigGlobalData();
