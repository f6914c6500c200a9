// Layers and planes: the layer registry, the picture sprites built from the table node, and the
// comparison of a page's planes with the previous page's.
#include <cassert>
#include <cstdio>
#include <string>

#include "adv/scene/adv_scene.h"
#include "adv/scene/tone_map_sprite.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/stand/stx_file.h"
#include "engine/graphics/stand/stx_sprite.h"
#include "game/shell/frame_helpers.h"

namespace {

// Passed as the mode of each LoadImage call in this file: the bg and cg pictures and the sepia
// table.
constexpr std::int32_t kLoadMode = 5;
// An overlay of exactly this name makes RebuildPlanes put a tone-map sprite built from
// kSepiaPicture on the "ov" layer; any other name, the empty one included, empties that layer.
constexpr const char* kSepia = "#sep";
constexpr const char* kSepiaPicture = "pic/sys/sep.lyr";
// The size given to the sepia tone-map sprite so that it covers the whole screen.
constexpr std::int32_t kScreenWidth = 800;
constexpr std::int32_t kScreenHeight = 600;

// A layer RegisterPlanes creates: its name in the layer registry and the priority it is added to
// the scene root with.
struct Plane {
  const char* name;
  std::int32_t priority;
};
// RebuildPlanes hands pictures to these layers by name, building "st<i>" for each stand slot, so a
// slot index without an entry here finds no layer.
const Plane kPlanes[] = {{"bg", 0}, {"st0", 1}, {"st1", 2}, {"st2", 3}, {"cg", 12}, {"ov", 15}};

// Reads a string with the empty string as the fallback, so absent fields compare as empty.
std::string StringAt(IKCDBNode* node, const char* path) { return CdbString(node, path, ""); }

// One stand slot of a page. Two absent slots are equal whatever their other fields hold; a present
// slot differs from an absent one, and two present slots differ when name, cloth or face differ.
struct Stand {
  bool present = false;
  std::string name;
  std::string cloth;
  std::int32_t face = 0;
  bool operator!=(const Stand& o) const {
    return present != o.present || (present && (name != o.name || cloth != o.cloth || face != o.face));
  }
};

// A page's "plane" description; an absent page reads as the empty description.
struct Planes {
  // Picture numbers from "plane/bg/no" and "plane/cg/no"; 0 means no picture, and a nonzero cg
  // covers the bg and stands in RebuildPlanes.
  std::int32_t bg = 0;
  std::int32_t cg = 0;
  Stand stands[AdvScene::kStandSlots];
  std::string overlay;

  // A null page, or one without a "plane" node, keeps every default: bg 0, cg 0, no stand present,
  // empty overlay. A missing "stand/<i>" node leaves slot i absent.
  explicit Planes(IKCDBNode* page) {
    IKCDBNode* plane = page ? page->GetNode("plane") : nullptr;
    if (!plane) return;
    bg = CdbLong(plane, "bg/no");
    cg = CdbLong(plane, "cg/no");
    for (std::int32_t i = 0; i < AdvScene::kStandSlots; ++i) {
      char path[32];
      std::snprintf(path, sizeof path, "stand/%d", i);
      IKCDBNode* s = plane->GetNode(path);
      if (!s) continue;
      stands[i].present = true;
      stands[i].name = StringAt(s, "name");
      stands[i].cloth = StringAt(s, "cloth");
      stands[i].face = CdbLong(s, "face");
    }
    overlay = StringAt(plane, "overlap/name");
  }
};

// Builds a table path such as "bg/12", or "/cg/12" with the "/cg" prefix; snprintf cuts anything
// past 47 characters.
std::string Numbered(const char* prefix, std::int32_t number) {
  char path[48];
  std::snprintf(path, sizeof path, "%s/%d", prefix, number);
  return path;
}

}  // namespace

