/*
 * Records every call the game makes to its sound services and produces no sound. A device, a music
 * manager, an effect manager and the voices the device creates all append text lines, stamped with
 * plat::TimeMs, to one process-wide log. RecordingSound registers the factories, publishes its own
 * three instances through the singleton slots and reads the log back. The constructor and Install
 * both empty the log, so a test sees only the calls made after Install.
 */
#include "tests/support/recording_sound.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/singleton.h"
#include "engine/runtime/services/strings.h"
#include "platform/clock.h"

namespace {

// One log for the process: objects made by class id cannot be handed a log of their own.
std::vector<SoundCall>& Log() {
  static std::vector<SoundCall> log;
  return log;
}

// Each entry takes the clock at the moment of the call, so tests can check the spacing between
// calls: two calls 16 ms of fake time apart differ by 16 in timeMs.
void Record(const std::string& call) { Log().push_back(SoundCall{plat::TimeMs(), call}); }

// How long a voice plays before it ends by itself; 0 plays until stopped.
std::uint32_t& VoiceLength() {
  // Shared by every voice, like the log; RecordingSound sets it and resets it to 0 when made and
  // when destroyed.
  static std::uint32_t ms = 0;
  return ms;
}

// A null path is logged as "(null)" rather than building a std::string from a null pointer.
std::string Text(const char* s) { return s ? s : "(null)"; }

class RecordingPcmSound final : public KivoPlainRefObject<IKPcmSound> {
 public:
  HRESULT Play(std::int32_t flags) override {
    Record("voice.Play " + std::to_string(flags));
    playing_ = true;
    started_ = plat::TimeMs();
    return S_OK;
  }
  HRESULT Close() override {
    Record("voice.Close");
    return S_OK;
  }
  HRESULT SetLevel(std::int32_t level) override {
    Record("voice.SetLevel " + std::to_string(level));
    level_ = level;
    return S_OK;
  }
  std::int32_t GetLevel() override { return level_; }
  bool IsPlaying() override {
    // A voice with a length stops reporting play once that much clock time has passed since Play.
    // With length 500 and Play at 1000, IsPlaying is true at 1499 and false from 1500, and it
    // stays false until the next Play.
    if (playing_ && VoiceLength() != 0 && plat::TimeMs() - started_ >= VoiceLength()) playing_ = false;
    return playing_;
  }
  HRESULT Open(const char* path, std::int32_t flags) override {
    Record("voice.Open " + Text(path) + " " + std::to_string(flags));
    return S_OK;
  }
  HRESULT Stop(std::int32_t fadeMs) override {
    Record("voice.Stop " + std::to_string(fadeMs));
    playing_ = false;
    return S_OK;
  }

 private:
  std::int32_t level_ = 0;
  bool playing_ = false;
  std::uint32_t started_ = 0;
};

class RecordingPcmDevice final : public KivoPlainRefObject<IKPcmDevice> {
 public:
  HRESULT Initialize(IKWindow*) override {
    Record("device.Initialize");
    return S_OK;
  }
  HRESULT SetMasterLevel(std::int32_t level) override {
    Record("device.SetMasterLevel " + std::to_string(level));
    master_ = level;
    return S_OK;
  }
  std::int32_t GetMasterLevel() override { return master_; }
  HRESULT CreateSound(IKPcmSound** out) override {
    // A null out-pointer fails without creating a voice. Otherwise the new voice carries an AddRef
    // for the caller, and the call is logged after the voice is made.
    if (!out) return E_FAIL;
    *out = new RecordingPcmSound();
    (*out)->AddRef();
    Record("device.CreateSound");
    return S_OK;
  }

 private:
  std::int32_t master_ = 0;
};

class RecordingMusicMng final : public KivoPlainRefObject<IKMusicMng> {
 public:
  HRESULT Initialize(IKPcmDevice*) override {
    Record("music.Initialize");
    return S_OK;
  }
  HRESULT Update() override { return S_OK; }  // every frame: not worth a line
  HRESULT Play(const char* path, std::int32_t loop, std::int32_t fadeIn, std::int32_t fadeOut,
               std::int32_t start) override {
    Record("music.Play " + Text(path) + " " + std::to_string(loop) + " " + std::to_string(fadeIn) + " " +
           std::to_string(fadeOut) + " " + std::to_string(start));
    playing_ = true;
    return S_OK;
  }
  HRESULT Stop(std::int32_t fadeOut) override {
    Record("music.Stop " + std::to_string(fadeOut));
    playing_ = false;
    return S_OK;
  }
  bool IsPlaying() override { return playing_; }
  HRESULT SetLevel(std::int32_t level) override {
    Record("music.SetLevel " + std::to_string(level));
    level_ = level;
    return S_OK;
  }
  HRESULT SetPieceLevel(std::int32_t level) override {
    Record("music.SetPieceLevel " + std::to_string(level));
    return S_OK;
  }
  std::int32_t GetLevel() override { return level_; }

