/*
 * Shared fixture for the effect tests. SetUp routes the scenario's script errors into an in-memory
 * log. TakeMessages drains that log into lines and swaps in a fresh stream, so each check sees
 * only the messages since the last one. Line and AddLine build effect-line nodes by hand. EndPage
 * clears a shown page's lines and ages every continual entry by one lifetime.
 */
#include "tests/scene/effects_fixture.h"

#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"

void EffectsTest::SetUp() {
  SceneTest::SetUp();
  // After a fatal failure in the base setup, s_ cannot be used, so the log is not attached.
  if (HasFatalFailure()) return;
  log_ = ref_ptr<KivoMemStream>(new KivoMemStream());
  s_->SetErrorLog(log_.Get(), false);
}

void EffectsTest::TearDown() {
  // Detaches the log from the scenario before releasing the stream, so the scenario never holds a
  // dropped log.
  if (s_) s_->SetErrorLog(nullptr, false);
  log_.Release();
  SceneTest::TearDown();
}

ref_ptr<IKCDBNode> EffectsTest::Line(const char* command, Params params, std::int32_t lifetime) {
  ref_ptr<IKCDBNode> line = CreateCDBNode();
  line->GetOrCreateString("command")->Set(command);
  IKCDBNode* param = line->GetOrCreateNode("param");
  for (const auto& [key, value] : params) param->GetOrCreateString(key)->Set(value);
  line->GetOrCreateLong("sys/lifetime")->Set(lifetime);
  return line;
}

void EffectsTest::AddLine(IKCDBNode* page, const char* command, Params params) {
  IKCDBNode* lines = page->GetOrCreateNode("effect/line");
  std::int32_t n = 0;
  while (lines->GetNode(std::to_string(n).c_str())) ++n;
  lines->GetOrCreateNode(std::to_string(n).c_str())->CopyFrom(Line(command, params).Get());
}

std::vector<std::string> EffectsTest::TakeMessages() {
  std::string text(log_->GetSize(), '\0');
  log_->Seek(0);
  log_->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  log_ = ref_ptr<KivoMemStream>(new KivoMemStream());
  s_->SetErrorLog(log_.Get(), false);
  std::vector<std::string> lines;
  // Splits on CRLF. An empty log gives no lines, a final CRLF adds no empty line, and text without
  // a CRLF at the end still becomes the last line.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

void EffectsTest::EndPage() {
  IKCDBNode* page = s_->GetPageNode();
  page->DeleteNode("effect/line");
  if (IKCDBNode* continual = page->GetNode("effect/continual")) {
    KivoCDBCursor* cursor = continual->BeginChildren();
    while (IKCDBNode* entry = continual->NextChild(cursor))
      entry->GetOrCreateLong("sys/lifetime")->Set(CdbLong(entry, "sys/lifetime") + 1);
    continual->EndChildren(cursor);
  }
}
