// The root job's focus and input step: mouse focus, arrow-key navigation (explicit links or a
// geometric search) and the per-frame dispatch to the UI sprites of the post list.
#include <algorithm>
#include <cstdlib>

#include "engine/runtime/jobs/root_job.h"

namespace {

// Scores of far-off sprites overflow 64 bits when squared and weighted.
using Score = __int128;

// Unchecked casts: every job passed in must really be an IKSprite (AsSprite, StateOf) or an
// IKUISprite (AsUI, LinksOf).
IKSprite* AsSprite(IKJob* job) { return static_cast<IKSprite*>(job); }
IKUISprite* AsUI(IKJob* job) { return static_cast<IKUISprite*>(job); }
const SpriteDrawState* StateOf(IKJob* job) { return AsSprite(job)->GetDrawState(); }
const NavigationLinks* LinksOf(IKJob* job) { return AsUI(job)->GetNavigation(); }

bool KeyTriggered(IKInput* input, std::int32_t key) { return input->GetKeyState(key) & KIVO_KEYSTATE_TRIGGER; }

// Half-open test: with r = {0, 0, 10, 10}, (9, 9) is inside and (10, 0) is not.
bool PointIn(const KivoRect& r, std::int64_t x, std::int64_t y) { return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1; }

// A job's box for navigation: the corners' extent when transformed, else position and size.
struct Box {
  std::int64_t left, top, width, height;
  std::int64_t CentreX() const { return (2 * left + width) / 2; }
  std::int64_t CentreY() const { return (2 * top + height) / 2; }
};

// When transformed, left and top are the smallest corner coordinates, right and bottom come from
// corner 3 alone, and a negative width or height is clamped to zero; corner x values 10, 30, 10,
// 30 give left 10 and width 20.
Box BoxOf(IKJob* job) {
  const SpriteDrawState* s = StateOf(job);
  if (s->hasMatrix) {
    float minX = s->corners[0][0], minY = s->corners[0][1];
    for (int i = 1; i < 4; ++i) {
      minX = std::min(minX, s->corners[i][0]);
      minY = std::min(minY, s->corners[i][1]);
    }
    const std::int64_t left = TruncToInt(minX), top = TruncToInt(minY);
    const std::int64_t right = TruncToInt(s->corners[3][0]), bottom = TruncToInt(s->corners[3][1]);
    return {left, top, std::max(right, left) - left, std::max(bottom, top) - top};
  }
  const std::int32_t* size = AsSprite(job)->GetSize();
  return {TruncToInt(s->x), TruncToInt(s->y), size[0], size[1]};
}

}  // namespace

HRESULT KivoRootJob::SetMouseInput(IKMouse* mouse, IKInput* input) {
  if (mouse != mouse_.Get()) mouse_.Assign(mouse);
  if (input != input_.Get()) input_.Assign(input);
  return S_OK;
}

// Each requested out that has a device gets an added reference the caller must release; outs with
// no device stay unwritten.
HRESULT KivoRootJob::GetMouseInput(IKMouse** mouse, IKInput** input) {
  if (mouse && mouse_) {
    *mouse = mouse_.Get();
    (*mouse)->AddRef();
  }
  if (input && input_) {
    *input = input_.Get();
    (*input)->AddRef();
  }
  return S_OK;
}

// The scope job itself counts as inside its scope.
bool KivoRootJob::InScope(IKJob* job) {
  for (IKJob* j = job; j; j = j->GetParent())
    if (j == scope_) return true;
  return false;
}

// While a lock is held, every call, clearing included, is ignored but still returns S_OK. Jobs
// from another root, hidden, with nonzero uiState or outside the scope fail and leave focus
// unchanged; otherwise OnFocusLost precedes OnFocusGained, even for the same job.
HRESULT KivoRootJob::SetFocus(IKJob* job) {
  if (lock_) return S_OK;
  if (!job) {
    if (focus_) AsUI(focus_)->OnFocusLost();
    focus_ = nullptr;
    return S_OK;
  }
  if (job->GetRoot() != this) return E_FAIL;
  const SpriteDrawState* s = StateOf(job);
  if (s->uiState != 0 || !s->visible) return E_FAIL;
  if (scope_ && !InScope(job)) return E_FAIL;
  if (focus_) AsUI(focus_)->OnFocusLost();
  focus_ = job;
  AsUI(job)->OnFocusGained();
  return S_OK;
}

// A null scope removes the limit and keeps the focus. A narrower scope clears a focus outside it,
// unless a lock makes SetFocus ignore that.
HRESULT KivoRootJob::SetFocusScope(IKJob* job) {
  scope_ = job;
  if (scope_ && focus_ && !InScope(focus_)) SetFocus(nullptr);
  return S_OK;
}

// A lock on a different job than the one held fails. Locking an unlocked root focuses the job
// first, and fails if SetFocus refused it. Null releases the lock.
HRESULT KivoRootJob::SetFocusLock(IKJob* job) {
  if (job) {
    if (lock_) {
      if (lock_ != job) return E_FAIL;
    } else {
      SetFocus(job);
      if (focus_ != job) return E_FAIL;
    }
  }
  lock_ = job;
  return S_OK;
}

