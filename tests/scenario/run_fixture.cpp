/*
 * Implements RunTest. SetUp registers a CountingApp as the running application and makes a view
 * whose page hook records each shown text. TearDown undoes these steps in reverse order.
 */
#include "tests/scenario/run_fixture.h"

#include "engine/runtime/app/app_manager.h"

void RunTest::SetUp() {
  ScriptTest::SetUp();
  app_ = ref_ptr<CountingApp>(new CountingApp());
  RegisterRunningApp(app_.Get());
  view_ = ref_ptr<RecordingView>(new RecordingView());
  view_->onShowPage = [this](RecordingView&) {
    const std::string text = Str(s_->GetPageNode(), "text/text");
    // Str gives "" both for an empty text and a missing one, so GetData decides when "-" is
    // recorded.
    shown_.push_back(s_->GetPageNode()->GetData("text/text") ? text : "-");
  };
}

void RunTest::TearDown() {
  view_.Release();
  UnregisterRunningApp();
  app_.Release();
  ScriptTest::TearDown();
}

HRESULT RunTest::LoadWith(const std::string& header, const std::vector<std::string>& rows, const char* name) {
  std::string text = header + "\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  // Rows are joined with CR LF: header "a,b" and row "1,2" become "a,b\r\n1,2\r\n".
  return s_->AppendFile(TextStream(text).Get(), name);
}

void RunTest::PlayFrom(const char* label) {
  ASSERT_EQ(s_->Go(label), S_OK);
  ASSERT_EQ(s_->Play(view_.Get()), S_OK);
}

std::string RunTest::Shown() const {
  std::string joined;
  // The entries are joined with "|": {"x", "-"} becomes "x|-".
  for (std::size_t i = 0; i < shown_.size(); ++i) joined += (i ? "|" : "") + shown_[i];
  return joined;
}

std::string Str(IKCDBNode* node, const std::string& path) {
  IKCDBData* d = node ? node->GetData(path.c_str()) : nullptr;
  // Returns "" for a null node, a missing path, or a value of another type.
  return d && d->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(d)->Get() : "";
}

std::string Num(IKCDBNode* node, const std::string& path) {
  IKCDBData* d = node ? node->GetData(path.c_str()) : nullptr;
  return d && d->GetType() == KIVO_CDB_LONG ? std::to_string(static_cast<IKCDBDataLong*>(d)->Get()) : "";
}

void RunTest::ClearLog() {
  log_ = ref_ptr<KivoMemStream>(new KivoMemStream());
  s_->SetErrorLog(log_.GetPointer(), true);
}
