/*
 * Turns what the scenario interpreter hands the view into transcript lines, and answers its menus.
 * Transcript converts each CP932 line to UTF-8 on standard output. Before each line it prints any
 * script errors written into its memory log, so they stand before what followed them. ConsoleView
 * holds the scenario between BeginRun and EndRun and prints "redraw" for the run's first page.
 * Later pages go through PrintPageLines, and the state can be saved after a chosen page count.
 * Menus are answered from preset choices, then from standard input. MakeToolSystemDB builds the
 * system database: resource paths, the game's name and optional save paths.
 */
#include "tools/kivo-scenario/console_view.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <optional>

#include "engine/data/cdb_node.h"
#include "game/shell/resource_folders.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

// Yields nullopt when the node is null, the path is missing or the value has another type, so a
// caller can tell an absent string from an empty one.
std::optional<std::string> StringAt(IKCDBNode* node, const char* path) {
  IKCDBData* data = node ? node->GetData(path) : nullptr;
  if (!data || data->GetType() != KIVO_CDB_STRING) return std::nullopt;
  return std::string(static_cast<IKCDBDataString*>(data)->Get());
}

std::optional<std::int32_t> LongAt(IKCDBNode* node, const char* path) {
  IKCDBData* data = node ? node->GetData(path) : nullptr;
  if (!data || data->GetType() != KIVO_CDB_LONG) return std::nullopt;
  return static_cast<IKCDBDataLong*>(data)->Get();
}

// An absent long prints as an empty field, so the fields keep their places: a stand with no face
// gives "stand 0 NAME CLOTH " with a trailing space.
std::string LongText(const std::optional<std::int32_t>& value) { return value ? std::to_string(*value) : ""; }

}  // namespace

bool ParseChoice(const std::string& text, std::int32_t* id) {
  if (text.empty()) return false;
  // strtol sets errno only on an error, so it is cleared first; a leftover ERANGE would otherwise
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // "12" and "-3" pass, "12a" fails because end stops at 'a', and "99999999999" fails on errno or
  // the int32 range; a leading space is refused explicitly.
  if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX || text[0] == ' ') return false;
  *id = static_cast<std::int32_t>(value);
  return true;
}

Transcript::Transcript() : log_(new KivoMemStream()) {}

void Transcript::Line(const std::string& cp932) {
  // Errors logged since the previous line come out first, so each one stands where it happened.
  FlushErrors();
  const std::string utf8 = plat::Cp932ToUtf8(cp932) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // Flushing each line lets a reader of the pipe see a menu before the tool blocks on standard
  // input.
  std::fflush(stdout);
}

void Transcript::FlushErrors() {
  KivoMemStream* log = log_.GetPointer();
  const std::uint32_t size = log->GetSize();
  // Only bytes past printed_ are new: with size 30 and printed_ 12, the 18 bytes from offset 12
  // are read.
  if (size > printed_) {
    std::string text(size - printed_, '\0');
    const std::uint32_t at = log->Tell();
    log->Seek(printed_);
    log->Read(text.data(), static_cast<std::uint32_t>(text.size()));
    // The writer's position is restored, so the interpreter's next error lands where it would have
    // without this read.
    log->Seek(at);
    printed_ = size;
    pending_ += text;
  }
  // Each error ends with CR LF; a part without its end waits for the rest.
  for (std::size_t end; (end = pending_.find("\r\n")) != std::string::npos;) {
    const std::string utf8 = "error " + plat::Cp932ToUtf8(pending_.substr(0, end)) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    // The erase takes the two bytes of CR LF as well as the message.
    pending_.erase(0, end + 2);
  }
  std::fflush(stdout);
}

HRESULT ConsoleView::BeginRun(IKScenario* scenario) {
  // The reference is held until EndRun releases it; ShowPage uses it for the page node and for
  // saving.
  scenario_ = ref_ptr<IKScenario>(scenario);
  redrawPending_ = true;
  return S_OK;
}

HRESULT ConsoleView::EndRun() {
  scenario_.Release();
  return S_OK;
}

