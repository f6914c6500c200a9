/*
 * Generates the fixture character's pictures from per-pixel functions, turns them into PNG bytes,
 * and assembles them in one of two ways: into an in-memory archive through StxBuilder, or into
 * part files plus a text description for the external packing tool. StxBuilder collects an info
 * tree, under paths such as "LayerInfo/<name>/0" and "StxInfo/base/<b>/face/<f>", together with a
 * map from member names to bytes. Bytes() then writes the tree as the "info" member followed by
 * every member, so every Rect, Layer, Face and ClothLayer call has to come before it. ZeroPng
 * writes its PNG by hand with zlib rather than through the platform writer. StxTest publishes an
 * image manager in SetUp and withdraws it in TearDown.
 */
#include "tests/graphics/stand/stx_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "engine/data/mem_stream.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/byte_order.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "tests/support/test_files.h"

namespace stx_fixture {

// The head disc is centred at (100, 70) with radius 60 and is tested before the body, so it covers
// the overlap. For example, (100, 125) has dy 55, lies inside the disc and takes the head colour
// even though y >= 120. The body spans x 30..169 from y 120 down; every other pixel is 0, fully
// transparent.
std::uint32_t ClothPixel(const Cloth& c, int x, int y) {
  const int dx = x - 100, dy = y - 70;
  if (dx * dx + dy * dy < 60 * 60) return c.head;
  if (x >= 30 && x < 170 && y >= 120) return c.body;
  return 0;
}

std::uint32_t FacePixel(const FaceLayer& f, int, int y) {
  // The height comes from the layer's rect, so a 60 x 40 layer is coloured in rows 0..19 and a 60
  // x 20 layer in rows 0..9; x plays no part.
  return y < (f.rect.y1 - f.rect.y0) / 2 ? f.colour : 0u;
}

std::string PngOf(const std::vector<std::uint32_t>& pixels, int width, int height) {
  // One folder and one counter are shared by every call in the process; the atomic serial gives
  // each picture its own file name, so no call overwrites another's file before it is read back.
  static TempDir dir;
  static std::atomic<int> serial{0};
  const std::string path = dir.str() + "/part" + std::to_string(serial++) + ".png";
  // A failed write gives an empty string, which Layer would then store as the member's bytes.
  if (!plat::WritePng(path.c_str(), pixels.data(), width, height, width * 4, true)) return std::string();
  return ReadWholeFile(path);
}

std::string ClothPng(const Cloth& c) {
  // The picture is the size of kClothRect (200 x 400) in the costume's own coordinates; its place
  // on screen comes only from the rect that Layer writes.
  return PngBytes(kClothRect.x1 - kClothRect.x0, kClothRect.y1 - kClothRect.y0,
                  [&](int x, int y) { return ClothPixel(c, x, y); });
}

std::string FacePng(const FaceLayer& f) {
  return PngBytes(f.rect.x1 - f.rect.x0, f.rect.y1 - f.rect.y0, [&](int x, int y) { return FacePixel(f, x, y); });
}

StxBuilder::StxBuilder() : info_(KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode)) {}

void StxBuilder::Rect(const char* path, const KivoRect& r) {
  // Stores the rectangle under "<path>/rect" as four longs, x0, y0, x1, y1 at indices 0 to 3; a
  // second call for the same path overwrites them.
  IKCDBDataLongArray* a = info_->GetOrCreateLongArray((std::string(path) + "/rect").c_str());
  const std::int32_t v[4] = {r.x0, r.y0, r.x1, r.y1};
  for (int i = 0; i < 4; ++i) a->Set(v[i], i);
}

void StxBuilder::Layer(const char* name, const KivoRect& rect, const std::string& bytes, const char* option) {
  // Always node 0 of the layer. The member is named "<name>.png", so a Member call with that name
  // shares the entry in members_, and the later call wins.
  const std::string node = std::string("LayerInfo/") + name + "/0";
  const std::string member = std::string(name) + ".png";
  info_->GetOrCreateString((node + "/filename").c_str())->Set(member.c_str());
  Rect(node.c_str(), rect);
  // A null option writes no option node at all.
  if (option) info_->GetOrCreateString((node + "/option").c_str())->Set(option);
  members_[member] = bytes;
}

