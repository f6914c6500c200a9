#pragma once
// KivoStxFile: a standing-character file. The file is an archive of picture members and the
// member "info", a configuration-database tree naming which layers make each costume ("cloth")
// and each face, and where every layer sits on the character.
//
// The file is outside input: every count, size and rectangle is checked, and a costume or face
// that cannot be composed whole is an error (nothing half-composed is handed out). Errors of
// GetData are shown through SystemError and answered with E_FAIL; the program goes on.
#include <cstdint>
#include <string>

#include "engine/graphics/stand/stx_budget.h"
#include "engine/graphics/stand/stx_layer_set.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoStxFile final : public KivoRefObject<IUnknown> {
 public:
  // The limits of one face (stx_budget.h): its layers and a picture's side.
  static constexpr std::int32_t kMaxFaceLayers = StxFaceBudget::kMaxFaceLayers;
  static constexpr std::int64_t kMaxFrameSide = StxFaceBudget::kMaxSide;

  // Remembers the path (the cache key of the layers) and opens it through the stream manager.
  // E_FAIL when it does not open or is not a standing-character file; the object is then as it
  // was before.
  HRESULT Open(const char* path);
  // The archive and its "info" member; failures of the archive or the database answer their own
  // result. Without the node "StxInfo": "stxファイルが異常です" and E_FAIL.
  HRESULT Open(IKStream* stream);

  // The option text of layer instance 0; empty without one.
  std::string GetLayerOption(const char* layer);
  // With the node "LayerInfo/<layer>/<index>": its "filename" member decoded into *image
  // (cached under "[path:layer]" when the file has a path) and its "rect" copied into *rect.
  // A missing node, or one without a "filename", leaves *image unchanged and answers 0; E_FAIL
  // when the member does not open or decode, or its picture is larger than a face may cost (its
  // header is read first, so such a picture is not decoded).
  HRESULT LoadLayer(const char* layer, std::int32_t index, ref_ptr<IKBg>* image, KivoRect* rect);
  // Composes the costume and the face (flatten: the first face layer drawn into the costume
  // picture even with more frames). *out is written only on success.
  HRESULT GetData(const char* cloth, std::int32_t face, StxLayerSet* out, bool flatten);

  const KivoRect& Rect() const { return rect_; }
  const std::string& Path() const { return path_; }
  IKCDBNode* Info() { return info_.Get(); }  // lent; null before a successful Open

 private:
  // LoadLayer counting the decoded picture in *budget.
  HRESULT LoadLayerCounted(const char* layer, std::int32_t index, ref_ptr<IKBg>* image, KivoRect* rect,
                           StxFaceBudget* budget);

  ref_ptr<IKArchive> archive_;
  ref_ptr<IKCDBNode> info_;
  KivoRect rect_ = {0, 0, 0, 0};
  std::string path_;
};