// The new layer is held here only until SetLayer stores its own reference in layers_. Answers
// E_FAIL for a null name, otherwise SetLayer's answer.
HRESULT AdvScene::CreateLayer(const char* name, std::int32_t priority) {
  if (!name) return E_FAIL;
  const ref_ptr<CrossFadeLayerSprite> layer(new CrossFadeLayerSprite());
  return SetLayer(name, layer.Get(), priority);
}

// Detaches and forgets the named layer; a null or unknown name does nothing. Always answers S_OK.
HRESULT AdvScene::RemoveLayer(const char* name) {
  if (name && layers_.count(name)) SetLayer(name, nullptr, 0);
  return S_OK;
}

// Lent pointer, valid while the layer stays registered; null for a null or unknown name.
CrossFadeLayerSprite* AdvScene::FindLayer(const char* name) {
  if (!name) return nullptr;
  auto it = layers_.find(name);
  return it == layers_.end() ? nullptr : it->second.Get();
}

std::int32_t AdvScene::GetLayerCount() { return static_cast<std::int32_t>(layers_.size()); }

// Indexes follow the iteration order of layers_, reached by stepping std::next from the start, so
// each call is linear in the layer count; an out-of-range index answers null.
const char* AdvScene::GetLayerName(std::int32_t index) {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return std::next(layers_.begin(), index)->first.c_str();
}

CrossFadeLayerSprite* AdvScene::GetLayerSprite(std::int32_t index) {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return std::next(layers_.begin(), index)->second.Get();
}

// A null sprite removes the named entry and detaches its sprite; an unknown name still answers
// S_OK. A sprite with no parent is added under the scene root at priority; without a scene root it
// is only registered, and a sprite that already has a parent keeps its place and ignores priority.
HRESULT AdvScene::SetLayer(const char* name, CrossFadeLayerSprite* sprite, std::int32_t priority) {
  if (!name) return E_FAIL;
  if (!sprite) {
    auto it = layers_.find(name);
    if (it == layers_.end()) return S_OK;
    it->second->Detach();
    layers_.erase(it);
    return S_OK;
  }
  if (!sprite->HasParent() && sceneRoot_) sceneRoot_->AddChild(sprite, priority);
  // A layer already under this name stays attached to the scene root: the caller replaced it.
  layers_[name] = ref_ptr<CrossFadeLayerSprite>(sprite);
  return S_OK;
}

// True while any layer still has a cross-fade running.
bool AdvScene::AnyLayerBusy() {
  for (auto& [name, layer] : layers_)
    if (layer->IsTransitioning()) return true;
  return false;
}

// Ends every running cross-fade at once, so each layer shows only its new picture.
void AdvScene::FinishLayerTransitions() {
  for (auto& [name, layer] : layers_)
    if (layer->IsTransitioning()) layer->FinishTransition();
}

// Creates bg, st0 to st2, cg and ov; CreateLayer failures are not passed on and the answer is
// always S_OK.
HRESULT AdvScene::RegisterPlanes() {
  // A second registration would orphan the first six layers on the scene root.
  assert(!planesRegistered_);
  planesRegistered_ = true;
  for (const Plane& p : kPlanes) CreateLayer(p.name, p.priority);
  return S_OK;
}

// Clears the flag first, so RegisterPlanes may run again; RemoveLayer skips layers that are
// already gone.
HRESULT AdvScene::UnregisterPlanes() {
  planesRegistered_ = false;
  for (const Plane& p : kPlanes) RemoveLayer(p.name);
  return S_OK;
}

// Looks up "bg/<number>" in the scenario's table and loads "pic/" plus its filename; answers an
// empty reference when the scenario, table or entry is missing.
ref_ptr<IKBg> AdvScene::LoadBgImage(std::int32_t number) {
  IKCDBNode* table = scenario_ ? scenario_->GetTableCDB() : nullptr;
  IKCDBNode* entry = table ? table->GetNode(Numbered("bg", number).c_str()) : nullptr;
  if (!entry) return {};
  return LoadImage(("pic/" + StringAt(entry, "filename")).c_str(), kLoadMode);
}

