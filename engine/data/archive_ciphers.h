#pragma once
// Small helpers over the secure module's calls for the archive reader and writer: every result is
// a smart pointer that is empty on any failure.
#include <cstdint>
#include <cstring>

#include "engine/interfaces/buffer.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/secure.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_ptr.h"

namespace archive_form {

inline ref_ptr<IKSecureMng> CreateSecureMng() { return KivoCreate<IKSecureMng>(kivo_id::CLSID_SecureMng); }

inline ref_ptr<IKSecure> CreateCipher(IKSecureMng* mng, const GUID& id) {
  IKSecure* cipher = nullptr;
  if (!mng || FAILED(mng->CreateCipher(&id, &cipher))) return ref_ptr<IKSecure>();
  return ref_ptr<IKSecure>::Adopt(cipher);
}

// A new buffer holding a copy of the bytes.
inline ref_ptr<IKBuffer> NewBuffer(const void* data, std::uint32_t size) {
  ref_ptr<IKBuffer> b = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!b || FAILED(b->Alloc(size)) || (size && !b->GetData())) return ref_ptr<IKBuffer>();
  if (size && data) std::memcpy(b->GetData(), data, size);
  return b;
}

// The cipher's output; empty when there is no cipher, the call fails or gives no buffer.
inline ref_ptr<IKBuffer> Encipher(IKSecure* cipher, IKBuffer* input) {
  IKBuffer* out = nullptr;
  if (!cipher || !input || FAILED(cipher->Encipher(input, &out))) return ref_ptr<IKBuffer>();
  return ref_ptr<IKBuffer>::Adopt(out);
}
inline ref_ptr<IKBuffer> Decipher(IKSecure* cipher, IKBuffer* input) {
  IKBuffer* out = nullptr;
  if (!cipher || !input || FAILED(cipher->Decipher(input, &out))) return ref_ptr<IKBuffer>();
  return ref_ptr<IKBuffer>::Adopt(out);
}

}  // namespace archive_form
