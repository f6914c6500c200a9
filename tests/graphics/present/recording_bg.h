/*
 * An image double that draws nothing and keeps nothing but a log. Each drawing call made on it
 * becomes one BgCall pushed onto `calls`, shaped by one of three private helpers. Rectangle blits
 * go through Rect, quad blits and quad fills through Quad, and rectangle fills through Filled. The
 * buffer, format and data methods return fixed answers: success, a null pointer, a zero count or
 * E_FAIL. GetInfoNode hands back whatever node the test stored in `info`, and size and rect come
 * from the constructor alone.
 */
#pragma once
// An image that records the drawing calls made on it (as the destination) and can stand in as a
// source picture with an information node of the test's choosing.
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// The has* flags record which optional pointer arguments were given. This lets an absent rectangle
// be told apart from a recorded all-zero one.
struct BgCall {
  std::string op;           // "Blt", "BltAdd", "BltQuad", "BltQuadAdd", "FillRect", ...
  IKBg* src = nullptr;
  std::int32_t x = 0, y = 0;
  std::uint32_t opacity = 0;
  std::uint32_t colour = 0;
  bool hasSrcRect = false, hasSize = false, hasRect = false, hasClip = false;
  KivoRect srcRect{}, rect{}, clip{};
  KivoSize size{};
  KivoPoint srcQuad[4]{}, dstQuad[4]{};
  // Stays 0xFF unless a quad blit passes its own mode; the quad fills always record 0xFF.
  std::uint8_t mode = 0xFF;
};

class RecordingBg final : public KivoRefObject<IKBg> {
 public:
  // The rectangle starts at the origin. Create and Resize later change neither it nor the size.
  RecordingBg(int width, int height) : rect_{0, 0, width, height}, size_{width, height} {}
  std::vector<BgCall> calls;
  ref_ptr<IKCDBNode> info;

