#pragma once
// A scenario view for tests: records every call with a text dump of the node it got (for
// ShowPage, the scenario's page node at that moment) and answers from queues; an empty queue
// answers 1. A hook per page lets a test act while the page is "shown".
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "adv/scenario/scenario.h"
#include "adv/scenario/scenario_view.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// The node's indented text dump; "" for null.
std::string NodeText(IKCDBNode* node);

class RecordingView final : public KivoRefObject<IKScenarioView> {
 public:
  struct Call {
    std::string op;
    std::string node;  // dump of the node handed over (ShowPage: of the page node)
    std::int32_t arg = 0;
  };

  HRESULT BeginRun(IKScenario* scenario) override;
  HRESULT EndRun() override;
  HRESULT WriteSaveInfo(IKCDBNode* info) override;
  std::int32_t ShowPage() override;
  std::int32_t ShowMenu(IKCDBNode* menu) override;
  HRESULT CheckPage(IKScenario* scenario, IKCDBNode* page, IKStream* log) override;
  std::int32_t OnScriptCommand(IKCDBNode* page) override;
  HRESULT OpenHistory(IKCDBNode* history, std::int32_t mode) override;
  HRESULT OnConfigApplied() override;

  // The scenario whose page ShowPage records: the one of BeginRun (held until EndRun), or one
  // watched without a reference.
  void Watch(IKScenario* scenario) { watched_ = scenario; }
  IKScenario* Scenario() { return running_.GetPointer() ? running_.GetPointer() : watched_; }

  // The names of the calls so far, in order.
  std::vector<std::string> Ops() const;

  std::vector<Call> calls;
  std::deque<std::int32_t> pageAnswers;
  std::deque<std::int32_t> menuAnswers;
  std::deque<std::int32_t> commandAnswers;
  // Each ShowMenu writes the next one as Long "result/id" (none written when empty).
  std::deque<std::int32_t> menuChoices;
  // Runs inside ShowPage before it answers.
  std::function<void(RecordingView&)> onShowPage;
  // Runs inside EndRun after the call is recorded.
  std::function<void(RecordingView&)> onEndRun;

 private:
  static std::int32_t Next(std::deque<std::int32_t>& answers);

  ref_ptr<IKScenario> running_;
  IKScenario* watched_ = nullptr;
};
