// Set-up of the scenario object and the project tables: the eight tables of the "scenario"
// folder read into a new table database. Tables are outside input: every cell is read through
// the table reader's checked accessors, and header names are compared with CP932-aware folding.
#include <cstring>
#include <map>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/scenario_system_job.h"
#include "engine/data/cdb_node.h"
#include "engine/data/open_file_stream.h"
#include "engine/runtime/object/accessors.h"
#include "platform/files.h"
#include "platform/sjis.h"

namespace {

// Caps the header scan: a header cell past this count is never compared, so a column named there
// reads as absent, just like a missing one.
constexpr std::int32_t kHeaderColumns = 100;  // header cells looked at in a project table

// Positions of named columns in a table's header row; -1 when absent.
class Header {
 public:
  // Reads header row 0 only. Each name starts at -1 and takes the column of every cell that
  // matches it, compared with CP932-aware case folding; for example, a cell "%NO%" in column 3
  // gives "%no%" position 3.
  Header(const KivoCsvRead& table, std::initializer_list<const char*> names) : names_(names) {
    positions_.assign(names_.size(), -1);
    const std::int32_t count = std::min(table.GetCellCount(0), kHeaderColumns);
    for (std::int32_t c = 0; c < count; ++c) {
      const std::string cell = table.GetString(c, 0);
      for (std::size_t i = 0; i < names_.size(); ++i)
        if (sjis::EqualsNoCase(cell, names_[i])) positions_[i] = c;  // the rightmost wins
    }
  }
  // Gives -1 for an absent name. Text and Number below turn -1 into "" or 0; the other direct cell
  // reads come after a Has check or a required-column check. The index must be below the number of
  // names given.
  std::int32_t operator[](std::size_t i) const { return positions_[i]; }
  bool Has(std::size_t i) const { return positions_[i] >= 0; }

 private:
  std::vector<const char*> names_;
  std::vector<std::int32_t> positions_;
};

// An absent column reads as empty text, so an optional column behaves like a column of blank
// cells.
std::string Text(const KivoCsvRead& t, std::int32_t column, std::int32_t row) {
  return column < 0 ? std::string() : t.GetString(column, row);
}

// An absent column reads as 0.
std::int32_t Number(const KivoCsvRead& t, std::int32_t column, std::int32_t row) {
  return column < 0 ? 0 : t.GetInt(column, row);
}

std::int32_t AtoiOf(const std::string& text) { return KivoCsvRead::Atol32(text.c_str()); }

void PutString(IKCDBNode* node, const char* name, const std::string& value) {
  node->GetOrCreateString(name)->Set(value.c_str());
}

void PutLong(IKCDBNode* node, const char* name, std::int32_t value) { node->GetOrCreateLong(name)->Set(value); }

// Path "kind/number": kind "cg" and number 12 give node "cg/12". A repeated number reuses the
// node, so the later row overwrites each field it writes and leaves the rest.
IKCDBNode* NumberedNode(IKCDBNode* db, const char* kind, std::int32_t number) {
  return db->GetOrCreateNode((std::string(kind) + "/" + std::to_string(number)).c_str());
}

// Looks only at the first byte, and empty text gives false; "False" and "f" both match 'F' and
// 'f'.
bool StartsWithEither(const std::string& text, char a, char b) { return !text.empty() && (text[0] == a || text[0] == b); }

// The E_FAIL travels back through LoadProjectTables, which stops there, so the tables after this
// one are not loaded.
HRESULT MissingColumns(const char* table) {
  ReportError("%s", (std::string("列定義が異常です（") + table + " table)").c_str());
  return E_FAIL;
}

// "_stand": characters, their clothes and the picture of every face in each.
struct StandCharacter {
  std::string stx;
  // The first cloth named after the character's id row; left empty if no cloth row follows.
  std::string defaultCloth;
  // Cloth id, then face number to picture number. Both std::map levels keep keys sorted, so the
  // write-out order does not depend on row order.
  std::map<std::string, std::map<std::int32_t, std::int32_t>> faceMaps;
};

// The "%sys%" column holds markers; with no such column, or no marked block, the table adds
// nothing and still succeeds.
HRESULT LoadStand(const KivoCsvRead& t, IKCDBNode* db) {
  enum { kSys, kCharId, kStx, kClothId, kFb, kFe };
  const Header h(t, {"%sys%", "%char_id%", "%stx%", "%cloth_id%", "%fb%", "%fe%"});
  if (!h.Has(kSys)) return S_OK;
  std::int32_t faceRow = -1, firstRow = -1, lastRow = -1;
  // A marker that appears on more than one row counts at its last row.
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    const std::string mark = t.GetString(h[kSys], row);
    if (sjis::EqualsNoCase(mark, "%face_no%")) faceRow = row;
    else if (sjis::EqualsNoCase(mark, "%def_begin%")) firstRow = row;
    else if (sjis::EqualsNoCase(mark, "%def_end%")) lastRow = row;
  }
  // A missing "%def_begin%", or an end row above it, skips the character block without an error.
  if (firstRow < 0 || lastRow < firstRow) return S_OK;

