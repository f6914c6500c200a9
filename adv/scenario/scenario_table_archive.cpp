// The developer's table archive: the table database and every scenario file the project lists,
// packed into one archive. Nothing in the game reads it back; it answers its real result.
#include <string>
#include <utility>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/csv_read.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

HRESULT KivoScenario::WriteTableArchive(const char* path) {
  IKCDBNode* tables = GetTableCDB();
  if (!path || !*path || !tables) {
    ReportError("%s", "KivoScenario::WriteTableArchive: 書き出し先かテーブルがありません");
    return E_FAIL;
  }
  bool ok = true;
  ref_ptr<KivoMemStream> tableData(new KivoMemStream());
  ok = tables->Save(tableData.Get()) != 0 && ok;

  std::vector<std::pair<std::string, ref_ptr<KivoMemStream>>> members;
  IKCDBData* list = tables->GetData("project/files");
  if (list && list->GetType() == KIVO_CDB_STRING_ARRAY) {
    auto* files = static_cast<IKCDBDataStringArray*>(list);
    for (std::int32_t i = 0; i < files->GetCount(); ++i) {
      const char* name = files->Get(i);
      const std::string member = name ? name : "";
      // A file that does not load is packed as an empty table.
      KivoCsvRead table;
      table.LoadFile((member + ".csv").c_str());
      ref_ptr<KivoMemStream> bcs(new KivoMemStream());
      ok = table.SaveBcs(bcs.Get()) && ok;
      members.emplace_back(member, bcs);
    }
  }

  ref_ptr<IKArchive> archive = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  if (!archive || FAILED(archive->Create(path))) return E_FAIL;
  tableData->Seek(0);
  ok = SUCCEEDED(archive->AddFile("tabledata", tableData.Get())) && ok;
  for (auto& [name, stream] : members) {
    stream->Seek(0);
    ok = SUCCEEDED(archive->AddFile(name.c_str(), stream.Get())) && ok;
  }
  ok = SUCCEEDED(archive->Finish()) && ok;
  return ok ? S_OK : E_FAIL;
}
