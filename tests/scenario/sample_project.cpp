/*
 * Builds the sample system database. Save keys are added only when a save folder is given, and the
 * savestream folder is created on disk at that point.
 */
#include "tests/scenario/sample_project.h"

#include <filesystem>

#include "engine/data/cdb_node.h"

std::string AliasTarget(const std::string& folder) {
  // For example, current folder /a/b and folder /a/c/d give "../c/d", always with forward slashes.
  return std::filesystem::relative(folder, std::filesystem::current_path()).generic_string();
}

ref_ptr<IKCDBNode> MakeSampleSystemDB(const std::string& saveDir) {
  ref_ptr<IKCDBNode> db = CreateCDBNode();
  db->GetOrCreateString("app/name")->Set("torivane");
  db->GetOrCreateString("folder/scenario")->Set(AliasTarget(KIVO_SAMPLE_DATA_DIR "/scenario").c_str());
  // With an empty saveDir, no save folder or global file key is set.
  if (!saveDir.empty()) {
    std::filesystem::create_directories(saveDir + "/savestream");
    db->GetOrCreateString("savestream/path")->Set((saveDir + "/savestream").c_str());
    db->GetOrCreateString("global_savedata/filename")->Set(SampleGlobalFile(saveDir).c_str());
  }
  return db;
}

std::string SampleGlobalFile(const std::string& saveDir) { return saveDir + "/data0000.sav"; }