std::int32_t ConsoleView::ShowPage() {
  // The run's first page is the redraw of the state as it stands, without text.
  if (redrawPending_) {
    redrawPending_ = false;
    out_->Line("redraw");
    return 1;
  }
  PrintPage(scenario_ ? scenario_->GetPageNode() : nullptr);
  // pages_ counts printed pages only, so saveAt_ 3 saves after the third page after the redraw;
  // saveAt_ 0 never matches, because the first increment gives 1; a failure only sets the flag and
  // the run goes on.
  if (++pages_ == saveAt_ && scenario_ && FAILED(scenario_->SaveFile(savePath_.c_str(), "kivo-scenario")))
    saveFailed_ = true;
  return 1;
}

void ConsoleView::PrintPage(IKCDBNode* page) { PrintPageLines(out_, page); }

void PrintPageLines(Transcript* out, IKCDBNode* page) {
  // For example "page 00_01:12"; a missing label or line number leaves its part empty.
  out->Line("page " + StringAt(page, "exec_ptr/label").value_or("") + ":" + LongText(LongAt(page, "exec_ptr/lineno")));
  if (auto bg = LongAt(page, "plane/bg/no")) out->Line("  bg " + std::to_string(*bg));
  if (auto cg = LongAt(page, "plane/cg/no")) out->Line("  cg " + std::to_string(*cg));
  // Slots 0 to 9 are probed, and a slot without a name string is skipped even when it has cloth or
  // face.
  for (int i = 0; i < 10; ++i) {
    const std::string slot = "plane/stand/" + std::to_string(i) + "/";
    const auto name = StringAt(page, (slot + "name").c_str());
    if (!name) continue;
    out->Line("  stand " + std::to_string(i) + " " + *name + " " + StringAt(page, (slot + "cloth").c_str()).value_or("") +
               " " + LongText(LongAt(page, (slot + "face").c_str())));
  }
  if (auto overlap = StringAt(page, "plane/overlap/name")) out->Line("  overlap " + *overlap);
  // The music line is printed whenever the node exists, with blank fields for missing values.
  if (page && page->GetNode("music"))
    out->Line("  music " + LongText(LongAt(page, "music/no")) + " " + LongText(LongAt(page, "music/volume")) + " " +
               LongText(LongAt(page, "music/from")));
  if (IKCDBNode* lines = page ? page->GetNode("effect/line") : nullptr) {
    // Effects are keyed 0, 1, 2, and so on; the first missing index ends the loop, so any entries
    // after a gap are not printed.
    for (int n = 0;; ++n) {
      IKCDBNode* line = lines->GetNode(std::to_string(n).c_str());
      if (!line) break;
      std::string text = "  effect " + LongText(LongAt(line, "uid")) + " " + StringAt(line, "command").value_or("");
      // The values enumerate as they were made, in the byte order of their keys.
      if (IKCDBNode* param = line->GetNode("param")) {
        KivoCDBCursor* cursor = param->BeginData();
        // Only string parameters are printed; values of other types are passed over.
        while (IKCDBData* data = param->NextData(cursor))
          if (data->GetType() == KIVO_CDB_STRING)
            text += std::string(" ") + data->GetName() + "=" + static_cast<IKCDBDataString*>(data)->Get();
        param->EndData(cursor);
      }
      out->Line(text);
    }
  }
  if (auto name = StringAt(page, "text/name")) out->Line("  name " + *name);
  if (auto text = StringAt(page, "text/text")) out->Line("  text " + *text);
  // A missing readflag counts as 0, so "read" appears only for a flag of exactly 1.
  if (LongAt(page, "page_setting/page_skip/readflag").value_or(0) == 1) out->Line("  read");
}