// Scales the pointer from screen_ onto view_ in 64 bits: screen {0, 0, 1280, 720}, view {0, 0,
// 640, 360} and pointer (100, 50) give (50, 25). Fails on an empty rectangle or a pointer outside
// the screen.
bool KivoRootJob::MapMouse(std::int32_t* out) {
  const std::int32_t* pos = mouse_->GetPos();
  if (!pos) return false;
  const std::int64_t fw = std::int64_t{screen_.x1} - screen_.x0, fh = std::int64_t{screen_.y1} - screen_.y0;
  const std::int64_t sw = std::int64_t{view_.x1} - view_.x0, sh = std::int64_t{view_.y1} - view_.y0;
  if (fw <= 0 || fh <= 0 || sw <= 0 || sh <= 0 || !PointIn(screen_, pos[0], pos[1])) return false;
  out[0] = static_cast<std::int32_t>(view_.x0 + (pos[0] - std::int64_t{screen_.x0}) * sw / fw);
  out[1] = static_cast<std::int32_t>(view_.y0 + (pos[1] - std::int64_t{screen_.y0}) * sh / fh);
  return true;
}

void KivoRootJob::RunInput() {
  IKJob* const focus = focus_;
  IKJob* hit = nullptr;
  bool movedFocus = false;

  std::int32_t point[2];
  if (mouse_ && MapMouse(point)) {
    // Works from the end of the post list. Hidden entries are skipped before the barrier test, a
    // visible barrier ends the search, and a hit mouse-stop entry ends it with no hit.
    for (auto it = postList_.rbegin(); it != postList_.rend(); ++it) {
      const SpriteDrawState* s = StateOf(it->job);
      if (!s->visible) continue;
      if (it->flags & KIVO_JOB_BARRIER) break;
      if (scope_ && !InScope(it->job)) continue;
      if (s->uiState != 0 || !AsSprite(it->job)->HitTest(point)) continue;
      if (it->flags & KIVO_JOB_MOUSE_STOP) break;
      hit = it->job;
      // Focus follows the pointer only when the pointer moved, so a resting pointer does not undo
      // key navigation.
      if (mouse_->HasMoved()) {
        SetFocus(hit);
        movedFocus = true;
      }
      break;
    }
  }

  if (input_ && !movedFocus) {
    IKInput* in = input_.Get();
    if (!focus) {
      if (KeyTriggered(in, KIVO_KEY_LEFT) || KeyTriggered(in, KIVO_KEY_RIGHT) || KeyTriggered(in, KIVO_KEY_UP) ||
          KeyTriggered(in, KIVO_KEY_DOWN)) {
        if (IKJob* first = ChooseFirstFocus()) SetFocus(first);
      }
    } else if (const NavigationLinks* links = LinksOf(focus)) {
      // The codes 4, 6, 8 and 2 are the directions Search reads as left, right, up and down.
      const struct {
        std::int32_t key;
        std::intptr_t link;
        int code;
      } moves[] = {{KIVO_KEY_LEFT, links->left, 4},
                   {KIVO_KEY_RIGHT, links->right, 6},
                   {KIVO_KEY_UP, links->up, 8},
                   {KIVO_KEY_DOWN, links->down, 2}};
      // Only the first direction in table order with a link and a triggered key is taken; a link
      // that resolves to null keeps the focus.
      for (const auto& m : moves) {
        if (m.link == KIVO_NAV_NONE || !KeyTriggered(in, m.key)) continue;
        if (IKJob* target = FollowLink(m.link, m.code)) SetFocus(target);
        break;
      }
    } else if (!hit) {
      SetFocus(nullptr);
    }
  }

  if (mouse_ && focus_ && !LinksOf(focus_)) mouse_->ResetIdle();

  IKJob* const current = focus_;
  bool seen = false;
  for (auto it = postList_.rbegin(); it != postList_.rend(); ++it) {
    IKJob* job = it->job;
    // seen is set before the barrier test, so a barrier that is itself the focus keeps it; once
    // focus is null, later barriers change nothing.
    if (job == current) seen = true;
    // A focus below a modal barrier is taken away.
    if ((it->flags & KIVO_JOB_BARRIER) && !seen) SetFocus(nullptr);
    std::uint32_t state = StateOf(job)->uiState;
    // Bit 0 marks a job outside the scope; only jobs with navigation links receive the key input.
    if (scope_ && !InScope(job)) state |= 1;
    AsUI(job)->UpdateInput(state, mouse_.Get(), LinksOf(job) ? input_.Get() : nullptr);
  }
}

