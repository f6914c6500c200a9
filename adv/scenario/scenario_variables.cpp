// Variables ("flags/<name>" Longs of the local and global databases), definitions
// ("define/<name>" Strings), number-or-variable arguments and label read marks. Names are script
// text: any bytes, used as written, never as a format.
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/number_text.h"
#include "engine/data/cdb_node.h"
#include "engine/graphics/text/text_scanner.h"
#include "engine/runtime/services/strings.h"

namespace {

constexpr const char* kUndefinedVariable = "定義されていない変数が参照されました(%s)";
constexpr const char* kMissingDefine = "[置き換えエラー]";

std::string FlagPath(const std::string& name) { return "flags/" + name; }

}  // namespace

// Only a Long counts: a "flags/<name>" entry of any other type is not a variable.
IKCDBDataLong* KivoScenario::FindFlag(IKCDBNode* db, const std::string& name) {
  if (!db) return nullptr;
  IKCDBData* data = db->GetData(FlagPath(name).c_str());
  return data && data->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(data) : nullptr;
}

// A name starting with '$' is looked up in the global database first, any other name in the local
// one first; the other database is tried next. So "$seen" finds a global flag before a local one
// of the same name.
IKCDBDataLong* KivoScenario::FindVariable(const char* name) {
  const std::string n = name ? name : "";
  const bool globalFirst = !n.empty() && n[0] == '$';
  IKCDBNode* first = globalFirst ? GetGlobalCDB() : GetLocalCDB();
  IKCDBNode* second = globalFirst ? GetLocalCDB() : GetGlobalCDB();
  if (IKCDBDataLong* v = FindFlag(first, n)) return v;
  return FindFlag(second, n);
}

// An existing Long keeps its value unless overwrite is set. A local declaration also writes value
// into the local template whatever overwrite says, so ResetLocalVariables brings it back. Always
// answers true.
bool KivoScenario::DeclareVariable(const char* name, bool local, std::int32_t value, bool overwrite) {
  const std::string path = FlagPath(name ? name : "");
  IKCDBNode* db = local ? GetLocalCDB() : GetGlobalCDB();
  if (db) {
    if (IKCDBDataLong* v = FindFlag(db, name ? name : "")) {
      if (overwrite) v->Set(value);
    } else {
      db->GetOrCreateLong(path.c_str())->Set(value);
    }
  }
  if (local)
    if (IKCDBNode* templ = GetLocalTemplateCDB()) templ->GetOrCreateLong(path.c_str())->Set(value);
  return true;
}

bool KivoScenario::IsVariableDefined(const char* name) {
  const std::string n = name ? name : "";
  return FindFlag(GetLocalCDB(), n) || FindFlag(GetGlobalCDB(), n);
}

// An undefined variable is reported and reads as 0.
std::int32_t KivoScenario::GetVariable(const char* name) {
  if (IKCDBDataLong* v = FindVariable(name)) return v->Get();
  FormatMessage(kUndefinedVariable, name ? name : "");
  return 0;
}

HRESULT KivoScenario::SetVariable(const char* name, std::int32_t value) {
  if (initFailed_) return E_FAIL;
  if (IKCDBDataLong* v = FindVariable(name)) return v->Set(value);
  PrintMessage(kUndefinedVariable, name ? name : "");
  return E_FAIL;
}

// Local variables go back to their declared values by copying the template over the local
// database.
HRESULT KivoScenario::ResetLocalVariables() {
  IKCDBNode* local = GetLocalCDB();
  IKCDBNode* templ = GetLocalTemplateCDB();
  if (!local || !templ) return E_FAIL;
  return local->CopyFrom(templ);
}

HRESULT KivoScenario::DeclareLocalVariables() {
  // Fresh nodes come first because DeclareVariable writes into both of them.
  localTemplate_ = CreateCDBNode();
  localDB_ = CreateCDBNode();
  // The two built-in flags are declared before the table's, so a table entry with the same name
  // overwrites them.
  DeclareVariable("%cmp_flag%", true, 0, true);
  DeclareVariable("%jump%", true, 0, true);
  IKCDBNode* table = GetTableCDB();
  IKCDBNode* declared = table ? table->GetNode("/variable/local") : nullptr;
  if (!declared) return S_OK;
  KivoCDBCursor* cursor = declared->BeginData();
  while (IKCDBData* data = declared->NextData(cursor)) {
    if (data->GetType() != KIVO_CDB_LONG) continue;
    DeclareVariable(data->GetName(), true, static_cast<IKCDBDataLong*>(data)->Get(), true);
  }
  declared->EndData(cursor);
  return S_OK;
}

std::int32_t KivoScenario::ParseNumberOrVariable(const char* text) {
  if (scenario_text::StartsAsNumber(text)) return scenario_text::LeadingInt(text);
  return GetVariable(text ? text : "");
}

// Local definitions win over the table's; only a String entry counts.
const char* KivoScenario::FindDefine(const std::string& name) {
  const std::string path = "define/" + name;
  for (IKCDBNode* db : {GetLocalCDB(), GetTableCDB()}) {
    IKCDBData* data = db ? db->GetData(path.c_str()) : nullptr;
    if (data && data->GetType() == KIVO_CDB_STRING) return static_cast<IKCDBDataString*>(data)->Get();
  }
  return nullptr;
}

// Replaces each "<!name>" of the trimmed text with the definition of name (blanks around name
// ignored), or with kMissingDefine when there is none. With define "x" = "10", "a <!x>" becomes "a
// 10".
std::string KivoScenario::ReplaceDefines(const char* text) {
  const std::string trimmed = TrimString(text ? text : "");
  std::string out;
  out.reserve(trimmed.size());
  KivoTextScanner scan(trimmed.c_str());
  while (!scan.AtEnd()) {
    if (!scan.Match("<!", true)) {
      out += scan.ReadToken();
      ++scan;
      continue;
    }
    scan.SkipBlanks();
    std::string name;
    if (SUCCEEDED(scan.ReadUntil(">", &name, true))) {
      scan.Match(">", true);
    } else {
      // No closing mark: the rest of the text is the name.
      name.assign(scan.Cursor(), scan.End());
      while (!scan.AtEnd()) ++scan;
    }
    const char* value = FindDefine(TrimString(name));
    out += value ? value : kMissingDefine;
  }
  return out;
}

bool KivoScenario::IsLabelRead() {
  const ExecutionFrame* frame = CurrentFrame();
  IKCDBNode* global = GetGlobalCDB();
  if (!frame || !global) return false;
  IKCDBDataLong* mark = global->GetOrCreateLong(("labels/" + frame->label.full).c_str());
  const std::int32_t read = mark->Get();
  if (read != 0 && read >= frame->line) return true;
  mark->Set(frame->line);
  return false;
}