 private:
  std::int32_t level_ = 0;
  bool playing_ = false;
};

class RecordingSeMng final : public KivoPlainRefObject<IKSeMng> {
 public:
  HRESULT Initialize(IKPcmDevice*) override {
    Record("se.Initialize");
    return S_OK;
  }
  HRESULT Update() override { return S_OK; }
  HRESULT Preload(std::int32_t id, const char* path, std::int32_t flag) override {
    Record("se.Preload " + std::to_string(id) + " " + Text(path) + " " + std::to_string(flag));
    return S_OK;
  }
  HRESULT Play(const char* path, std::int32_t loop, std::int32_t* handle) override {
    Record("se.Play " + Text(path) + " " + std::to_string(loop));
    // Play and PlayPreloaded share one counter per manager: the first play that asks for a handle
    // gets 1 and the next gets 2. A call with a null handle pointer leaves the counter where it
    // is.
    if (handle) *handle = ++handles_;
    return S_OK;
  }
  HRESULT PlayPreloaded(std::int32_t id, std::int32_t loop, std::int32_t* handle) override {
    Record("se.PlayPreloaded " + std::to_string(id) + " " + std::to_string(loop));
    if (handle) *handle = ++handles_;
    return S_OK;
  }
  HRESULT Stop(std::int32_t handle) override {
    Record("se.Stop " + std::to_string(handle));
    return S_OK;
  }
  // Effects are never reported as playing, whatever the handle.
  bool IsPlaying(std::int32_t) override { return false; }
  HRESULT SetLevel(std::int32_t level) override {
    Record("se.SetLevel " + std::to_string(level));
    level_ = level;
    return S_OK;
  }
  std::int32_t GetLevel() override { return level_; }
  HRESULT StopAll() override {
    Record("se.StopAll");
    return S_OK;
  }
  HRESULT SetSoundLevel(std::int32_t handle, std::int32_t level) override {
    Record("se.SetSoundLevel " + std::to_string(handle) + " " + std::to_string(level));
    return S_OK;
  }

 private:
  std::int32_t level_ = 0;
  std::int32_t handles_ = 0;
};

}  // namespace

RecordingSound::RecordingSound() {
  // The log and the voice length are process-wide, so each new recorder starts from an empty log
  // and untimed voices.
  Log().clear();
  VoiceLength() = 0;
}

RecordingSound::~RecordingSound() {
  Uninstall();
  VoiceLength() = 0;
}

void RecordingSound::SetVoiceLength(std::uint32_t ms) { VoiceLength() = ms; }

void RecordingSound::Install() {
  using namespace kivo_id;
  IKInterfaceMng* mng = GetInterfaceMng();
  if (!mng) return;
  KivoRegisterClass<RecordingPcmDevice>(mng, CLSID_PcmDevice);
  KivoRegisterClass<RecordingMusicMng>(mng, CLSID_MusicMng);
  KivoRegisterClass<RecordingSeMng>(mng, CLSID_SeMng);
  // Made here, not by class id: a sound module loaded earlier keeps its own registration.
  device_ = ref_ptr<IKPcmDevice>(new RecordingPcmDevice());
  music_ = ref_ptr<IKMusicMng>(new RecordingMusicMng());
  se_ = ref_ptr<IKSeMng>(new RecordingSeMng());
  // Through the accessors' slots, so that an accessor asked earlier sees them too.
  KivoIfSingleton<IKPcmDevice>::Set(IID_PcmDevice, device_.Get());
  KivoIfSingleton<IKMusicMng>::Set(IID_MusicMng, music_.Get());
  KivoIfSingleton<IKSeMng>::Set(IID_SeMng, se_.Get());
  // Drops whatever was logged before Install, so Calls starts with the first call from the code
  // under test.
  Log().clear();
}

void RecordingSound::Uninstall() {
  // Slots are withdrawn only when the manager still exists and Install ran; the effect manager's
  // pointer stands for all three, since Install sets them together.
  if (GetInterfaceMng() && se_) {
    KivoIfSingleton<IKSeMng>::Set(kivo_id::IID_SeMng, nullptr);
    KivoIfSingleton<IKMusicMng>::Set(kivo_id::IID_MusicMng, nullptr);
    KivoIfSingleton<IKPcmDevice>::Set(kivo_id::IID_PcmDevice, nullptr);
  }
  se_.Release();
  music_.Release();
  device_.Release();
}

const std::vector<SoundCall>& RecordingSound::Calls() const { return Log(); }

std::vector<std::string> RecordingSound::Texts(const std::string& prefix) const {
  std::vector<std::string> texts;
  // Compares the first prefix.size() characters: an empty prefix keeps every call, and a prefix
  // longer than the call never matches.
  for (const SoundCall& c : Log())
    if (c.call.compare(0, prefix.size(), prefix) == 0) texts.push_back(c.call);
  return texts;
}

void RecordingSound::Clear() { Log().clear(); }
