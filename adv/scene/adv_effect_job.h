#pragma once
// AdvEffectJob: an effect tag whose work spans many frames (a sound effect with its fades, a
// shake), a job under the scene root updated once a frame. Its only input is the tag's effect
// line: the String "command" and the node "param" of a page's "effect/line" or
// "effect/continual" entry. A continual entry comes back from save files, so every value read
// from it is outside data.
//
// Contract
// - Main thread only; Setup acts now, the job's work happens in its frame updates.
// - The owning scene is not counted: the scene holds the job (or the tag awaits it) and forgets
//   itself here with Bind(command, null) before it goes, so a job that outlives it stops looking.
// - Setup(null, page) asks the job to end (a sound fades out first); the job detaches itself.
#include <cstdint>
#include <string>

#include "engine/interfaces/cdb.h"
#include "engine/runtime/jobs/job.h"

class AdvScene;

class AdvEffectJob : public KivoJob {
 public:
  AdvEffectJob() = default;
  ~AdvEffectJob() override = default;

  // Keeps the command name and the owning scene. 0.
  virtual HRESULT Bind(const char* command, AdvScene* scene);
  // line: the effect line (lent), or null to stop; page: the page being shown (lent; may be
  // null). 0.
  virtual HRESULT Setup(IKCDBNode* line, IKCDBNode* page) = 0;

  const std::string& Command() const { return command_; }
  AdvScene* Scene() const { return scene_; }

  // The String "param/<key>" of a line, or fallback when there is none.
  static std::string Param(IKCDBNode* line, const char* key, const char* fallback);
  // The Long at path, 0 when there is none.
  static std::int32_t LineLong(IKCDBNode* line, const char* path);
  // The line's command ("" when none).
  static std::string LineCommand(IKCDBNode* line);

 protected:
  std::string command_;
  AdvScene* scene_ = nullptr;
};