  std::map<std::string, StandCharacter> characters;
  StandCharacter* current = nullptr;
  // Both marker rows are included. A row with a "%char_id%" starts or restarts a character, and
  // any row with a cloth adds to the current one.
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    const std::string id = Text(t, h[kCharId], row);
    if (!id.empty()) {
      const std::string stx = Text(t, h[kStx], row);
      if (stx.empty()) {
        ReportError("%s", ("stx:キャラクター定義にファイル名がありません(" + id + ")").c_str());
        return E_FAIL;
      }
      // A repeated id reuses its entry: the stx is replaced and the default cloth reset, but face
      // maps of earlier clothes remain.
      current = &characters[id];
      current->stx = stx;
      current->defaultCloth.clear();
    }
    const std::string cloth = Text(t, h[kClothId], row);
    // Rows before the first character, and rows without a cloth, add nothing.
    if (!current || cloth.empty()) continue;
    if (current->defaultCloth.empty()) current->defaultCloth = cloth;
    // Face columns need both "%fb%" and "%fe%" headers and a "%face_no%" row.
    if (!h.Has(kFb) || !h.Has(kFe) || faceRow < 0) continue;
    // The entry is created even when no cell gives a value, so the cloth still gets an empty
    // face_map node.
    auto& faces = current->faceMaps[cloth];
    // Columns from "%fb%" through "%fe%", both included; with "%fe%" left of "%fb%" nothing is
    // read.
    for (std::int32_t column = h[kFb]; column <= h[kFe]; ++column) {
      const std::string face = t.GetString(column, faceRow);
      if (face.empty()) continue;
      std::string value = t.GetString(column, row);
      // "@" maps a face to the picture of its own number: face "3" with "@" gives 3 to 3, and with
      // "12" gives 3 to 12.
      if (value == "@") value = face;
      // An empty cell leaves the face unmapped; a face number repeated across columns keeps the
      // rightmost column's picture.
      if (!value.empty()) faces[AtoiOf(face)] = AtoiOf(value);
    }
  }
  // Written only after every row is read, so each character is stored once in its final state, in
  // id order.
  for (const auto& [id, c] : characters) {
    IKCDBNode* node = db->GetOrCreateNode(("stand/" + id).c_str());
    PutString(node, "stx", c.stx);
    for (const auto& [cloth, faces] : c.faceMaps) {
      IKCDBNode* map = node->GetOrCreateNode(("face_map/" + cloth).c_str());
      for (const auto& [face, picture] : faces) PutLong(map, std::to_string(face).c_str(), picture);
    }
    PutString(node, "default_cloth", c.defaultCloth);
  }
  return S_OK;
}

