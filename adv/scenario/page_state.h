#pragma once
// The page the interpreter builds for its view: the page node, the page before it, and the
// page-setting template copied into every new page.
#include <utility>

#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_ptr.h"

class PageState {
 public:
  // Three new nodes: the page with its plane and music defaults, an empty previous page and the
  // template with the music fade times. The old node objects are dropped.
  void Reset();
  // A text row begins a new page: the previous page becomes a copy of this one, the page keeps
  // only its background plane, music and continual effects and gets a fresh "page_setting".
  void ResetPage();

  IKCDBNode* Page() { return page_.GetPointer(); }
  IKCDBNode* PrevPage() { return prevPage_.GetPointer(); }
  IKCDBNode* Template() { return template_.GetPointer(); }
  // Puts another node object in the page's place and hands back the one it held.
  ref_ptr<IKCDBNode> SwapPage(ref_ptr<IKCDBNode> page) {
    ref_ptr<IKCDBNode> old = std::move(page_);
    page_ = std::move(page);
    return old;
  }

 private:
  ref_ptr<IKCDBNode> page_;
  ref_ptr<IKCDBNode> prevPage_;
  ref_ptr<IKCDBNode> template_;
};
