#pragma once
// The cipher manager: fresh random cipher ids and ciphers made from ids.
#include "engine/interfaces/secure.h"
#include "engine/runtime/object/ref_count.h"

class KivoSecureMng final : public KivoRefObject<IKSecureMng> {
 public:
  HRESULT Reserved() override { return E_FAIL; }
  const GUID* NewCipherId() override;
  HRESULT CreateCipher(const GUID* id, IKSecure** out) override;

 private:
  GUID last_{};
};