// "_cg", "_bg" and "_music": rows whose %no% cell is an integer.
HRESULT LoadPictures(const KivoCsvRead& t, IKCDBNode* db, bool cg) {
  enum { kNo, kFile, kThumb, kInfo };
  const Header h(t, {"%no%", "%filename%", "%thumbnail%", "%info%"});
  if (!h.Has(kNo) || !h.Has(kFile) || (cg && !h.Has(kThumb))) return MissingColumns(cg ? "cg" : "bg");
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    // Only rows whose "%no%" cell the reader types as an integer; text or blank rows are skipped.
    if (t.GetCellType(h[kNo], row) != KivoCsvRead::kInt) continue;
    IKCDBNode* node = NumberedNode(db, cg ? "cg" : "bg", AtoiOf(t.GetString(h[kNo], row)));
    PutString(node, "filename", t.GetString(h[kFile], row));
    if (cg) PutString(node, "thumbnail", t.GetString(h[kThumb], row));
    if (h.Has(kInfo)) PutString(node, "info", t.GetString(h[kInfo], row));
  }
  return S_OK;
}

HRESULT LoadMusic(const KivoCsvRead& t, IKCDBNode* db) {
  enum { kNo, kFile, kVolume, kPos, kLoop, kInfo };
  const Header h(t, {"%no%", "%filename%", "%volume%", "%pos%", "%loop%", "%info%"});
  if (!h.Has(kNo) || !h.Has(kFile)) return MissingColumns("mu");
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    if (t.GetCellType(h[kNo], row) != KivoCsvRead::kInt) continue;
    IKCDBNode* node = NumberedNode(db, "music", AtoiOf(t.GetString(h[kNo], row)));
    PutString(node, "filename", t.GetString(h[kFile], row));
    PutLong(node, "volume", Number(t, h[kVolume], row));
    // Loop is 0 only when the cell starts with 'F' or 'f'; an empty cell or absent column gives 1.
    PutLong(node, "loop", StartsWithEither(Text(t, h[kLoop], row), 'F', 'f') ? 0 : 1);
    PutLong(node, "start_pos", Number(t, h[kPos], row));
    if (h.Has(kInfo)) PutString(node, "info", t.GetString(h[kInfo], row));
  }
  return S_OK;
}

HRESULT LoadEvents(const KivoCsvRead& t, IKCDBNode* db) {
  enum { kNo, kLabel, kCg, kTn, kComment };
  const Header h(t, {"%no%", "%label%", "%cg%", "%tn%", "%comment%"});
  if (!h.Has(kNo) || !h.Has(kLabel)) return MissingColumns("event");
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    const std::string no = t.GetString(h[kNo], row);
    // Any non-empty number cell is taken, with no integer-type check as in the picture tables.
    if (no.empty()) continue;
    IKCDBNode* node = NumberedNode(db, "event", AtoiOf(no));
    PutString(node, "label", t.GetString(h[kLabel], row));
    if (h.Has(kCg)) PutLong(node, "cg", t.GetInt(h[kCg], row));
    if (h.Has(kTn)) PutString(node, "tn", t.GetString(h[kTn], row));
    if (h.Has(kComment)) PutString(node, "comment", t.GetString(h[kComment], row));
  }
  return S_OK;
}

HRESULT LoadVariables(const KivoCsvRead& t, IKCDBNode* db) {
  enum { kName, kType, kDefault };
  const Header h(t, {"%name%", "%type%", "%default%"});
  if (!h.Has(kName) || !h.Has(kType)) return MissingColumns("va");
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    const std::string name = t.GetString(h[kName], row);
    if (name.empty()) continue;
    const std::string type = t.GetString(h[kType], row);
    // An empty type or one starting with l/L is local; g/G is global; any other type stores
    // nothing. For example, name "count", type "Global", default 5 gives "/variable/global/count"
    // = 5.
    const char* scope = type.empty() || StartsWithEither(type, 'l', 'L') ? "/variable/local/"
                        : StartsWithEither(type, 'g', 'G')               ? "/variable/global/"
                                                                         : nullptr;
    if (scope) PutLong(db, (scope + name).c_str(), Number(t, h[kDefault], row));
  }
  return S_OK;
}

HRESULT LoadDefines(const KivoCsvRead& t, IKCDBNode* db) {
  enum { kName, kReplace };
  const Header h(t, {"%name%", "%replace%"});
  if (!h.Has(kName) || !h.Has(kReplace)) return MissingColumns("def");
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    const std::string name = t.GetString(h[kName], row);
    // A repeated name overwrites the replacement of the earlier row.
    if (!name.empty()) PutString(db->GetOrCreateNode("define"), name.c_str(), t.GetString(h[kReplace], row));
  }
  return S_OK;
}

