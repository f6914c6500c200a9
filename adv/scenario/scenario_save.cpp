// Save files: writing the snapshot, reading a preview or the save tree back, and restoring the
// state from a save. A save is built whole in memory before a byte is written, so a failed save
// writes nothing, and a file is replaced atomically. A restore checks everything it will apply
// first and changes nothing when the file or one of its positions does not hold.
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/number_text.h"
#include "adv/scenario/save_form.h"
#include "engine/data/cdb_values.h"
#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "engine/graphics/image/bg_resize.h"
#include "platform/files.h"

namespace {

// Hands a held object out with its own reference, or null.
template <class T>
void HandOut(const ref_ptr<T>& held, T** out) {
  if (!out) return;
  *out = held.Get();
  if (*out) (*out)->AddRef();
}

}  // namespace

const char* KivoScenario::AppName() {
  const char* name = CdbString(GetSystemCDB(), "app/name");
  return name ? name : "";
}

HRESULT KivoScenario::BuildSaveImage(const char* title, std::vector<std::uint8_t>* out) {
  out->clear();
  // Nothing to save until a page has been shown since the last reset.
  IKCDBNode* page = snapshot_.page.GetPointer();
  if (!page) return E_FAIL;

  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  if (!tree) return E_FAIL;
  if (FAILED(tree->GetOrCreateNode("page")->CopyFrom(page))) return E_FAIL;
  if (KivoMemStream* local = snapshot_.local.GetPointer()) {
    local->Seek(0);
    if (local->GetSize() > 0 && tree->GetOrCreateNode("local")->Load(local) == 0) return E_FAIL;
  }
  const std::size_t count = snapshot_.history.size();
  for (std::size_t k = 0; k < count; ++k) {
    // Stored oldest first: the newest of the snapshot gets the highest number.
    IKCDBNode* entry = tree->GetOrCreateNode(("history/" + std::to_string(count - 1 - k)).c_str());
    if (FAILED(entry->CopyFrom(snapshot_.history[k].GetPointer()))) return E_FAIL;
  }
  if (IKCDBNode* stack = snapshot_.stack.GetPointer())
    if (FAILED(tree->GetOrCreateNode("sequence")->CopyFrom(stack))) return E_FAIL;

  ref_ptr<IKCDBNode> info = CreateCDBNode();
  ref_ptr<IKScenarioView> view = view_;
  if (IKScenarioView* v = view.GetPointer())
    if (info) v->WriteSaveInfo(info.Get());

  save_form::SaveParts parts;
  parts.tree = tree.Get();
  parts.info = info.Get();
  parts.appName = AppName();
  parts.title = title;
  // A save before the first capture since a reset (a choice reached straight from a load saves
  // itself before anything waits) takes the screen as it stands: the page the player sees. The
  // pending capture still follows, as after any page.
  if (snapshot_.thumbnailPending && !snapshot_.thumbnail) CopyScreenToThumbnail();
  ref_ptr<IKBg> thumbnail = MakeThumbnail();
  parts.thumbnail = thumbnail.Get();
  return save_form::Write(parts, out);
}

ref_ptr<IKBg> KivoScenario::MakeThumbnail() {
  IKBg* image = snapshot_.thumbnail.GetPointer();
  std::int32_t w = 0, h = 0;
  if (!image || FAILED(image->GetSize(&w, &h)) || w <= 0 || h <= 0) return ref_ptr<IKBg>();
  std::int32_t size[2] = {CdbLong(GetSystemCDB(), "savedata/thumbnail_size_cx"),
                          CdbLong(GetSystemCDB(), "savedata/thumbnail_size_cy")};
  if (size[0] == 0) size[0] = w;
  if (size[1] == 0) size[1] = static_cast<std::int32_t>(static_cast<std::int64_t>(h) * size[0] / w);
  if (size[0] == w && size[1] == h) return snapshot_.thumbnail;
  // A thumbnail that cannot be made leaves the save without one; the save itself still holds.
  IKBg* made = nullptr;
  if (FAILED(ShrinkBgAverage(image, size, &made))) return ref_ptr<IKBg>();
  return ref_ptr<IKBg>::Adopt(made);
}

HRESULT KivoScenario::Save(IKStream* stream, const char* title) {
  if (!stream) {
    SystemError("%s", "KivoScenario::Save: ストリームがありません");
    return E_FAIL;
  }
  std::vector<std::uint8_t> image;
  if (FAILED(BuildSaveImage(title, &image))) return E_FAIL;
  const auto size = static_cast<std::uint32_t>(image.size());
  return stream->Write(image.data(), size) == size ? S_OK : E_FAIL;
}

HRESULT KivoScenario::SaveFile(const char* path, const char* title) {
  if (!path || !*path) return E_FAIL;
  std::vector<std::uint8_t> image;
  if (FAILED(BuildSaveImage(title, &image))) return E_FAIL;
  return plat::ReplaceFile(path, image.data(), image.size()) ? S_OK : E_FAIL;
}