void StxBuilder::Face(std::int32_t face, std::int32_t base, const std::vector<std::string>& layers) {
  // Two records per face: the face-to-base mapping at "StxInfo/face/<face>", and the layer names
  // under that base in order, index 0 first.
  info_->GetOrCreateLong(("StxInfo/face/" + std::to_string(face)).c_str())->Set(base);
  const std::string path = "StxInfo/base/" + std::to_string(base) + "/face/" + std::to_string(face);
  IKCDBDataStringArray* names = info_->GetOrCreateStringArray(path.c_str());
  for (std::size_t i = 0; i < layers.size(); ++i) names->Set(layers[i].c_str(), static_cast<std::int32_t>(i));
}

void StxBuilder::ClothLayer(std::int32_t base, const char* cloth, const char* layer) {
  const std::string path = "StxInfo/base/" + std::to_string(base) + "/cloth/" + cloth;
  // Only index 0 is set, so a costume names a single layer.
  info_->GetOrCreateStringArray(path.c_str())->Set(layer, 0);
}

std::string StxBuilder::Bytes() {
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  // The archive writes into the memory stream; if the archive class is missing or CreateOnStream
  // fails, the result is empty.
  if (!arc || arc->CreateOnStream(stream.Get()) < 0) return std::string();
  if (withInfo_) {
    IKBuffer* block = nullptr;
    // The buffer handed back here is released once its bytes are in the archive.
    info_->SaveToBuffer(&block);
    if (!block) return std::string();
    arc->AddBytes("info", block->GetData(), block->GetSize());
    block->Release();
  }
  // Members follow "info" in the map's sorted name order, so the same calls give the same bytes.
  for (const auto& [name, bytes] : members_)
    arc->AddBytes(name.c_str(), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (arc->Finish() < 0) return std::string();
  // The stream is complete only after Finish; it is then read back from offset 0 into a string of
  // its full size.
  std::string out(stream->GetSize(), '\0');
  stream->Seek(0);
  stream->Read(out.data(), static_cast<std::uint32_t>(out.size()));
  return out;
}

StxBuilder FixtureCharacter() {
  StxBuilder b;
  b.Rect("StxInfo", kClothRect);
  // The "%%set" rect is the file rectangle; the sprite takes its position (100, 50) and size 300 x
  // 500 from it.
  b.Rect("LayerInfo/%%set/0", {100, 50, 400, 550});
  b.Layer(kUniform.layer, kClothRect, ClothPng(kUniform));
  b.Layer(kCasual.layer, kClothRect, ClothPng(kCasual));
  // Each face layer gets a picture sized from its own rect; of the four, only kEyeOpen carries an
  // option.
  for (const FaceLayer* f : {&kSmile, &kEyeOpen, &kEyeHalf, &kEyeClosed}) b.Layer(f->name, f->rect, FacePng(*f), f->option);
  b.ClothLayer(0, kUniform.name, kUniform.layer);
  b.ClothLayer(0, kCasual.name, kCasual.layer);
  b.Face(1, 0, {"smile"});
  b.Face(2, 0, {"eye_open", "eye_half", "eye_closed"});
  // Face 3 uses face 2's three layers with eye_half first.
  b.Face(3, 0, {"eye_half", "eye_open", "eye_closed"});
  return b;
}

namespace {

// One chunk: the data length, big-endian, then type and data, then the CRC-32 of type plus data,
// which leaves the length out.
void PutChunk(std::string* png, const char* type, const std::string& data) {
  const std::string body = type + data;
  byte_order::AppendU32BE(png, static_cast<std::uint32_t>(data.size()));
  *png += body;
  byte_order::AppendU32BE(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// The same zeroed row of width + 1 bytes, a filter byte of 0 and then width grey pixels, is fed
// height times, so memory stays at one row plus a 64 KiB output buffer whatever the size.
std::string ZeroPng(int width, int height) {
  std::string header;
  byte_order::AppendU32BE(&header, static_cast<std::uint32_t>(width));
  byte_order::AppendU32BE(&header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, not interlaced
  z_stream z{};
  deflateInit(&z, 9);
  const std::string row(static_cast<std::size_t>(width) + 1, '\0');  // filter byte, then the pixels
  std::string idat;
  std::vector<Bytef> out(1 << 16);
  // Runs height + 1 times. The last pass feeds no input and asks for Z_FINISH, looping until
  // deflate reports the stream end; earlier passes loop only while deflate fills the whole output
  // buffer.
  for (int y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int r = Z_OK;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      // Keeps only what this deflate call produced: the buffer size minus what is left unused.
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0 || (last && r != Z_STREAM_END));
  }
  deflateEnd(&z);
  // The PNG signature, then IHDR, a single IDAT holding the whole compressed stream, and an empty
  // IEND.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", idat);
  PutChunk(&png, "IEND", "");
  return png;
}

std::string WriteFixtureDescription(const std::string& dir, const std::string& lyrTool) {
  WriteWholeFile(dir + "/body_a.png", ClothPng(kUniform));
  WriteWholeFile(dir + "/body_b.png", ClothPng(kCasual));
  for (const FaceLayer* f : {&kSmile, &kEyeOpen, &kEyeClosed}) WriteWholeFile(dir + "/" + f->name + ".png", FacePng(*f));
  // "eye_half" goes in as a layered picture with a layer tree of its own.
  WriteWholeFile(dir + "/eye_half_src.png", FacePng(kEyeHalf));
  WriteWholeFile(dir + "/eye_half.txt", "layer %eyes 0 0 0 60 20\n");
  int code = -1;
  // The ".lyr" tool's exit code decides the answer. If the tool fails, chara.txt is still written
  // but an empty path comes back.
  RunCommand("cd '" + dir + "' && '" + lyrTool + "' make eye_half_src.png eye_half.txt eye_half.lyr", &code);
  // The description is UTF-8; this file's literals are Shift-JIS.
  const std::string text = "# the fixture character\n"
                           "layer body_a body_a.png 150 100\n"
                           "layer body_b body_b.png 150 100\n"
                           "layer smile smile.png 220 140\n"
                           "layer eye_open eye_open.png 220 140 eye\n"
                           "layer eye_half eye_half.lyr 220 140\n"
                           "layer eye_closed eye_closed.png 220 150\n"
                           "set 100 50 400 550\n"
                           "cloth 0 " + plat::Cp932ToUtf8(kUniform.name) + " body_a\n"
                           "cloth 0 " + plat::Cp932ToUtf8(kCasual.name) + " body_b\n"
                           "face 1 0\nface 2 0\nface 3 0\n"
                           "faceset 0 1 smile\n"
                           "faceset 0 2 eye_open eye_half eye_closed\n"
                           "faceset 0 3 eye_half eye_open eye_closed\n";
  WriteWholeFile(dir + "/chara.txt", text);
  return code == 0 ? dir + "/chara.txt" : std::string();
}

void StxTest::SetUp() {
  ScreenTest::SetUp();
  if (HasFatalFailure()) return;
  // A failed ASSERT here ends SetUp early, which is why derived fixtures check HasFatalFailure
  // before going on.
  ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), S_OK);
  bgMng_ = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
  ASSERT_TRUE(bgMng_);
  // Published under IID_BgMng; TearDown clears it again.
  GetInterfaceMng()->SetInstance(kivo_id::IID_BgMng, bgMng_.Get());
}

void StxTest::TearDown() {
  // Jobs are detached and the cache cleared before the manager is unpublished and released; the
  // base TearDown runs last.
  if (IKRootJob* root = Root()) root->DetachAllJobs();
  if (bgMng_) bgMng_->ClearCache();
  if (IKInterfaceMng* mng = GetInterfaceMng()) mng->SetInstance(kivo_id::IID_BgMng, nullptr);
  bgMng_.Release();
  ScreenTest::TearDown();
}

bool StxTest::HasBox(const std::string& text) const {
  // True only for a box whose text matches exactly.
  return std::any_of(boxes_.begin(), boxes_.end(), [&](const CapturedBox& b) { return b.text == text; });
}

std::string StxTest::WriteStx(const std::string& name, const std::string& bytes) {
  const std::string path = dir_.str() + "/" + name;
  WriteWholeFile(path, bytes);
  return path;
}

}  // namespace stx_fixture