// KIVO_NAV_SEARCH searches in the pressed key's direction, and the four fixed values force one
// direction. Any other value is the target job's pointer itself; KIVO_NAV_NONE is filtered out by
// the caller.
IKJob* KivoRootJob::FollowLink(std::intptr_t link, int code) {
  switch (link) {
    case KIVO_NAV_SEARCH: return Search(code);
    case KIVO_NAV_SEARCH_LEFT: return Search(4);
    case KIVO_NAV_SEARCH_RIGHT: return Search(6);
    case KIVO_NAV_SEARCH_UP: return Search(8);
    case KIVO_NAV_SEARCH_DOWN: return Search(2);
    default: return reinterpret_cast<IKJob*>(link);
  }
}

// A candidate must lie above the first barrier and be visible, with uiState 0, links and scope
// membership. It also needs a point in the view: its top-left, or when untransformed the point one
// past its bottom-right.
IKJob* KivoRootJob::ChooseFirstFocus() {
  IKJob* best = nullptr;
  Score bestScore = 0;
  for (auto it = postList_.rbegin(); it != postList_.rend(); ++it) {
    if (it->flags & KIVO_JOB_BARRIER) break;
    IKJob* job = it->job;
    const SpriteDrawState* s = StateOf(job);
    if (!s->visible || s->uiState != 0 || !LinksOf(job) || (scope_ && !InScope(job))) continue;
    std::int64_t x, y;
    bool inside;
    if (s->hasMatrix) {
      const Box box = BoxOf(job);
      x = box.left;
      y = box.top;
      inside = PointIn(view_, x, y);
    } else {
      const std::int32_t* size = AsSprite(job)->GetSize();
      x = TruncToInt(s->x);
      y = TruncToInt(s->y);
      inside = PointIn(view_, x, y) || PointIn(view_, x + size[0], y + size[1]);
    }
    if (!inside) continue;
    // Top weighs ten times left: (100, 0) scores 10000 and beats (0, 40) at 16000; a tie keeps the
    // entry found first.
    const Score score = Score{x} * x + 10 * Score{y} * y;
    if (!best || score < bestScore) {
      best = job;
      bestScore = score;
    }
  }
  return best;
}

// Tries four widening wedges and returns the best candidate of the first wedge that holds any. A
// candidate's centre must lie strictly beyond the focus centre, and one corner must sit past the
// focus edge inside its band widened by spread times distance. Rightward from focus {0, 0, 100,
// 50}, corner (200, 80) misses at spread 0.0005 but fits at 0.5.
IKJob* KivoRootJob::Search(int direction) {
  if (!focus_) return nullptr;
  const Box f = BoxOf(focus_);
  const std::int64_t right = f.left + f.width, bottom = f.top + f.height;
  const std::int64_t fx = f.CentreX(), fy = f.CentreY();
  const bool horizontal = direction == 4 || direction == 6;

  for (const double spread : {0.0005, 0.5, 1.0, 5.0}) {
    IKJob* best = nullptr;
    Score bestScore = 0;
    for (auto it = postList_.rbegin(); it != postList_.rend(); ++it) {
      IKJob* job = it->job;
      const SpriteDrawState* s = StateOf(job);
      if (!s->visible) continue;
      if (it->flags & KIVO_JOB_BARRIER) break;
      if ((it->flags & KIVO_JOB_MOUSE_STOP) || job == focus_ || s->uiState != 0 || !LinksOf(job) ||
          (scope_ && !InScope(job)))
        continue;
      const Box c = BoxOf(job);
      const std::int64_t cx = c.CentreX(), cy = c.CentreY();
      const bool beyond = direction == 6 ? cx > fx : direction == 4 ? cx < fx : direction == 8 ? cy < fy : cy > fy;
      if (!beyond) continue;
      bool inWedge = false;
      for (const std::int64_t px : {c.left, c.left + c.width}) {
        for (const std::int64_t py : {c.top, c.top + c.height}) {
          const double x = static_cast<double>(px), y = static_cast<double>(py);
          switch (direction) {
            case 6:
              inWedge |= px >= right && f.top - (x - right) * spread < y && y < bottom + (x - right) * spread;
              break;
            case 4:
              inWedge |= px < f.left && f.top - (f.left - x) * spread < y && y < bottom + (f.left - x) * spread;
              break;
            case 8:
              inWedge |= py < f.top && f.left - (f.top - y) * spread < x && x < right + (f.top - y) * spread;
              break;
            default:
              inWedge |= py >= bottom && f.left - (y - bottom) * spread < x && x < right + (y - bottom) * spread;
              break;
          }
        }
      }
      if (!inWedge) continue;
      // Centre offsets within a quarter of the focus size count as zero, and the cross-axis offset
      // weighs fifty times: rightward from a 100 by 40 focus, offset (130, 25) gives a = 105, b =
      // 15 and score 11025 + 11250 = 22275.
      const Score a = std::max<std::int64_t>(std::abs(cx - fx) - f.width / 4, 0);
      const Score b = std::max<std::int64_t>(std::abs(cy - fy) - f.height / 4, 0);
      const Score score = horizontal ? a * a + 50 * b * b : 50 * a * a + b * b;
      if (!best || score < bestScore) {
        best = job;
        bestScore = score;
      }
    }
    if (best) return best;
  }
  return nullptr;
}
