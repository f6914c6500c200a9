#pragma once
// The instance manager: the list of accessor containers, dropped newest first at shut-down.
#include <vector>

#include "engine/interfaces/instance.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoInstanceMng final : public KivoPlainRefObject<IKInstanceMng> {
 public:
  HRESULT Add(IKInstance* container) override;
  HRESULT Remove(IKInstance* container) override;
  HRESULT ClearAll() override;

 private:
  std::vector<ref_ptr<IKInstance>> list_;
};