// Works like LoadBgImage with "cg/<number>". With markSeen and a global node, writes 1 at
// "/cg/<number>" once the entry exists, whether or not the image loaded.
ref_ptr<IKBg> AdvScene::LoadCgImage(std::int32_t number, bool markSeen) {
  IKCDBNode* table = scenario_ ? scenario_->GetTableCDB() : nullptr;
  IKCDBNode* entry = table ? table->GetNode(Numbered("cg", number).c_str()) : nullptr;
  if (!entry) return {};
  ref_ptr<IKBg> image = LoadImage(("pic/" + StringAt(entry, "filename")).c_str(), kLoadMode);
  if (markSeen)
    if (IKCDBNode* config = scenario_->GetGlobalCDB())
      config->GetOrCreateLong(Numbered("/cg", number).c_str())->Set(1);
  return image;
}

namespace {

// Wraps an image in a new background sprite; a null image still gives an empty sprite, and only a
// failed CreateSpriteBg answers null.
ref_ptr<IKSprite> PictureSprite(const ref_ptr<IKBg>& image) {
  ref_ptr<IKSpriteBg> sprite = CreateSpriteBg();
  if (!sprite) return {};
  if (image) sprite->SetImage(const_cast<IKBg*>(image.Get()));
  return ref_ptr<IKSprite>(sprite.Get());
}

}  // namespace

ref_ptr<IKSprite> AdvScene::GetBgSprite(std::int32_t number) { return PictureSprite(LoadBgImage(number)); }

ref_ptr<IKSprite> AdvScene::GetCgSprite(std::int32_t number, bool markSeen) {
  return PictureSprite(LoadCgImage(number, markSeen));
}

// Always answers a stx sprite, left empty when the scenario, id, table entry or its "stx" string
// is missing; answers null only when the stx file cannot be opened, after reporting it. A cloth of
// "default" is replaced by the entry's "default_cloth", e.g. default_cloth "uniform" gives
// "uniform".
ref_ptr<IKSprite> AdvScene::GetStandSprite(const char* id, const char* cloth, std::int32_t face) {
  const ref_ptr<KivoStxSprite> sprite(new KivoStxSprite());
  IKCDBNode* table = scenario_ ? scenario_->GetTableCDB() : nullptr;
  IKCDBNode* entry = table && id ? table->GetNode((std::string("stand/") + id).c_str()) : nullptr;
  if (IKCDBDataString* stx = GetStringData(entry, "stx")) {
    const std::string path = std::string("pic/") + (stx->Get() ? stx->Get() : "");
    const ref_ptr<KivoStxFile> file(new KivoStxFile());
    if (file.Get()->Open(path.c_str()) < 0) {
      ReportError("STXファイルがオープンできません(%s)", path.c_str());
      return {};
    }
    KivoStxSprite* s = const_cast<KivoStxSprite*>(sprite.Get());
    s->SetStxFile(const_cast<KivoStxFile*>(file.Get()));
    std::string useCloth = cloth ? cloth : "";
    if (useCloth == "default")
      if (IKCDBDataString* def = GetStringData(entry, "default_cloth")) useCloth = def->Get() ? def->Get() : "";
    s->STX_SetStand(useCloth.c_str(), face, 0);
  }
  return ref_ptr<IKSprite>(const_cast<KivoStxSprite*>(sprite.Get()));
}