HRESULT LoadProjectList(const KivoCsvRead& t, IKCDBNode* db) {
  enum { kFile, kMacro };
  const Header h(t, {"%filename%", "%macro%"});
  if (!h.Has(kFile)) return MissingColumns("pj");
  // A row count of 2 or more means at least one data row below the header.
  const bool macros = h.Has(kMacro) && t.RowCount() >= 2;
  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    const std::string file = t.GetString(h[kFile], row);
    if (file.empty()) continue;
    IKCDBDataStringArray* files = db->GetOrCreateStringArray("project/files");
    // Setting at index GetCount appends, so files keep their row order.
    files->Set(file.c_str(), files->GetCount());
    // A macro file is listed in both "project/files" and "project/macrofiles".
    if (macros && StartsWithEither(t.GetString(h[kMacro], row), 't', 'T')) {
      IKCDBDataStringArray* list = db->GetOrCreateStringArray("project/macrofiles");
      list->Set(file.c_str(), list->GetCount());
    }
  }
  return S_OK;
}

bool LoadTableFile(const char* table, KivoCsvRead& out) {
  const std::string base = std::string("scenario/") + table;
  // ".csv" is tried first; ".bcs" is tried only when the ".csv" load fails.
  return out.LoadFile((base + ".csv").c_str()) || out.LoadFile((base + ".bcs").c_str());
}

ref_ptr<IKStream> OpenScenarioFile(const std::string& name) {
  ref_ptr<IKStream> stream = OpenFileStream(("scenario/" + name + ".csv").c_str());
  // Same ".csv" then ".bcs" order as LoadTableFile, but this opens a stream for AppendFile instead
  // of reading a table.
  if (!stream) stream = OpenFileStream(("scenario/" + name + ".bcs").c_str());
  return stream;
}

}  // namespace

HRESULT KivoScenario::Initialize(IKCDBNode* systemDB, bool loadFiles) {
  // Cleared only by a set-up that succeeds: until then the game's next calls must not act on
  // half-loaded tables.
  initFailed_ = true;
  if (!systemDB) {
    SystemError("%s", "KivoScenario::Initialize: システムデータベースがありません");
    return E_FAIL;
  }
  files_.clear();
  nextFileIndex_ = 0;
  systemDB_ = ref_ptr<IKCDBNode>(systemDB);

  // Each string value under "folder" becomes a stream alias from its name to its location, with a
  // separator added if it lacks one: "data\sound" becomes "data\sound/".
  if (IKCDBNode* folders = systemDB->GetNode("folder")) {
    KivoCDBCursor* cursor = folders->BeginData();
    while (IKCDBData* data = folders->NextData(cursor)) {
      if (data->GetType() != KIVO_CDB_STRING) continue;
      std::string target = static_cast<IKCDBDataString*>(data)->Get();
      // An empty location sets no alias: it would otherwise point at the file system's root.
      if (target.empty()) continue;
      // CP932-aware: a double-byte character whose trail byte equals '\\' comes back as two bytes,
      // so it is not taken for a separator.
      const std::string_view last = sjis::LastChar(target);
      if (!target.empty() && last != "/" && last != "\\") target += "/";
      GetStreamMng()->SetAlias(data->GetName(), target.c_str());
    }
    folders->EndData(cursor);
  }

  // Set to 1 at each set-up, overwriting any value the system database already held.
  systemDB->GetOrCreateLong("avg/skip_to_menu/enable")->Set(1);
  systemDB->GetOrCreateLong("avg/auto_play/enable")->Set(1);

  saveFolder_.clear();
  IKCDBData* savePath = systemDB->GetData("savestream/path");
  if (savePath && savePath->GetType() == KIVO_CDB_STRING) {
    const std::string path = static_cast<IKCDBDataString*>(savePath)->Get();
    // The save folder is kept only when the path exists as a directory; otherwise it stays empty.
    // A path without a trailing separator gets "\\".
    if (!path.empty() && plat::ProbePath(path.c_str()) == plat::PathKind::Directory) {
      const std::string_view last = sjis::LastChar(path);
      saveFolder_ = (last == "/" || last == "\\") ? path : path + "\\";
    }
  }

  page_.Reset();

  // One job for the object's life: a second set-up keeps the one it has.
  if (!systemJob_.GetPointer()) systemJob_ = ref_ptr<IKJob>(new ScenarioSystemJob(this));
  // Added under the root job at each set-up, when a root job exists.
  if (IKRootJob* root = GetRootJob()) root->AddChild(systemJob_.GetPointer(), 0);

  const HRESULT loaded = LoadProject();
  // On failure the job is dropped, initFailed_ stays true and none of the later setup steps run.
  if (FAILED(loaded)) {
    DropSystemJob();
    return loaded;
  }
  SetHistoryLimits(200, 10);
  SetDefaultConfig();
  DeclareLocalVariables();
  ApplyKeyConfig();
  if (loadFiles) LoadScenarioFiles(false);
  // Both flags are set last, after every step has succeeded.
  initialized_ = true;
  initFailed_ = false;
  return S_OK;
}

