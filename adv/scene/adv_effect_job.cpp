/*
 * Binds the job to its command and scene, and reads the parts of an effect line; a null line or
 * missing value yields an empty string or 0.
 */
#include "adv/scene/adv_effect_job.h"

#include "engine/data/cdb_values.h"

HRESULT AdvEffectJob::Bind(const char* command, AdvScene* scene) {
  command_ = command ? command : "";
  scene_ = scene;
  return S_OK;
}

std::string AdvEffectJob::Param(IKCDBNode* line, const char* key, const char* fallback) {
  // A null line passes a null param node on to CdbString.
  IKCDBNode* param = line ? line->GetNode("param") : nullptr;
  return CdbString(param, key, fallback ? fallback : "");
}

std::int32_t AdvEffectJob::LineLong(IKCDBNode* line, const char* path) { return CdbLong(line, path, 0); }

std::string AdvEffectJob::LineCommand(IKCDBNode* line) { return CdbString(line, "command", ""); }
