/*
 * Builds the scenario for save and restore tests. SetUp registers a switchable factory for the
 * secure manager, loads the blitcore_v2 module, appends kScript as file "main" and attaches a
 * SaveInfoView. MakeState fills locals, page, history and a two-frame call stack, then takes the
 * save snapshot. SaveToMemory, ReadTree and WriteParts move that state through byte images, and
 * Dump renders it as text for comparisons. SecureMissing and the factory share one static flag, so
 * once a test sets it, every later Create returns nullptr until TearDown clears it.
 */
#include "tests/scenario/save_fixture.h"

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/data/fake_secure.h"

namespace {

// The stand-in's manager, or nothing while the module counts as missing.
class SwitchableSecureFactory final : public KivoPlainRefObject<IKFactory> {
 public:
  IUnknown* Create() override {
    // The flag is read on each Create rather than at registration, so flipping it mid-test affects
    // the next creation.
    if (ScenarioSaveFixtureAccess::Missing()) return nullptr;
    return static_cast<IUnknown*>(new fake_secure::Mng());
  }
};

}  // namespace

// Forwards to the function-local static in ScenarioSaveFixtureAccess, which the factory in the
// anonymous namespace can also reach.
bool& ScenarioSaveFixture::SecureMissing() { return ScenarioSaveFixtureAccess::Missing(); }

const char* const ScenarioSaveFixture::kScript =
    "%line%,%seq%,%text%\r\n1,@start,\r\n2,,one\r\n↓,,cont\r\n3,,three\r\n10,&sub,\r\n↓,,a\r\n11,,inside\r\n";

HRESULT SaveInfoView::WriteSaveInfo(IKCDBNode* info) {
  // Adds a chapter entry so the information tree written into the save is not empty.
  info->GetOrCreateString("chaptor")->Set("2");
  IKBuffer* stored = nullptr;
  // The buffer is only needed for its size, so it is released at once; infoSize keeps the count
  // SaveToBuffer returns.
  infoSize = info->SaveToBuffer(&stored);
  if (stored) stored->Release();
  return S_OK;
}

void ScenarioSaveFixture::SetUp() {
  ScenarioTest::SetUp();
  // Clears the fake_secure call log so each test sees only its own calls.
  fake_secure::Log() = fake_secure::State{};
  SecureMissing() = false;
  // Registered before the module load and the script, so the scenario's secure manager comes from
  // the switchable factory.
  GetInterfaceMng()->RegisterFactory(kivo_id::CLSID_SecureMng, new SwitchableSecureFactory());
  ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/blitcore_v2.dll"), S_OK);
  system_->GetOrCreateString("app/name")->Set("torivane");
  ASSERT_EQ(s_->AppendFile(Stream(kScript).Get(), "main"), S_OK);
  view_ = ref_ptr<SaveInfoView>(new SaveInfoView());
  // view_ keeps its own reference; TearDown detaches it from s_ before releasing it.
  s_->SetView(view_.Get());
}

void ScenarioSaveFixture::TearDown() {
  // Detaching first leaves the scenario without a pointer to the view once view_ drops it.
  if (s_) s_->SetView(nullptr);
  view_.Release();
  // The flag is static and outlives the fixture, so it is cleared here for the next test.
  SecureMissing() = false;
  ScenarioTest::TearDown();
}

