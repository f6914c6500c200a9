#pragma once
// One cipher: a length-preserving wide-block construction (stream, hash, stream) keyed by the
// master key and the cipher id. The first min(n, 32) bytes (L) pick the keystream of the rest (R),
// and R in turn masks L, so blocks enciphered with one id never share a keystream unless they
// agree in their first 32 bytes; buffers of 32 bytes or less get a fixed mask per id.
#include <array>
#include <cstdint>

#include "engine/interfaces/secure.h"
#include "engine/runtime/object/ref_count.h"
#include "modules/secure/master_key.h"

class KivoSecureCipher final : public KivoRefObject<IKSecure> {
 public:
  KivoSecureCipher(const secure::MasterKey& master, const GUID& id);
  ~KivoSecureCipher() override;

  HRESULT Encipher(IKBuffer* input, IKBuffer** out) override;
  HRESULT Decipher(IKBuffer* input, IKBuffer** out) override;

 private:
  using Key = std::array<std::uint8_t, 32>;
  // Subkeys: nonce hash and stream of the first pass, the mask of L, nonce hash and stream of
  // the last pass.
  enum { kNonce1, kStream1, kMask, kNonce3, kStream3, kKeyCount };

  HRESULT Run(IKBuffer* input, IKBuffer** out, bool encipher);
  void StreamPass(std::uint8_t* data, std::uint32_t size, int nonceKey, int streamKey) const;
  void MaskPass(std::uint8_t* data, std::uint32_t size) const;

  Key keys_[kKeyCount];
};