// Answers the mask of planes that would change from previous to page, by the same tests
// RebuildPlanes uses plus the window bit, without touching any layer.
std::int32_t AdvScene::ComputePlaneChanges(IKCDBNode* page, IKCDBNode* previous) {
  const Planes now(page);
  const Planes before(previous);
  std::int32_t mask = 0;
  if (IAdvTextWindow* frame = frameSprite_.Get()) {
    // With a frame sprite set, the window bit is set when the page's hide flag matches the frame's
    // visibility: hide 1 while shown, or hide 0 while hidden.
    const bool hide = CdbLong(page, "page_setting/window/hide") != 0;
    if (hide == (frame->IsVisible() != 0)) mask |= kPlaneWindow;
  }
  // No previous page counts as a change of every plane tested.
  if (!previous || now.cg != before.cg) mask |= kPlaneCg;
  // While a cg is shown the bg and stands are covered and not compared. Leaving a cg (before.cg 5,
  // now.cg 0) flags the bg even when both bg numbers are equal, since the bg must be shown again.
  if (now.cg == 0) {
    if (!previous || before.cg != 0 || now.bg != before.bg) mask |= kPlaneBg;
    for (std::int32_t i = 0; i < kStandSlots; ++i)
      if (now.stands[i] != before.stands[i]) mask |= kPlaneStand;
  }
  if (now.overlay != before.overlay) mask |= kPlaneOverlay;
  return mask;
}

// Applies the differences to the layers, fading each changed one over ms milliseconds, and answers
// the same mask as ComputePlaneChanges without the window bit.
std::int32_t AdvScene::RebuildPlanes(IKCDBNode* page, IKCDBNode* previous, std::int32_t ms) {
  const Planes now(page);
  const Planes before(previous);
  std::int32_t mask = 0;
  // Hands a sprite to a named layer; its position and opacity are reset first, so 255 is the
  // opacity SetLayerSprite captures as the fade-in target. A null sprite fades the layer to empty,
  // and an unknown layer is skipped.
  auto give = [&](const char* layer, const ref_ptr<IKSprite>& sprite) {
    CrossFadeLayerSprite* l = FindLayer(layer);
    if (!l) return;
    if (sprite) {
      IKSprite* s = const_cast<IKSprite*>(sprite.Get());
      s->SetPosition(0, 0, 0);
      s->SetOpacity(255);
    }
    l->SetLayerSprite(const_cast<IKSprite*>(sprite.Get()), ms);
  };
  if (!previous || now.cg != before.cg) {
    if (now.cg != 0) give("cg", GetCgSprite(now.cg, true));
    mask |= kPlaneCg;
  }
  // With a cg, the bg and stand layers are emptied on every call; SetLayerSprite treats null on an
  // already empty layer as no change, though it still ends a running transition.
  if (now.cg != 0) {
    give("bg", {});
    for (std::int32_t i = 0; i < kStandSlots; ++i) give(("st" + std::to_string(i)).c_str(), {});
  } else {
    give("cg", {});
    if (!previous || before.cg != 0 || now.bg != before.bg) {
      give("bg", now.bg != 0 ? GetBgSprite(now.bg) : ref_ptr<IKSprite>());
      mask |= kPlaneBg;
    }
    for (std::int32_t i = 0; i < kStandSlots; ++i) {
      if (!(now.stands[i] != before.stands[i])) continue;
      // The stand bit is set even when the slot has no layer.
      mask |= kPlaneStand;
      const std::string layer = "st" + std::to_string(i);
      // Slots without a layer show nothing: no picture is built for them.
      if (!FindLayer(layer.c_str())) continue;
      const Stand& s = now.stands[i];
      // A present slot with an empty name shows nothing.
      give(layer.c_str(), s.present && !s.name.empty() ? GetStandSprite(s.name.c_str(), s.cloth.c_str(), s.face)
                                                       : ref_ptr<IKSprite>());
    }
  }
  if (now.overlay != before.overlay) mask |= kPlaneOverlay;
  // The sepia sprite is set straight on "ov" at screen size, not through give.
  if (now.overlay == kSepia && FindLayer("ov")) {
    const ref_ptr<IKBg> table = LoadImage(kSepiaPicture, kLoadMode);
    const ref_ptr<IKSprite> sepia(new ToneMapSprite(const_cast<IKBg*>(table.Get())));
    const_cast<IKSprite*>(sepia.Get())->SetSize(kScreenWidth, kScreenHeight);
    FindLayer("ov")->SetLayerSprite(const_cast<IKSprite*>(sepia.Get()), ms);
  } else {
    give("ov", {});
  }
  return mask;
}
