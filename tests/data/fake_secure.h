#pragma once
// A recording stand-in for the secure module: cipher ids are numbered (Data1 = 1, 2, ...), and a
// cipher XORs every byte with the low byte of its id's Data1 + 0x40, logging each call.
#include <cstring>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/interfaces/secure.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"

namespace fake_secure {

struct Call {
  std::uint32_t id;  // Data1 of the cipher id
  bool encipher;
  std::uint32_t size;
  friend bool operator==(const Call& a, const Call& b) {
    return a.id == b.id && a.encipher == b.encipher && a.size == b.size;
  }
};

struct State {
  std::vector<Call> calls;
  std::uint32_t nextId = 1;
  bool failEncipher = false;
};
inline State& Log() {
  static State state;
  return state;
}

inline std::uint8_t MaskOf(std::uint32_t data1) { return static_cast<std::uint8_t>(data1 + 0x40); }

class Cipher final : public KivoRefObject<IKSecure> {
 public:
  explicit Cipher(std::uint32_t id) : id_(id) {}
  HRESULT Encipher(IKBuffer* in, IKBuffer** out) override {
    if (Log().failEncipher) return E_FAIL;
    return Run(in, out, true);
  }
  HRESULT Decipher(IKBuffer* in, IKBuffer** out) override { return Run(in, out, false); }

 private:
  HRESULT Run(IKBuffer* in, IKBuffer** out, bool enc) {
    Log().calls.push_back({id_, enc, in->GetSize()});
    IUnknown* made = nullptr;
    GetInterfaceMng()->CreateInstance(kivo_id::CLSID_KivoBuffer, &made);
    auto* b = static_cast<IKBuffer*>(made);
    b->Alloc(in->GetSize());
    auto* src = static_cast<const std::uint8_t*>(in->GetData());
    auto* dst = static_cast<std::uint8_t*>(b->GetData());
    for (std::uint32_t i = 0; i < in->GetSize(); ++i) dst[i] = src[i] ^ MaskOf(id_);
    *out = b;
    return S_OK;
  }
  std::uint32_t id_;
};

class Mng final : public KivoRefObject<IKSecureMng> {
 public:
  HRESULT Reserved() override { return E_FAIL; }
  const GUID* NewCipherId() override {
    last_ = GUID{};
    last_.Data1 = Log().nextId++;
    return &last_;
  }
  HRESULT CreateCipher(const GUID* id, IKSecure** out) override {
    *out = new Cipher(id->Data1);
    (*out)->AddRef();
    return S_OK;
  }

 private:
  GUID last_{};
};

// Registers the stand-in under the secure module's class id and clears the log.
inline void Install() {
  Log() = State{};
  KivoRegisterClass<Mng>(GetInterfaceMng(), kivo_id::CLSID_SecureMng);
}

}  // namespace fake_secure
