#pragma once
// The ciphers of the outside module "secure", through which archive headers, indexes, member
// blocks and save bodies pass. A cipher is made from a 16-byte cipher id; Encipher and Decipher
// keep the length of the data, are deterministic for one id and undo each other. This hides
// data from casual reading only: deciphered bytes are as untrusted as the file they came from.
// Every operation acts now.
#include "engine/interfaces/buffer.h"
#include "engine/interfaces/unknown.h"

struct IKSecure : IUnknown {
  // A new buffer (with its reference) of the same length as the input, which is left unchanged;
  // E_FAIL for null arguments or when no buffer can be made, *out then untouched.
  virtual HRESULT Encipher(IKBuffer* input, IKBuffer** out) = 0;
  virtual HRESULT Decipher(IKBuffer* input, IKBuffer** out) = 0;
};

struct IKSecureMng : IUnknown {
  // Kept for the slot order; the system never calls it (always E_FAIL).
  virtual HRESULT Reserved() = 0;
  // A fresh random cipher id, valid until the next call: the caller copies it at once.
  virtual const GUID* NewCipherId() = 0;
  // A new cipher for the id (a reference added), keyed with the master key; E_FAIL for null.
  virtual HRESULT CreateCipher(const GUID* id, IKSecure** out) = 0;
};

namespace kivo_id {
// The one fixed cipher id of archive headers, used nowhere else.
inline constexpr GUID CIPHERID_ArchiveHeader = MakeGuid("{682FB6B5-3326-4E2A-B268-92B6EBB90177}");
}  // namespace kivo_id
