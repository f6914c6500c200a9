#pragma once
// Cached accessors of named instances. One accessor slot per interface type I: the first instance
// id used with I decides what every accessor of I returns until the instance manager drops the
// container (at shut-down). An accessor called before its instance exists keeps answering null.
#include "engine/interfaces/ids.h"
#include "engine/interfaces/instance.h"
#include "engine/interfaces/interface_mng.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

template <class I>
class KivoIfSingleton {
 public:
  class SingletonContainer final : public KivoPlainRefObject<IKInstance> {
   public:
    explicit SingletonContainer(const GUID& id) {
      if (IKInterfaceMng* mng = GetInterfaceMng()) mng->GetInstance(id, cached_.ReceivePointer());
    }
    SingletonContainer(const GUID& id, const GUID& clsid) {
      IKInterfaceMng* mng = GetInterfaceMng();
      if (!mng) return;
      if (mng->GetInstance(id, cached_.ReceivePointer()) >= 0) return;
      if (mng->CreateInstance(clsid, cached_.ReceivePointer()) >= 0) mng->SetInstance(id, cached_.Get());
    }
    SingletonContainer(IUnknown* object, const GUID& id) {
      if (IKInterfaceMng* mng = GetInterfaceMng()) mng->SetInstance(id, object);
      if (object) cached_.Assign(object);
    }
    ~SingletonContainer() override = default;

    HRESULT Drop() override {
      cached_.Release();
      if (Slot().Get() == this) Slot().Release();
      return S_OK;
    }
    I* Cached() { return static_cast<I*>(cached_.GetPointer()); }

   private:
    ref_ptr<IUnknown> cached_;
  };

  static I* Get(const GUID& id) { return Fetch(id, nullptr); }
  static I* Get(const GUID& id, const GUID& clsid) { return Fetch(id, &clsid); }

  static void Set(const GUID& id, I* object) {
    IKInstanceMng* im = InstanceMng();
    if (im && Slot().IsValid()) im->Remove(Slot().Get());
    Slot().Release();
    auto* c = new SingletonContainer(object, id);
    Slot() = ref_ptr<SingletonContainer>(c);
    if (im) im->Add(c);
    ReleaseInstanceMng(im);
  }

  // The slot of I, empty at start; lives until process exit.
  static ref_ptr<SingletonContainer>& Slot() {
    static ref_ptr<SingletonContainer> slot;
    return slot;
  }

 private:
  static IKInstanceMng* InstanceMng() {
    IKInterfaceMng* mng = GetInterfaceMng();
    IUnknown* im = nullptr;
    if (!mng || mng->GetInstance(kivo_id::IID_InstanceMng, &im) < 0) return nullptr;
    return static_cast<IKInstanceMng*>(im);
  }
  static void ReleaseInstanceMng(IKInstanceMng* im) {
    if (im) im->Release();
  }

  static I* Fetch(const GUID& id, const GUID* clsid) {
    if (SingletonContainer* c = Slot().GetPointer()) return c->Cached();
    // Without an instance manager nothing could ever drop the container: keep none.
    IKInstanceMng* im = InstanceMng();
    if (!im) return nullptr;
    auto* c = clsid ? new SingletonContainer(id, *clsid) : new SingletonContainer(id);
    Slot().Release();
    Slot() = ref_ptr<SingletonContainer>(c);
    im->Add(c);
    ReleaseInstanceMng(im);
    return c->Cached();
  }
};
