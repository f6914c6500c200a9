#pragma once
// Reference counts. KivoRefCount reports an object's first reference and its last release to the
// resource tracker of the process-wide interface manager; the plain count reports nothing.
// KivoRefObject<I> and KivoPlainRefObject<I> implement the three IUnknown operations over them.
#include <cstdint>

#include "engine/interfaces/unknown.h"

class KivoRefCount {
 public:
  KivoRefCount() = default;
  KivoRefCount(const KivoRefCount&) : count_(0) {}  // a copied object starts unreferenced
  KivoRefCount& operator=(const KivoRefCount&) { return *this; }

  void Init() { count_ = 0; }
  std::int32_t AddRef();
  std::int32_t Release();
  std::int32_t Get() const { return count_; }

 private:
  std::int32_t count_ = 0;
};

// A tracked engine object implementing interface I.
template <class I>
class KivoRefObject : public I {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return ref_.AddRef(); }
  std::int32_t Release() override {
    const std::int32_t n = ref_.Release();
    if (n == 0) delete this;
    return n;
  }
  virtual ~KivoRefObject() = default;

 protected:
  KivoRefCount ref_;
};

// A plainly counted object (factories, containers, managers, the tracker, applications).
template <class I>
class KivoPlainRefObject : public I {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_FAIL; }
  std::int32_t AddRef() override { return ++count_; }
  std::int32_t Release() override {
    if (count_-- == 1) {
      delete this;
      return 0;
    }
    return count_;
  }
  virtual ~KivoPlainRefObject() = default;

 protected:
  std::int32_t count_ = 0;
};