HRESULT KivoScenario::ReadSavePreview(IKStream* stream, SaveHeader* header, IKBg** image, IKCDBNode** info) {
  if (image) *image = nullptr;
  if (info) *info = nullptr;
  SaveHeader local;
  SaveHeader* h = header ? header : &local;
  if (FAILED(save_form::ReadHeader(stream, AppName(), h))) return E_FAIL;
  ref_ptr<IKCDBNode> node;
  ref_ptr<IKBg> thumbnail;
  if (FAILED(save_form::ReadPreviewParts(stream, *h, &node, &thumbnail))) return E_FAIL;
  HandOut(thumbnail, image);
  HandOut(node, info);
  return S_OK;
}

HRESULT KivoScenario::ReadSavePreviewFile(const char* path, SaveHeader* header, IKBg** image, IKCDBNode** info) {
  if (image) *image = nullptr;
  if (info) *info = nullptr;
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(path, "rb")) return E_FAIL;
  return ReadSavePreview(file.Get(), header, image, info);
}

HRESULT KivoScenario::ReadSaveTree(IKStream* stream, SaveHeader* header, IKCDBNode** tree) {
  if (tree) *tree = nullptr;
  SaveHeader local;
  SaveHeader* h = header ? header : &local;
  if (FAILED(save_form::ReadHeader(stream, AppName(), h))) return E_FAIL;
  ref_ptr<IKCDBNode> node;
  if (FAILED(save_form::ReadTreeParts(stream, *h, &node))) return E_FAIL;
  HandOut(node, tree);
  return S_OK;
}

HRESULT KivoScenario::ReadSaveTreeFile(const char* path, SaveHeader* header, IKCDBNode** tree) {
  if (tree) *tree = nullptr;
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(path, "rb")) return E_FAIL;
  return ReadSaveTree(file.Get(), header, tree);
}

bool KivoScenario::FindSavedPosition(const std::string& label, std::int32_t line, SavedPosition* out) {
  const LabelRecord* found = FindLabel(label);
  if (!found) return false;
  const LabelRecord& record = *found;
  const auto file = files_.find(record.fileIndex);
  if (file == files_.end() || !file->second || !file->second->table) return false;
  const KivoCsvRead& table = *file->second->table;
  const std::int32_t column = file->second->columns[kColLine];
  if (column < 0) return false;
  for (std::int32_t row = record.row; row >= 0 && row < table.RowCount(); ++row) {
    const std::string cell = table.GetString(column, row);
    if (cell == "↓" || scenario_text::LeadingInt(cell.c_str()) != line) continue;
    out->file = file->second;
    out->label = record;
    out->row = row;
    out->line = line;
    return true;
  }
  return false;
}

void KivoScenario::PlaceRestoredFrame(const SavedPosition& at) {
  // Entered like a jump (read mark), then moved to the saved line.
  stack_.emplace_back();
  PlaceInLabel(at.label);
  ExecutionFrame& current = stack_.back();
  current.row = at.row;
  current.line = at.line;
}

HRESULT KivoScenario::RestoreState(IKStream* stream) {
  SaveHeader header;
  ref_ptr<IKCDBNode> tree;
  if (FAILED(save_form::ReadHeader(stream, AppName(), &header)) ||
      FAILED(save_form::ReadTreeParts(stream, header, &tree)))
    return E_FAIL;

  // Every saved frame must still name a label and a line of the loaded files.
  std::vector<SavedPosition> frames;
  for (std::int32_t k = 0;; ++k) {
    IKCDBNode* saved = tree->GetNode(("sequence/" + std::to_string(k)).c_str());
    if (!saved) break;
    const char* label = CdbString(saved, "label");
    SavedPosition at;
    if (!label || !FindSavedPosition(label, CdbLong(saved, "lineno"), &at)) return E_FAIL;
    frames.push_back(at);
  }
  IKCDBNode* page = tree->GetNode("page");
  IKCDBNode* local = tree->GetNode("local");

  Reset(nullptr);
  page_.Reset();
  if (IKCDBNode* node = GetPageNode(); node && page) node->CopyFrom(page);
  if (IKCDBNode* node = GetLocalCDB(); node && local) node->CopyFrom(local);
  stack_.clear();
  for (const SavedPosition& at : frames) PlaceRestoredFrame(at);
  // Aged against the whole stack: frame by frame, the bottom frame alone would drop every
  // effect that a subroutine started.
  if (!frames.empty()) UpdateContinualEffects();
  ClearHistory();
  for (std::int32_t j = 0;; ++j) {
    IKCDBNode* entry = tree->GetNode(("history/" + std::to_string(j)).c_str());
    if (!entry) break;
    AddHistory(entry, true);
  }
  return S_OK;
}
