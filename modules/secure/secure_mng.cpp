/*
 * Hands out random cipher ids and builds ciphers keyed by the current master key and a given id.
 */
#include "modules/secure/secure_mng.h"

#include <sodium.h>

#include "modules/secure/master_key.h"
#include "modules/secure/secure_cipher.h"

const GUID* KivoSecureMng::NewCipherId() {
  // Each call overwrites last_, so the returned pointer always reads the newest id.
  randombytes_buf(&last_, sizeof(last_));
  return &last_;
}

HRESULT KivoSecureMng::CreateCipher(const GUID* id, IKSecure** out) {
  if (!id || !out) return E_FAIL;
  auto* cipher = new KivoSecureCipher(secure::CurrentMasterKey(), *id);
  cipher->AddRef();
  *out = cipher;
  return S_OK;
}
