/*
 * Holds one parts sprite as its child and turns the button's status bits into that sprite's state
 * names on each appearance update.
 */
#include "engine/graphics/widgets/basic_button.h"

#include <string>

KivoBasicButton::KivoBasicButton(IKSpriteParts* parts, std::int32_t type, bool actOnRelease)
    : KivoUIButton(type, actOnRelease) {
  if (parts) SetParts(parts);
}

HRESULT KivoBasicButton::SetParts(IKSpriteParts* parts) {
  if (parts == parts_.Get()) return S_OK;
  if (parts_) {
    if (parts_->HasParent()) parts_->Detach();
    parts_.Release();
  }
  if (!parts) return S_OK;
  parts_.Assign(parts);
  parts->SetStates("off");
  AddChild(parts, 0);
  SetSize(parts->GetSize());
  return S_OK;
}

HRESULT KivoBasicButton::UpdateAppearance() {
  if (!parts_) return S_OK;
  const std::uint32_t s = GetStatus();
  // Pressing or on shows "on"; disabled wins over focus, so disabled and on gives "on|disable".
  std::string names = (s & (kOn | kPressing)) ? "on" : "off";
  if (s & kDisabled)
    names += "|disable";
  else if (s & kFocused)
    names += "|focus";
  parts_->SetStates(names.c_str());
  return S_OK;
}
