#pragma once
// The object model shared by the program and every module: GUIDs, result codes and the three
// reference-counting operations that begin every engine interface.
//
// Binary layout: the order of the virtual functions of every interface under engine/interfaces/
// (destructors included, where declared) is the table that modules are built against. New
// operations may only be appended at the end; nothing is reordered, removed or changed in type.
// An operation "kept for the slot order" holds its place and does nothing useful.
//
// Words the interface headers use:
// - "with a reference added" / "handed out": the caller owns one reference and releases it.
// - "lent": no reference; valid while its owner keeps it, never released by the caller.
// - "held": the callee adds a reference of its own and keeps it until replaced or released.
// - "now" / "queued": whether an operation acts before it returns or at a later, named point.
// - Results: S_OK or another non-negative code for success, a negative code for failure; an out
//   pointer is written only on success unless a header says otherwise. Operations without an
//   HRESULT answer false, 0 or null for failure or absence. Unless a header says otherwise,
//   operations are for the main thread.
#include <cstdint>

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT KIVO_S_ALREADY_LOADED = 0x00010100;
constexpr HRESULT KIVO_E_NO_OBJECT = static_cast<HRESULT>(0x80010002u);
constexpr HRESULT KIVO_E_MODULE = static_cast<HRESULT>(0x80010100u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};

namespace kivo_detail {
constexpr std::uint32_t HexDigit(char c) {
  return c >= '0' && c <= '9' ? static_cast<std::uint32_t>(c - '0')
         : c >= 'a' && c <= 'f' ? static_cast<std::uint32_t>(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                : throw "bad hex digit in GUID";
}
constexpr std::uint32_t Hex(const char* s, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 16 + HexDigit(s[i]);
  return v;
}
}  // namespace kivo_detail

// MakeGuid("{466C2E43-D97D-47C5-8071-125E458654EF}"), evaluated at compile time.
consteval GUID MakeGuid(const char (&s)[39]) {
  using kivo_detail::Hex;
  GUID g{};
  g.Data1 = Hex(s + 1, 8);
  g.Data2 = static_cast<std::uint16_t>(Hex(s + 10, 4));
  g.Data3 = static_cast<std::uint16_t>(Hex(s + 15, 4));
  g.Data4[0] = static_cast<std::uint8_t>(Hex(s + 20, 2));
  g.Data4[1] = static_cast<std::uint8_t>(Hex(s + 22, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(Hex(s + 25 + 2 * i, 2));
  return g;
}

// Every engine interface begins with these three. QueryInterface fails for every engine class:
// an object is used through the interface it was created for.
struct IUnknown {
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::int32_t AddRef() = 0;
  virtual std::int32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};