void KivoScenario::DropSystemJob() {
  if (IKJob* job = systemJob_.GetPointer()) {
    // Disconnect is called only when the job is a ScenarioSystemJob; Detach is called for any job.
    if (auto* own = dynamic_cast<ScenarioSystemJob*>(job)) own->Disconnect();
    job->Detach();
  }
  systemJob_.Release();
}

// Table files are read through LoadTableFile; LoadProjectTables accepts any source with the same
// call shape.
HRESULT KivoScenario::LoadProject() { return LoadProjectTables(LoadTableFile); }

HRESULT KivoScenario::LoadProjectTables(const ProjectTableSource& source) {
  // A new database replaces the previous one, so nothing from an earlier load remains; a loader
  // failure leaves this one partly filled.
  tableDB_ = CreateCDBNode();
  IKCDBNode* db = tableDB_.GetPointer();
  using Loader = HRESULT (*)(const KivoCsvRead&, IKCDBNode*);
  struct Step {
    const char* table;
    Loader load;
  };
  // Fixed order: the first loader that fails stops the rest. The lambdas capture nothing, so they
  // convert to plain function pointers.
  static const Step kSteps[] = {
      {"_cg", [](const KivoCsvRead& t, IKCDBNode* d) { return LoadPictures(t, d, true); }},
      {"_bg", [](const KivoCsvRead& t, IKCDBNode* d) { return LoadPictures(t, d, false); }},
      {"_stand", LoadStand},
      {"_music", LoadMusic},
      {"_event", LoadEvents},
      {"_variable", LoadVariables},
      {"_define", LoadDefines},
      {"_project", LoadProjectList},
  };
  for (const Step& step : kSteps) {
    // A fresh reader for each table, so no rows carry over from the previous one.
    ref_ptr<KivoCsvRead> table(new KivoCsvRead());
    if (!source(step.table, *table)) continue;  // an absent table is no error
    const HRESULT hr = step.load(*table, db);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT KivoScenario::LoadScenarioFiles(bool macroOnly) {
  // Earlier files and labels are cleared first, even when no table database exists and nothing is
  // loaded.
  ClearFilesAndLabels();
  IKCDBNode* table = GetTableCDB();
  if (!table) return S_OK;
  IKCDBDataStringArray* list = table->GetOrCreateStringArray(macroOnly ? "project/macrofiles" : "project/files");
  // Names are copied first: loading a file never touches the table database, but a copy costs
  // nothing and keeps the loop independent of it.
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) names.emplace_back(list->Get(i));
  for (const std::string& name : names) {
    ref_ptr<IKStream> stream = OpenScenarioFile(name);
    // A file that cannot be opened is skipped without a message.
    if (!stream) continue;
    const HRESULT hr = AppendFile(stream.GetPointer(), name.c_str());
    // A failing append stops the loop; the files appended before it stay loaded.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
