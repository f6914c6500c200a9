// The test mode: blocks sent through the test channel reach the scenario through the main
// window's callbacks; Escape ends the mode and the middle button only stops a running block.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>

#include "engine/runtime/object/accessors.h"
#include "platform/event_injection.h"
#include "platform/test_channel.h"
#include "platform/window.h"
#include "tests/scenario/check_fixture.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBegin = "###AVG_DEBUG_EXCEL_DATA_BEGIN###\r\n";
const std::string kEnd = "###AVG_DEBUG_EXCEL_DATA_END###";

class ScenarioTestMode : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    socket_ = dir_ + "/run/scenario-test.sock";
    s_->SetTestChannelPath(socket_);
  }
  void TearDown() override {
    if (client_.joinable()) client_.join();
    CheckTest::TearDown();
  }
  // At the frame, sends the block from a client thread (it waits for the game's answer, which
  // comes while the game steps frames: the game never waits for the client).
  void SendAt(int frame, const std::string& block) {
    AtFrame(frame, [this, block] {
      client_ = std::thread([this, block] {
        plat::SendTestBlock(socket_, block, &reply_);
        answered_ = true;
      });
    });
  }
  void KeyAt(int frame, int vk) {
    AtFrame(frame, [vk] { plat::InjectKey(vk, true); });
    AtFrame(frame + 2, [vk] { plat::InjectKey(vk, false); });
  }
  // Escape once the client has its answer and the block has had frames to run.
  void EscapeWhenAnswered() {
    When([this] { return answered_.load(); }, [this] { KeyAt(20, 27); });
  }
  // The same through the client tool, as an author runs it; its status and output are kept.
  void SendWithToolAt(int frame, const std::string& block) {
    const std::string file = dir_ + "/block.txt";
    std::ofstream(file, std::ios::binary) << block;
    AtFrame(frame, [this, file] {
      client_ = std::thread([this, file] {
        reply_ = RunCommand("'" KIVO_SEND_TEST_TOOL "' --socket '" + socket_ + "' '" + file + "' 2>&1", &toolStatus_);
        answered_ = true;
      });
    });
  }
  void JoinClient() {
    if (client_.joinable()) client_.join();
  }

  std::string socket_;
  std::string reply_;
  std::thread client_;
  std::atomic<bool> answered_{false};
  int toolStatus_ = -1;
};

TEST_F(ScenarioTestMode, ExecFromStartsAtTheRowWithTheScannedBackgroundAndMusic) {
  UseProject("testmode");
  const std::string title = plat::GetWindowText(GetMainWindow()->GetHWND());
  std::string titleDuring;
  bool socketDuring = false;
  AtFrame(5, [&] {
    titleDuring = plat::GetWindowText(GetMainWindow()->GetHWND());
    socketDuring = std::filesystem::exists(socket_);
  });
  SendWithToolAt(10, kBegin + "exec_from,main,6\r\n" + kEnd);
  // The client's answer comes within the frames that follow; Escape then ends the mode.
  EscapeWhenAnswered();
  ASSERT_EQ(s_->RunTestMode(view_.Get()), S_OK);
  JoinClient();
  EXPECT_EQ(reply_, "OK\n");
  EXPECT_EQ(toolStatus_, 0);
  EXPECT_EQ(titleDuring, "KivoScenarioTest");
  EXPECT_TRUE(socketDuring);
  EXPECT_EQ(plat::GetWindowText(GetMainWindow()->GetHWND()), title) << "the title is put back";
  EXPECT_FALSE(std::filesystem::exists(socket_)) << "the channel is closed with the mode";
  const std::vector<std::string> ops = view_->Ops();
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0], "BeginRun");
  EXPECT_EQ(ops[1], "ShowPage");
  EXPECT_EQ(ops.back(), "EndRun");
  const std::string page = view_->calls[1].node;
  // Row 5 of the file; the sub-label row above it is passed over, the page row above that holds
  // both, the music through the project's definition.
  EXPECT_NE(page.find("- no=3"), std::string::npos) << page;
  EXPECT_NE(page.find("- no=5"), std::string::npos) << page;
  EXPECT_NE(page.find("- volume=80"), std::string::npos) << page;
  EXPECT_EQ(page.find("- no=9"), std::string::npos) << page;
  // The project is whole again: both its labels are there.
  EXPECT_NE(s_->FindLabel("start"), nullptr);
  EXPECT_NE(s_->FindLabel("start.sub"), nullptr);
  EXPECT_TRUE(s_->IsEnded());
}