void ScenarioSaveFixture::MakeState() {
  s_->DeclareVariable("count", true, 7, true);
  s_->Reset(nullptr);
  const char* texts[] = {"first", "second", "third"};
  for (const char* text : texts) {
    s_->GetPageNode()->GetOrCreateString("text/text")->Set(text);
    // Each pass copies the page into history, giving "first", "second", "third" from oldest to
    // newest; the page text is then set to "three" after the loop.
    s_->AddHistory(s_->GetPageNode(), true);
  }
  s_->GetPageNode()->GetOrCreateString("text/text")->Set("three");
  s_->GetPageNode()->GetOrCreateLong("plane/bg/no")->Set(12);
  // A looping sound that the subroutine started: it lives as long as the subroutine's frame.
  IKCDBNode* loop = s_->GetPageNode()->GetOrCreateNode("effect/continual/loop");
  loop->GetOrCreateString("command")->Set("se_loop");
  loop->GetOrCreateLong("sys/stack_level")->Set(2);
  loop->GetOrCreateString("sys/label")->Set("sub");
  const auto& labels = s_->Labels();
  // SetUp appends only kScript, so the first entry of Files() is "main".
  ref_ptr<ScenarioFileRecord> file = s_->Files().begin()->second;
  ExecutionFrame outer;
  outer.file = file;
  outer.label = labels.at("start");
  outer.row = 4;
  outer.line = 3;
  ExecutionFrame inner = outer;
  inner.label = labels.at("sub");
  inner.row = 7;
  inner.line = 11;
  // Outer first, so the subroutine frame is on top; two frames match the loop effect's
  // sys/stack_level of 2.
  s_->CallStack() = {outer, inner};
  ASSERT_EQ(s_->TakeSaveSnapshot(), S_OK);
}

std::string ScenarioSaveFixture::Dump() {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  s_->DumpInfo(out.Get(), KIVO_DUMP_SEQUENCE | KIVO_DUMP_PAGE | KIVO_DUMP_LOCAL | KIVO_DUMP_HISTORY);
  std::string text(out->GetSize(), '\0');
  out->Seek(0);
  // The stream is rewound after DumpInfo wrote it, so Read returns the dump from byte zero.
  out->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  return text;
}

std::string ScenarioSaveFixture::SaveToMemory(const char* title) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  // EXPECT rather than ASSERT because the function returns a value; on failure the bytes written
  // so far are still returned.
  EXPECT_EQ(s_->Save(out.Get(), title), S_OK);
  std::string bytes(out->GetSize(), '\0');
  out->Seek(0);
  out->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

ref_ptr<IKCDBNode> ScenarioSaveFixture::ReadTree(const std::string& image) {
  IKCDBNode* tree = nullptr;
  // A failed read gives an empty ref_ptr; on success Adopt takes over the reference ReadSaveTree
  // handed out.
  if (FAILED(s_->ReadSaveTree(Stream(image).Get(), nullptr, &tree))) return ref_ptr<IKCDBNode>();
  return ref_ptr<IKCDBNode>::Adopt(tree);
}

std::string ScenarioSaveFixture::WriteParts(IKCDBNode* tree, IKCDBNode* info, IKBg* thumbnail) {
  save_form::SaveParts parts;
  parts.tree = tree;
  parts.info = info;
  parts.thumbnail = thumbnail;
  parts.appName = "torivane";
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(save_form::Write(parts, &bytes), S_OK);
  return std::string(bytes.begin(), bytes.end());
}

ref_ptr<KivoMemStream> ScenarioSaveFixture::Stream(const std::string& bytes) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // Rewound so the reader starts at the first byte.
  s->Seek(0);
  return s;
}

std::string ScenarioSaveFixture::TextAt(IKCDBNode* node, const char* path) {
  IKCDBData* data = node ? node->GetData(path) : nullptr;
  return data && data->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(data)->Get() : "<none>";
}

ref_ptr<IKBg> ScenarioSaveFixture::Picture(std::int32_t w, std::int32_t h) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // An empty ref_ptr when the class cannot be created or Create refuses the size.
  if (!image || FAILED(image->Create(w, h, 0, 0))) return ref_ptr<IKBg>();
  // Each pixel packs (x*7+y*3)%256 in the low byte, x%256 above it and y%256 above that; for x=2,
  // y=1 that is 17 | 2<<8 | 1<<16 = 0x010211. Pixels stay distinct while w and h are at most 256.
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      image->GetRowTable()[y][x] = static_cast<std::uint32_t>((x * 7 + y * 3) % 256 | (x % 256) << 8 | (y % 256) << 16);
  return image;
}