  HRESULT Create(std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override { return S_OK; }
  HRESULT Resize(std::int32_t, std::int32_t) override { return S_OK; }
  HRESULT SetAlphaMode(std::uint8_t) override { return S_OK; }
  void SetColorKey(std::uint32_t) override {}
  std::uint32_t GetColorKey() override { return 0xFFFFFFFF; }
  HRESULT Fill(std::uint32_t, const KivoRect*) override { return S_OK; }
  HRESULT CopyFrom(IKBg*) override { return S_OK; }
  HRESULT FreeBuffer() override { return S_OK; }
  const KivoSize* GetSizePtr() override { return &size_; }
  HRESULT GetSize(std::int32_t* w, std::int32_t* h) override {
    *w = size_.cx;
    *h = size_.cy;
    return S_OK;
  }
  const KivoRect* GetRect() override { return &rect_; }
  // No pixel buffer or row table exists. Code reading this image as a source can only use its
  // size, rect and info node.
  std::uint32_t* GetPixels() override { return nullptr; }
  const std::uint32_t* GetPixels() const override { return nullptr; }
  std::uint8_t GetAlphaMode() override { return 0; }
  // Four bytes per pixel of the width, although there is no buffer behind it.
  std::int32_t GetPitch() override { return size_.cx * 4; }
  std::uint32_t* const* GetRowTable() override { return nullptr; }
  const std::uint32_t* const* GetRowTable() const override { return nullptr; }
  KivoMemoryDC* GetDC() override { return nullptr; }
  KivoDibSection* GetBitmap() override { return nullptr; }

  HRESULT Blt(IKBg* s, std::int32_t x, std::int32_t y, std::uint32_t o, const KivoRect* sr, const KivoSize* ds,
              const KivoRect* c) override {
    return Rect("Blt", s, x, y, o, sr, ds, c);
  }
  HRESULT BltAdd(IKBg* s, std::int32_t x, std::int32_t y, std::uint32_t o, const KivoRect* sr, const KivoSize* ds,
                 const KivoRect* c) override {
    return Rect("BltAdd", s, x, y, o, sr, ds, c);
  }
  HRESULT BltQuad(IKBg* s, const KivoPoint* sq, const KivoPoint* dq, std::uint32_t o, const KivoRect* c,
                  std::uint8_t m) override {
    return Quad("BltQuad", s, sq, dq, 0, o, c, m);
  }
  HRESULT BltQuadAdd(IKBg* s, const KivoPoint* sq, const KivoPoint* dq, std::uint32_t o, const KivoRect* c,
                     std::uint8_t m) override {
    return Quad("BltQuadAdd", s, sq, dq, 0, o, c, m);
  }
  HRESULT FillRect(std::uint32_t col, std::uint32_t o, const KivoRect* r, const KivoRect* c) override {
    return Filled("FillRect", col, o, r, c);
  }
  HRESULT FillRectAdd(std::uint32_t col, std::uint32_t o, const KivoRect* r, const KivoRect* c) override {
    return Filled("FillRectAdd", col, o, r, c);
  }
  HRESULT FillQuad(const KivoPoint* q, std::uint32_t col, std::uint32_t o, const KivoRect* c) override {
    // A fill quad keeps its points in dstQuad; src stays null and srcQuad stays all zero.
    return Quad("FillQuad", nullptr, nullptr, q, col, o, c, 0xFF);
  }
  HRESULT FillQuadAdd(const KivoPoint* q, std::uint32_t col, std::uint32_t o, const KivoRect* c) override {
    return Quad("FillQuadAdd", nullptr, nullptr, q, col, o, c, 0xFF);
  }
  HRESULT FillAlpha(IKBg*, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, const KivoRect*, const KivoSize*,
                    const KivoRect*) override {
    // Only the operation name is kept; every argument of FillAlpha is dropped.
    calls.push_back(BgCall{"FillAlpha"});
    return S_OK;
  }
  IKCDBNode* GetInfoNode() override { return info.Get(); }
  // Named and indexed data are never available; ClearData succeeds and the count is always 0.
  HRESULT GetDataByIndex(std::int32_t, IKBuffer**, IKBuffer**) override { return E_FAIL; }
  HRESULT GetData(const char*, IKBuffer**) override { return E_FAIL; }
  HRESULT SetData(const char*, IKBuffer*) override { return E_FAIL; }
  HRESULT ClearData() override { return S_OK; }
  HRESULT GetDataCount(std::int32_t* n) override {
    *n = 0;
    return S_OK;
  }

 private:
  // Aggregate initialisation fills op, src, x, y and opacity in declaration order. Optional
  // rectangles and the size are copied by value, so later changes by the caller do not alter the
  // log.
  HRESULT Rect(const char* op, IKBg* s, std::int32_t x, std::int32_t y, std::uint32_t o, const KivoRect* sr,
               const KivoSize* ds, const KivoRect* c) {
    BgCall call{op, s, x, y, o};
    // The assignment inside the condition sets the flag, and the copy happens only when the
    // pointer is non-null.
    if ((call.hasSrcRect = sr != nullptr)) call.srcRect = *sr;
    if ((call.hasSize = ds != nullptr)) call.size = *ds;
    if ((call.hasClip = c != nullptr)) call.clip = *c;
    calls.push_back(call);
    return S_OK;
  }
  // All four destination points are always read. Source points are copied only when given, so
  // fills leave srcQuad zero. The blits pass colour 0.
  HRESULT Quad(const char* op, IKBg* s, const KivoPoint* sq, const KivoPoint* dq, std::uint32_t col, std::uint32_t o,
               const KivoRect* c, std::uint8_t m) {
    BgCall call{op, s};
    call.colour = col;
    call.opacity = o;
    call.mode = m;
    for (int i = 0; i < 4; ++i) {
      if (sq) call.srcQuad[i] = sq[i];
      call.dstQuad[i] = dq[i];
    }
    if ((call.hasClip = c != nullptr)) call.clip = *c;
    calls.push_back(call);
    return S_OK;
  }
  // Shared by FillRect and FillRectAdd: colour, opacity and the optional rectangle and clip, with
  // src left null.
  HRESULT Filled(const char* op, std::uint32_t col, std::uint32_t o, const KivoRect* r, const KivoRect* c) {
    BgCall call{op};
    call.colour = col;
    call.opacity = o;
    if ((call.hasRect = r != nullptr)) call.rect = *r;
    if ((call.hasClip = c != nullptr)) call.clip = *c;
    calls.push_back(call);
    return S_OK;
  }

  KivoRect rect_;
  KivoSize size_;
};
