// The outside module "loader": picture loaders for ".lyr", ".bmp", ".jpg" and ".png".
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/module_entry.h"
#include "modules/loader/loaders.h"
#include "modules/loader/picture.h"

using LyrLoader = KivoPictureLoader<lyr_form_loader::Accepts, lyr_form_loader::Decode>;
using BmpLoader = KivoPictureLoader<bmp_form::Accepts, bmp_form::Decode>;
using JpgLoader = KivoPictureLoader<jpeg_form::Accepts, jpeg_form::Decode>;
using PngLoader = KivoPictureLoader<png_form::Accepts, png_form::Decode>;

KIVO_MODULE_ENTRY(IKInterfaceMng* mng) {
  // A second call, made once a manager is already set, or a null manager is refused.
  if (GetInterfaceMng() || !mng) return E_FAIL;
  SetModuleInterfaceMng(mng);
  // The manager is stored first; then each loader, a template instance pairing one form's Accepts
  // and Decode, is registered under its class id.
  KivoRegisterClass<LyrLoader>(mng, kivo_id::CLSID_LoaderLyr);
  KivoRegisterClass<BmpLoader>(mng, kivo_id::CLSID_LoaderBmp);
  KivoRegisterClass<JpgLoader>(mng, kivo_id::CLSID_LoaderJpg);
  KivoRegisterClass<PngLoader>(mng, kivo_id::CLSID_LoaderPng);
  return S_OK;
}