TEST_F(ScenarioTestMode, ExecFromAnUnloadedFileStillBeginsShowsAndEnds) {
  UseProject("testmode");
  SendAt(10, kBegin + "exec_from,nofile,3\r\n" + kEnd);
  EscapeWhenAnswered();
  ASSERT_EQ(s_->RunTestMode(view_.Get()), S_OK);
  EXPECT_EQ(reply_, "OK");
  // The mode's own page, then the outermost run's redraw; the empty stack runs no row.
  EXPECT_EQ(view_->Ops(), std::vector<std::string>({"BeginRun", "ShowPage", "ShowPage", "EndRun"}));
}

TEST_F(ScenarioTestMode, TheMiddleButtonStopsABlockOnlyEscapeEndsTheMode) {
  UseProject("testmode");
  std::string pendingAfterMiddle;
  bool stillWaiting = false;
  AtFrame(10, [] { plat::InjectButton(2, true); });
  AtFrame(12, [] { plat::InjectButton(2, false); });
  AtFrame(20, [&] {
    const char* pending = s_->GetPendingRequest();
    pendingAfterMiddle = pending ? pending : "";
    stillWaiting = std::filesystem::exists(socket_);
  });
  KeyAt(30, 27);
  ASSERT_EQ(s_->RunTestMode(view_.Get()), S_OK);
  EXPECT_EQ(pendingAfterMiddle, "quit") << "a running block is asked to stop";
  EXPECT_TRUE(stillWaiting) << "the mode goes on";
  EXPECT_FALSE(std::filesystem::exists(socket_));
}

TEST_F(ScenarioTestMode, BlocksThatAreNotFramesAreRefusedAndMalformedCommandsReported) {
  UseProject("testmode");
  std::string notAFrame;
  std::thread first;
  AtFrame(5, [&] { first = std::thread([&] { plat::SendTestBlock(socket_, "no frame here", &notAFrame); }); });
  // A framed block with an unknown command goes back to waiting after its message.
  When([&] { return !notAFrame.empty(); }, [&] { SendAt(1, kBegin + "exec_what\r\n" + kEnd); });
  EscapeWhenAnswered();
  ASSERT_EQ(s_->RunTestMode(view_.Get()), S_OK);
  first.join();
  EXPECT_EQ(notAFrame, "ERR not-a-frame");
  EXPECT_EQ(reply_, "OK");
  bool reported = false;
  for (const CapturedBox& box : boxes_) reported |= box.text.find("異常コマンド") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_TRUE(view_->Ops().empty());
}

TEST_F(ScenarioTestMode, RunRowsAreCopiedUpToTheEndLineWithLineEndsCollapsed) {
  const struct {
    std::string data;
    bool ok;
    std::string rows;
  } cases[] = {
      {"a,b\r\nc\r\nend\r\nrest", true, "a,b\r\nc\r\n"},
      {"a\r\nEND\r\n", true, "a\r\n"},
      {"a\r\nEnd\r\n", true, "a\r\n"},
      {"a\r\n\r\n\r\nb\r\nend\r\n", true, "a\r\nb\r\n"},
      {"a\n\r\nb\rend\r\n", true, "a\r\nb\r\n"},
      {"xend\r\nend\r\n", true, "xend\r\n"},
      {"a\r\nend\n", false, ""},
      {"a\r\nb\r\n", false, ""},
      // "ソ" ends in 0x5C, "ー" (0x81 0x5B): a trail byte is never a line end or a letter.
      {"ソ\r\nend\r\n", true, "ソ\r\n"},
  };
  for (const auto& c : cases) {
    std::string rows;
    EXPECT_EQ(KivoScenario::CopyTestRows(c.data, 0, &rows), c.ok) << c.data;
    if (c.ok) {
      EXPECT_EQ(rows, c.rows) << c.data;
    }
  }
}

TEST_F(ScenarioTestMode, ExecThisRunsTheRowsAsATemporaryFile) {
  UseProject("testmode");
  ASSERT_EQ(s_->Play(view_.Get()), S_OK);
  view_->calls.clear();
  SendAt(10, kBegin + "exec_this\r\nbegin\r\n%line%,%seq%,%text%\r\n1,@t,\r\n\r\n\r\n2,,一行目\r\nEND\r\n" + kEnd);
  EscapeWhenAnswered();
  ASSERT_EQ(s_->RunTestMode(view_.Get()), S_OK);
  EXPECT_EQ(reply_, "OK");
  bool shown = false;
  for (const auto& call : view_->calls) shown |= call.op == "ShowPage" && call.node.find("一行目") != std::string::npos;
  EXPECT_TRUE(shown);
  bool tmp = false;
  for (const auto& [index, file] : s_->Files()) tmp |= file->name == "tmp";
  EXPECT_FALSE(tmp) << "the temporary file is gone after its run";
}

}  // namespace
