#pragma once
// ref_ptr<T>: the engine's smart pointer. Its reference lives in a separate holder record shared
// by every copy, so any number of copies cost the object one reference, and a pointer can see that
// its object has gone. T is an engine interface (held through com_ref_object, which owns one
// AddRef) or a plain class (held through nonarray_ref_object<T>, which deletes it).
#include <cstdint>
#include <type_traits>

#include "engine/interfaces/unknown.h"

class ref_object_base {
 public:
  virtual ~ref_object_base() = default;
  // Releases or deletes the held object and clears the slot; nothing when the slot is null.
  virtual void DestroyObject() = 0;
  virtual void* GetObject() = 0;

  std::int32_t strong = 0;
  std::int32_t total = 0;
  bool owns = false;
};

class com_ref_object final : public ref_object_base {
 public:
  explicit com_ref_object(IUnknown* p) : object(p) {}
  void DestroyObject() override {
    if (IUnknown* p = object) {
      object = nullptr;
      p->Release();
    }
  }
  void* GetObject() override { return object; }

  IUnknown* object;
};

template <class T>
class nonarray_ref_object final : public ref_object_base {
 public:
  explicit nonarray_ref_object(T* p) : object(p) {}
  void DestroyObject() override {
    if (T* p = object) {
      object = nullptr;
      delete p;
    }
  }
  void* GetObject() override { return object; }

  T* object;
};

template <class T>
class array_ref_object final : public ref_object_base {
 public:
  explicit array_ref_object(T* p) : object(p) {}
  void DestroyObject() override {
    if (T* p = object) {
      object = nullptr;
      delete[] p;
    }
  }
  void* GetObject() override { return object; }

  T* object;
};

class ref_ptr_base {
 public:
  virtual ~ref_ptr_base() { Release(); }

  ref_ptr_base& operator=(const ref_ptr_base& other) {
    if (this != &other) {
      Release();
      Share(other, false);
    }
    return *this;
  }

  void Release();
  void Share(const ref_ptr_base& src, bool weak);
  // Takes over what src holds (its counts move with it) and leaves src empty.
  void MoveFrom(ref_ptr_base& src) noexcept;
  void* GetRaw() const;
  void* GetPointerRaw();
  bool IsValid() const { return GetRaw() != nullptr; }
  // Replaces what is held by an empty com_ref_object and returns its object slot, for a creator
  // that writes an interface pointer already carrying its reference.
  IUnknown** ReceivePointer();

  ref_object_base* Holder() const { return holder_; }

 protected:
  ref_ptr_base() = default;
  void AttachHolder(ref_object_base* holder, bool owns);

  void* cached_ = nullptr;
  ref_object_base* holder_ = nullptr;
  bool weak_ = false;
};

template <class T>
class ref_ptr : public ref_ptr_base {
  static constexpr bool kInterface = std::is_base_of_v<IUnknown, T>;

 public:
  ref_ptr() = default;

  // Interface: adds one reference unless a holder is given. Plain class: takes ownership.
  explicit ref_ptr(T* p, bool owns = true, ref_object_base* holder = nullptr) {
    if (!p) return;
    if constexpr (kInterface) {
      if (holder) {
        Attach(p, owns, holder);
      } else {
        p->AddRef();
        Attach(p, true, new com_ref_object(p));
      }
    } else {
      Attach(p, owns, holder);
    }
  }

  // Takes over p's reference without adding one: for a pointer that a creator or an out
  // parameter has already counted for the caller. Plain class: the same as the constructor.
  static ref_ptr Adopt(T* p) {
    ref_ptr r;
    if (p) r.Attach(p, true, nullptr);
    return r;
  }

  ref_ptr(const ref_ptr& other) : ref_ptr_base() { Share(other, false); }
  ref_ptr(ref_ptr&& other) noexcept : ref_ptr_base() { MoveFrom(other); }
  ref_ptr& operator=(const ref_ptr& other) {
    ref_ptr_base::operator=(other);
    return *this;
  }
  ref_ptr& operator=(ref_ptr&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
  }
  ~ref_ptr() override = default;

  // Only on an empty pointer.
  void Attach(T* p, bool owns, ref_object_base* holder) {
    if (!holder) {
      if constexpr (kInterface)
        holder = new com_ref_object(p);
      else
        holder = new nonarray_ref_object<T>(p);
    }
    AttachHolder(holder, owns);
  }

  void Assign(T* p, ref_object_base* holder = nullptr) {
    Release();
    if (!p) return;
    if (!holder) {
      static_assert(kInterface, "Assign without holder is for interfaces");
      p->AddRef();
      Attach(p, true, new com_ref_object(p));
    } else {
      Attach(p, true, holder);
    }
  }

  // Hands the object to an out parameter with a reference of its own (null when empty).
  void CopyTo(T** out) const {
    static_assert(kInterface, "CopyTo hands out interfaces");
    T* p = Get();
    if (p) p->AddRef();
    *out = p;
  }

  T* Get() const { return Cast(GetRaw()); }
  T* GetPointer() { return Cast(GetPointerRaw()); }
  T* operator->() { return GetPointer(); }
  T* operator->() const { return Get(); }
  T& operator*() { return *GetPointer(); }
  explicit operator bool() const { return IsValid(); }

 private:
  static T* Cast(void* raw) {
    if constexpr (kInterface)
      return static_cast<T*>(static_cast<IUnknown*>(raw));
    else
      return static_cast<T*>(raw);
  }
};
