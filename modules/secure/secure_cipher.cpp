/*
 * Derives five subkeys from the master key and the cipher id, then runs three passes over a
 * private copy of the input: a keystream over the bytes past the first 32, a mask over those first
 * bytes hashed from the rest, and a second keystream. Each pass changes one part of the buffer
 * using only the other part, which it leaves untouched, so running it again restores its part.
 * Deciphering therefore runs the same three passes in reverse order.
 */
#include "modules/secure/secure_cipher.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {
// Length of L: the bytes below this offset are hashed into the nonce and masked, while every byte
// past it is XORed with the keystream.
constexpr std::uint32_t kHeadBytes = 32;
}

KivoSecureCipher::KivoSecureCipher(const secure::MasterKey& master, const GUID& id) {
  // Subkey i = BLAKE2b keyed with the master key over the id's 16 stored bytes and i.
  std::uint8_t input[17];
  std::memcpy(input, &id, 16);
  for (int i = 0; i < kKeyCount; ++i) {
    // The last input byte is the subkey index, so each of the five subkeys comes from a different
    // hash input under the same master key.
    input[16] = static_cast<std::uint8_t>(i);
    crypto_generichash(keys_[i].data(), keys_[i].size(), input, sizeof(input), master.data(), master.size());
  }
}

// sodium_memzero is a wipe the compiler may not drop, so the subkeys do not outlive the cipher in
// memory.
KivoSecureCipher::~KivoSecureCipher() { sodium_memzero(keys_, sizeof(keys_)); }

HRESULT KivoSecureCipher::Encipher(IKBuffer* input, IKBuffer** out) { return Run(input, out, true); }
HRESULT KivoSecureCipher::Decipher(IKBuffer* input, IKBuffer** out) { return Run(input, out, false); }

// R ^= XChaCha20(stream key, nonce = H24(nonce key, L)).
void KivoSecureCipher::StreamPass(std::uint8_t* data, std::uint32_t size, int nonceKey, int streamKey) const {
  // With 32 bytes or fewer there is no R to encrypt, so such buffers are changed only by MaskPass.
  if (size <= kHeadBytes) return;
  std::uint8_t nonce[crypto_stream_xchacha20_NONCEBYTES];
  // The 24-byte nonce is a keyed hash of L, so R's keystream changes whenever L does. L is read
  // but not written here, which is why running the pass a second time restores R.
  crypto_generichash(nonce, sizeof(nonce), data, kHeadBytes, keys_[nonceKey].data(), keys_[nonceKey].size());
  crypto_stream_xchacha20_xor(data + kHeadBytes, data + kHeadBytes, size - kHeadBytes, nonce, keys_[streamKey].data());
}

// L ^= H(mask key, R).
void KivoSecureCipher::MaskPass(std::uint8_t* data, std::uint32_t size) const {
  // For size 10, head is 10 and the mask is hashed over an empty R, so it depends on the mask key
  // alone. For size 100, L is the first 32 bytes and the mask is hashed over the other 68.
  const std::uint32_t head = std::min(size, kHeadBytes);
  if (head == 0) return;
  std::uint8_t mask[kHeadBytes];
  crypto_generichash(mask, sizeof(mask), data + head, size - head, keys_[kMask].data(), keys_[kMask].size());
  for (std::uint32_t i = 0; i < head; ++i) data[i] ^= mask[i];
}

// Works on a fresh buffer holding a copy of the input, so the input's bytes are never written. Any
// failure before the copy returns E_FAIL with out unset.
HRESULT KivoSecureCipher::Run(IKBuffer* input, IKBuffer** out, bool encipher) {
  if (!input || !out) return E_FAIL;
  const std::uint32_t size = input->GetSize();
  // An empty input may have no data pointer; a non-empty one must have one.
  if (size > 0 && !input->GetData()) return E_FAIL;
  ref_ptr<IKBuffer> buffer = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!buffer || FAILED(buffer->Alloc(size)) || (size > 0 && !buffer->GetData())) return E_FAIL;
  auto* data = static_cast<std::uint8_t*>(buffer->GetData());
  if (size > 0) std::memcpy(data, input->GetData(), size);
  if (encipher) {
    StreamPass(data, size, kNonce1, kStream1);
    MaskPass(data, size);
    StreamPass(data, size, kNonce3, kStream3);
  } else {
    // Undoes the passes last to first: the final stream pass with L as it stood after the mask,
    // then the mask with the restored R, then the first stream pass with the original L.
    StreamPass(data, size, kNonce3, kStream3);
    MaskPass(data, size);
    StreamPass(data, size, kNonce1, kStream1);
  }
  buffer.CopyTo(out);
  return S_OK;
}