void PrintMenuLines(Transcript* out, IKCDBNode* menu) {
  out->Line("menu " + StringAt(menu, "menu_info/title").value_or(""));
  IKCDBData* order = menu ? menu->GetData("menu_info/order") : nullptr;
  // The order array lists item ids in display order; for an order of {2,5}, the lines come from
  // menu_item/2/ and menu_item/5/.
  if (order && order->GetType() == KIVO_CDB_LONG_ARRAY) {
    auto* ids = static_cast<IKCDBDataLongArray*>(order);
    for (std::int32_t n = 0; n < ids->GetCount(); ++n) {
      const std::string item = "menu_item/" + std::to_string(ids->Get(n)) + "/";
      out->Line("  item " + std::to_string(ids->Get(n)) + " " + LongText(LongAt(menu, (item + "show").c_str())) + " " +
                 StringAt(menu, (item + "text").c_str()).value_or("") + " -> " +
                 StringAt(menu, (item + "jump").c_str()).value_or(""));
    }
  }
}

std::int32_t ConsoleView::ShowMenu(IKCDBNode* menu) {
  PrintMenuLines(out_, menu);
  std::int32_t id = 0;
  if (!choices_.empty()) {
    id = choices_.front();
    choices_.pop_front();
  } else {
    std::string line;
    // At end of input the view records kNoChoice for Stopped() and returns 2 instead of choosing.
    if (!std::getline(std::cin, line)) {
      stop_ = Stop::kNoChoice;
      return 2;
    }
    // A CR left by CR LF input is dropped so that "3\r" still parses.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ParseChoice(line, &id)) {
      stop_ = Stop::kBadChoice;
      badChoice_ = line;
      return 2;
    }
  }
  out_->Line("choose " + std::to_string(id));
  // The id is stored as given, without checking it against the menu's items.
  if (menu) menu->GetOrCreateLong("result/id")->Set(id);
  return 1;
}

std::int32_t ConsoleView::OnScriptCommand(IKCDBNode* page) {
  std::string params;
  IKCDBData* data = page ? page->GetData("sequence/param") : nullptr;
  if (data && data->GetType() == KIVO_CDB_STRING_ARRAY) {
    auto* array = static_cast<IKCDBDataStringArray*>(data);
    // The parameters are joined by commas: {"a","b"} gives "command NAME a,b".
    for (std::int32_t i = 0; i < array->GetCount(); ++i) params += (i ? "," : "") + std::string(array->Get(i));
  }
  out_->Line("command " + StringAt(page, "sequence/command").value_or("") + " " + params);
  return 1;
}

namespace {

// A resource of the data folder as the stream manager reaches it: the folder of its name, or
// where that is missing the archive NAME.arc (as the built game's data holds them), relative to
// the current folder in CP932, as alias targets are taken.
std::string ResourceIn(const std::filesystem::path& data, const char* name) {
  auto relative = [](const std::filesystem::path& p) {
    std::error_code ec;
    // ec is ignored; on an error relative() gives an empty path.
    return plat::Utf8ToCp932(std::filesystem::relative(p, std::filesystem::current_path(), ec).generic_string());
  };
  const std::string folder = relative(data / name);
  if (plat::ProbePath(folder.c_str()) == plat::PathKind::Directory) return folder;
  const std::string archive = relative(data / (std::string(name) + ".arc"));
  // When neither the folder nor the archive exists, the folder path is returned.
  return plat::ProbePath(archive.c_str()) == plat::PathKind::File ? archive : folder;
}

}  // namespace

ref_ptr<IKCDBNode> MakeToolSystemDB(const std::string& data, const std::string& appName, const std::string& saveDir) {
  ref_ptr<IKCDBNode> db = CreateCDBNode();
  db->GetOrCreateString("app/name")->Set(plat::Utf8ToCp932(appName).c_str());
  const std::filesystem::path root(data);
  WriteResourceFolders(db.Get(), {ResourceIn(root, "scenario"), ResourceIn(root, "pic"), ResourceIn(root, "se"),
                                  ResourceIn(root, "voice"), ResourceIn(root, "music")});
  // Without a save folder, no save paths are set.
  if (!saveDir.empty()) {
    db->GetOrCreateString("savestream/path")->Set(plat::Utf8ToCp932(saveDir).c_str());
    // The global data file is joined as UTF-8 first and converted afterwards, for example
    // DIR/data0000.sav.
    db->GetOrCreateString("global_savedata/filename")->Set(plat::Utf8ToCp932(saveDir + "/data0000.sav").c_str());
  }
  return db;
}
