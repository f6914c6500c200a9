// data_bench: the data layer's throughput beside the nearest established library.
//
// - LZSS decoding (output MB/s) of the sample's data files, each packed on its own, and of a
//   16 MiB mixed corpus, beside zlib's inflate of the same bytes compressed at level 6 (goal: at
//   or above zlib).
// - Archive member reads through the stream manager with the real secure module: a 16 MiB member
//   read whole (MB/s, goal: at least 1 GB/s) and the cost of opening and reading a 4 KiB member;
//   beside them, libsodium doing the cipher's passes over the same bytes (its ceiling).
// - Loading a generated project of 1,000 labels over 20 scenario files, from CSV and from "BCS"
//   (goal: under 100 ms).
// - A full-screen ".lyr" from the sample's picture archive through the image manager: cold (not
//   in the picture cache, decoded from the archive) and cached (a cache hit).
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/data/csv_read.h"
#include "engine/data/lzss.h"
#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// istreambuf_iterator copies raw bytes without skipping whitespace. A file that cannot be opened
// yields an empty vector.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// --- LZSS against zlib ---

struct Packed {
  // The original bytes of one file or corpus.
  Bytes plain;
  // The same bytes packed by LZSS. This stays empty if packing failed.
  Bytes lzss;
  // The same bytes compressed by zlib at level 6.
  Bytes zlib;
};

Packed Pack(Bytes plain) {
  Packed p;
  p.plain = std::move(plain);
  const auto n = static_cast<std::uint32_t>(p.plain.size());
  auto coder = std::make_unique<KivoLZSS>();
  std::uint8_t* out = nullptr;
  std::uint32_t capacity = 0;
  // EncodeBuffer allocates the output and sets capacity to the packed length. The buffer is freed
  // with delete[] whether packing succeeded or not.
  if (coder->EncodeBuffer(p.plain.data(), n, &out, &capacity, true) == S_OK) {
    p.lzss.assign(out, out + capacity);
  } else {
    std::fprintf(stderr, "data_bench: LZSS could not pack %u bytes\n", n);
  }
  delete[] out;
  // compressBound gives zlib's worst-case size. compress2 rewrites zlen with the real length, and
  // the resize trims the vector to it.
  uLongf zlen = compressBound(n);
  p.zlib.resize(zlen);
  compress2(p.zlib.data(), &zlen, p.plain.data(), n, 6);
  p.zlib.resize(zlen);
  return p;
}

// The sample's data files as the game stores them (archives left out: they hold the same files,
// enciphered).
std::vector<Packed> SampleCorpus() {
  std::vector<Packed> files;
  const fs::path root = fs::path(KIVO_SAMPLE_TREE_DIR) / "data";
  // Without the sample tree the list is empty, and the sample benchmarks run over nothing.
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Archives are skipped. Each remaining file is packed on its own, so compression works file by
    // file.
    if (!e.is_regular_file() || e.path().extension() == ".arc") continue;
    Bytes b = ReadAll(e.path());
    if (!b.empty()) files.push_back(Pack(std::move(b)));
  }
  return files;
}

// 16 MiB of what a game holds, in 64 KiB runs: Shift-JIS scenario text, 16-bit PCM, 32-bit
// picture rows with soft gradients and some noise, already-compressed (random) bytes, and flat
// areas.
Bytes MixedCorpus() {
  // 16,777,216 bytes in runs of 65,536 make 256 runs, and the five kinds of content take turns.
  constexpr std::size_t kSize = 16u << 20, kRun = 64u << 10;
  // The fixed seed rebuilds the same corpus every run, so sizes and speeds can be compared between
  // runs.
  std::mt19937 gen(51);
  Bytes out;
  out.reserve(kSize);
  const std::string text =
      "春の夜。今日からこのトリヴェイン学院の寮で暮らすことになった。扉を開けると、制服姿の少女が、"
      "星明かりの中に立っていた。新入生のジョリンね。わたしはラヴェラ、この寮の監督生よ。\r\n";
  for (std::size_t run = 0; out.size() < kSize; ++run) {
    // end caps each run at kSize. Every case checks out.size() against end for each byte, so a run
    // stops exactly there.
    const std::size_t end = std::min(kSize, out.size() + kRun);
    switch (run % 5) {
      case 0:
        while (out.size() < end) {
          const std::size_t from = gen() % text.size();
          // Slices of 8 to 47 bytes from a random start, wrapping round the text. Slicing by bytes
          // can split multibyte characters.
          const std::size_t len = 8 + gen() % 40;
          for (std::size_t i = 0; i < len && out.size() < end; ++i) out.push_back(static_cast<std::uint8_t>(text[(from + i) % text.size()]));
        }
        break;
      case 1: {
        double phase = 0;
        while (out.size() < end) {
          // The phase advances 0.03 to 0.03099 radians a sample. Each sample is a ±8000 sine plus
          // noise from −32 to 31, stored low byte first.
          phase += 0.03 + (gen() % 100) * 1e-5;
          const auto s = static_cast<std::int16_t>(8000 * std::sin(phase) + static_cast<int>(gen() % 64) - 32);
          out.push_back(static_cast<std::uint8_t>(s));
          if (out.size() < end) out.push_back(static_cast<std::uint8_t>(s >> 8));
        }
        break;
      }
      case 2:
        for (std::uint32_t x = 0; out.size() < end; ++x) {
          // The first byte is x's low byte plus 1 in about one case in four, with 255+1 wrapping
          // to 0. The next two are x>>3 and 128+(x>>5), cut to 8 bits. The last is 255. For x =
          // 1000 the bytes are 232 or 233, 125, 159 and 255.
          const std::uint8_t px[4] = {static_cast<std::uint8_t>((x & 255) + (gen() % 4 == 0)),
                                      static_cast<std::uint8_t>(x >> 3), static_cast<std::uint8_t>(128 + (x >> 5)), 255};
          for (std::uint8_t c : px)
            if (out.size() < end) out.push_back(c);
        }
        break;
      case 3:
        while (out.size() < end) out.push_back(static_cast<std::uint8_t>(gen()));
        break;
      default:
        while (out.size() < end) out.push_back(static_cast<std::uint8_t>(run));
        break;
    }
  }
  return out;
}

// The benchmarks are given the address of each pointer and read through it when they run.
std::vector<Packed>* g_sample = nullptr;
std::vector<Packed>* g_mixed = nullptr;

// Counts plain bytes, so both decoders report the rate of their output.
void SetPlainBytes(benchmark::State& state, const std::vector<Packed>& set) {
  std::size_t total = 0;
  for (const Packed& p : set) total += p.plain.size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void LzssDecode(benchmark::State& state, std::vector<Packed>* const* set) {
  auto coder = std::make_unique<KivoLZSS>();
  std::size_t largest = 0;
  for (const Packed& p : **set) largest = std::max(largest, p.plain.size());
  // One output buffer, sized to the largest file, serves every decode.
  Bytes out(largest);
  std::uint8_t* dst = out.data();
  // Before timing, each file is decoded once and compared with its plain bytes. A nonzero status
  // or a mismatch skips the benchmark with an error.
  for (const Packed& p : **set) {
    if (coder->Decode(p.lzss.data(), static_cast<std::uint32_t>(p.lzss.size()), static_cast<std::uint32_t>(p.plain.size()),
                      &dst, nullptr, false) != 0 ||
        !std::equal(p.plain.begin(), p.plain.end(), out.begin())) {
      state.SkipWithError("LZSS does not give the plain bytes back");
      return;
    }
  }
  // Each iteration decodes the whole set. Results are not checked again, and DoNotOptimize keeps
  // the output pointer live.
  for (auto _ : state)
    for (const Packed& p : **set) {
      coder->Decode(p.lzss.data(), static_cast<std::uint32_t>(p.lzss.size()), static_cast<std::uint32_t>(p.plain.size()),
                    &dst, nullptr, false);
      benchmark::DoNotOptimize(dst);
    }
  SetPlainBytes(state, **set);
}

void ZlibInflate(benchmark::State& state, std::vector<Packed>* const* set) {
  std::size_t largest = 0;
  for (const Packed& p : **set) largest = std::max(largest, p.plain.size());
  Bytes out(largest);
  for (auto _ : state)
    for (const Packed& p : **set) {
      // uncompress reads len as the capacity and overwrites it with the output length, so it is
      // reset before each call. Its check runs inside the timed loop.
      uLongf len = static_cast<uLongf>(out.size());
      if (uncompress(out.data(), &len, p.zlib.data(), static_cast<uLong>(p.zlib.size())) != Z_OK || len != p.plain.size()) {
        state.SkipWithError("inflate failed");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  SetPlainBytes(state, **set);
}

// --- Archive members through the stream manager ---

constexpr std::uint32_t kBigMember = 16u << 20, kSmallMember = 4096, kSmallMembers = 256;

bool MakeArchive(const fs::path& path) {
  // The archive is built in a memory stream and then written to the file in one piece.
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  if (!arc || arc->CreateOnStream(out.Get()) != S_OK) return false;
  // static, so the corpus is built once even if this function is called again.
  static const Bytes big = MixedCorpus();
  if (arc->AddBytes("big", big.data(), kBigMember) != S_OK) return false;
  for (std::uint32_t i = 0; i < kSmallMembers; ++i) {
    const std::string name = "small/" + std::to_string(i);
    // Small member i starts at byte i·4096, so member 3 starts at 12,288. All 256 members come
    // from the first MiB of the big member's bytes.
    if (arc->AddBytes(name.c_str(), big.data() + i * kSmallMember, kSmallMember) != S_OK) return false;
  }
  if (arc->Finish() != S_OK) return false;
  Bytes bytes(out->GetSize());
  // Rewinds to the start, then copies the whole stream out.
  out->Seek(0);
  out->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  WriteAll(path, bytes.data(), bytes.size());
  return true;
}

void ArchiveBigMember(benchmark::State& state) {
  Bytes out(kBigMember);
  for (auto _ : state) {
    IKStream* raw = nullptr;
    // Opening inside the loop puts finding and opening the member into each timed read. Adopt
    // takes over the returned reference without adding one.
    const bool opened = GetStreamMng()->Open("arc/big", &raw) == S_OK;
    const ref_ptr<IKStream> s = ref_ptr<IKStream>::Adopt(raw);
    // Short-circuit evaluation keeps Read from being called after a failed open. Read must return
    // the full 16 MiB.
    if (!opened || s->Read(out.data(), kBigMember) != kBigMember) {
      state.SkipWithError("the big member does not read");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBigMember);
}

void ArchiveSmallMember(benchmark::State& state) {
  Bytes out(kSmallMember);
  std::vector<std::string> names;
  // Names are built before the loop so string formatting stays out of the timing.
  for (std::uint32_t i = 0; i < kSmallMembers; ++i) names.push_back("arc/small/" + std::to_string(i));
  std::size_t next = 0;
  for (auto _ : state) {
    IKStream* raw = nullptr;
    const bool opened = GetStreamMng()->Open(names[next].c_str(), &raw) == S_OK;
    const ref_ptr<IKStream> s = ref_ptr<IKStream>::Adopt(raw);
    if (!opened || s->Read(out.data(), kSmallMember) != kSmallMember) {
      state.SkipWithError("a small member does not read");
      return;
    }
    // Cycles through all 256 members, so each one is reopened only every 256th iteration.
    next = (next + 1) % names.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSmallMember);
}

// The least the cipher asks for the same bytes: per 128 KiB block, two XChaCha20 passes and one
// keyed BLAKE2b hash (the secure module's wide-block construction) over a copy of the block.
void CipherPasses(benchmark::State& state) {
  // 131,072 bytes, so one iteration over 16 MiB covers 128 blocks.
  constexpr std::uint32_t kBlock = 0x20000;
  Bytes data(kBigMember, 0x5A), block(kBlock);
  std::uint8_t key[crypto_stream_xchacha20_KEYBYTES] = {1}, nonce[crypto_stream_xchacha20_NONCEBYTES] = {2};
  std::uint8_t mask[32];
  for (auto _ : state) {
    for (std::uint32_t at = 0; at < kBigMember; at += kBlock) {
      // Each block is copied first, and its first 32 bytes stay out of both passes and the hash.
      // mask receives the 32-byte hash.
      std::memcpy(block.data(), data.data() + at, kBlock);
      // The key and nonce are fixed values; only the amount of work is measured.
      crypto_stream_xchacha20_xor(block.data() + 32, block.data() + 32, kBlock - 32, nonce, key);
      crypto_generichash(mask, sizeof mask, block.data() + 32, kBlock - 32, key, sizeof key);
      crypto_stream_xchacha20_xor(block.data() + 32, block.data() + 32, kBlock - 32, nonce, key);
      benchmark::DoNotOptimize(mask);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBigMember);
}

// --- Project load ---

constexpr int kProjectFiles = 20, kLabelsPerFile = 50, kPagesPerLabel = 5;

// A project of kProjectFiles files of kLabelsPerFile labels each, kPagesPerLabel pages a label,
// the sample's tables beside them. CSV in csvDir, the same tables as "BCS" in bcsDir.
bool MakeProject(const fs::path& csvDir, const fs::path& bcsDir) {
  const fs::path tables = fs::path(KIVO_SAMPLE_TREE_DIR) / "data/scenario";
  if (!fs::is_directory(tables)) return false;
  fs::create_directories(csvDir);
  fs::create_directories(bcsDir);
  // Copies the seven tables from the sample's scenario folder, replacing any earlier copies.
  for (const char* t : {"_bg", "_cg", "_stand", "_music", "_event", "_variable", "_define"})
    fs::copy_file(tables / (std::string(t) + ".csv"), csvDir / (std::string(t) + ".csv"), fs::copy_options::overwrite_existing);
  // The project table lists each scenario file with its macro flag set to false.
  std::string project = "%filename%,%macro%\r\n";
  const std::string header =
      "%line%,%seq%,%bg%,%cg%,%ov%,%st0_name%,%st0_face%,%st1_name%,%st1_face%,%st2_name%,%st2_face%,%music%,%voice%,"
      "%effect%,%pageflag%,%truename%,%name%,%text%,%comment%\r\n";
  const std::string lines[] = {
      std::string("廊下の窓から、月の光が斜めに差しこんでいる。その横顔は、いつもより少しだけ遠く見えた。"),
      std::string("新入生のジョリンね。わたしはラヴェラ、この寮の監督生よ。"),
      std::string("消灯の前に、ひとつだけ案内してあげる。どこへ行きたい？"),
  };
  for (int f = 0; f < kProjectFiles; ++f) {
    const std::string name = "file" + std::to_string(f);
    project += name + ",false\r\n";
    std::string csv = header;
    // Line numbers restart at 1 in each file. Each label takes seven rows (the label, five pages
    // and a jump), so a file has 350 rows after the header.
    int line = 1;
    for (int l = 0; l < kLabelsPerFile; ++l) {
      // The label row puts "@file3_7"-style names in the seq column and follows them with 17 empty
      // cells, giving 19 columns, as the header has.
      csv += std::to_string(line++) + ",@" + name + "_" + std::to_string(l) + ",,,,,,,,,,,,,,,,,\r\n";
      for (int p = 0; p < kPagesPerLabel; ++p) {
        // line, seq, bg, cg, ov, st0 name and face, st1, st2, music, voice, effect, page flag,
        // true name, name, text, comment
        std::string cells[19];
        cells[0] = std::to_string(line++);
        // The background is set on a label's first page and cycles 1, 2, 3 by label. The face
        // cycles by page. Voice and name appear on the second page only. The text follows (l+p) %
        // 3.
        if (p == 0) cells[2] = std::to_string(1 + l % 3);
        cells[5] = "jorin";
        cells[6] = std::to_string(1 + p % 3);
        if (p == 1) cells[12] = "01rvl002_001.wav", cells[16] = "ラヴェラ";
        cells[17] = lines[(l + p) % 3];
        // Cells are joined with commas and no quoting.
        for (int c = 0; c < 19; ++c) csv += (c ? "," : "") + cells[c];
        csv += "\r\n";
      }
      // Every label but the last jumps to the next one; file0_49, for instance, ends with $exit.
      csv += std::to_string(line++) + (l + 1 < kLabelsPerFile ? ",$go " + name + "_" + std::to_string(l + 1) : ",$exit") +
             ",,,,,,,,,,,,,,,,,\r\n";
    }
    WriteAll(csvDir / (name + ".csv"), csv.data(), csv.size());
  }
  WriteAll(csvDir / "_project.csv", project.data(), project.size());
  // Every table again in its packed form.
  for (const auto& e : fs::directory_iterator(csvDir)) {
    ref_ptr<KivoCsvRead> table(new KivoCsvRead());
    const Bytes text = ReadAll(e.path());
    ref_ptr<KivoMemStream> in(new KivoMemStream());
    in->Write(text.data(), static_cast<std::uint32_t>(text.size()));
    in->Seek(0);
    ref_ptr<KivoMemStream> out(new KivoMemStream());
    if (!table->Load(in.Get()) || !table->SaveBcs(out.Get())) return false;
    Bytes bcs(out->GetSize());
    out->Seek(0);
    out->Read(bcs.data(), static_cast<std::uint32_t>(bcs.size()));
    WriteAll(bcsDir / (e.path().stem().string() + ".bcs"), bcs.data(), bcs.size());
  }
  return true;
}

void ProjectLoad(benchmark::State& state, const char* folder) {
  ref_ptr<IKCDBNode> system = CreateCDBNode();
  system->GetOrCreateString("app/name")->Set("bench");
  // The folder is relative to the working folder, such as "csv/".
  system->GetOrCreateString("folder/scenario")->Set(folder);
  ref_ptr<KivoScenario> scenario(new KivoScenario());
  // The same scenario object is initialised again in each iteration.
  for (auto _ : state) {
    if (scenario->Initialize(system.Get(), true) != S_OK) {
      state.SkipWithError("the project does not load");
      return;
    }
  }
  // Checking file19_49 after the loop confirms that the last file was loaded to its end.
  const std::string last = "file" + std::to_string(kProjectFiles - 1) + "_" + std::to_string(kLabelsPerFile - 1);
  if (!scenario->FindLabel(last)) state.SkipWithError("the last label is missing");
  // 20 files × 50 labels = 1,000.
  state.counters["labels"] = kProjectFiles * kLabelsPerFile;
}

// --- Pictures ---

constexpr char kPicture[] = "pic/bg/bg001.lyr";

void PictureCold(benchmark::State& state) {
  IKBgMng* bgMng = GetBgMng();
  for (auto _ : state) {
    IKBg* raw = nullptr;
    // LoadUncached reads and decodes the picture from the archive on every iteration.
    const bool loaded = bgMng->LoadUncached(kPicture, &raw) == S_OK;
    const ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(raw);
    if (!loaded) {
      state.SkipWithError("the picture does not load");
      return;
    }
  }
}

void PictureCached(benchmark::State& state) {
  IKBgMng* bgMng = GetBgMng();
  // 67,108,864 bytes is enough room to keep the picture. The first timed Load fills the cache and
  // the later ones hit it.
  bgMng->SetCacheLimit(64u << 20);
  for (auto _ : state) {
    IKBg* raw = nullptr;
    const bool loaded = bgMng->Load(kPicture, &raw, 0) == S_OK;
    const ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(raw);
    if (!loaded) {
      state.SkipWithError("the picture does not load");
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  EngineScope engine(&RegisterEngineClasses);
  IKInterfaceMng* mng = GetInterfaceMng();
  // A folder per process, so runs at the same time do not share files.
  const fs::path work = fs::temp_directory_path() / ("data_bench." + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path sampleData = fs::path(KIVO_SAMPLE_TREE_DIR) / "data";
  // Engine paths are relative to the working folder.
  const std::string picArc = fs::relative(sampleData / "pic.arc", work).generic_string();
  fs::current_path(work);

  // The corpora are built and packed before registration, outside every timed loop. The mixed set
  // is one 16 MiB file.
  g_sample = new std::vector<Packed>(SampleCorpus());
  g_mixed = new std::vector<Packed>();
  g_mixed->push_back(Pack(MixedCorpus()));
  benchmark::RegisterBenchmark("lzss/sample", LzssDecode, &g_sample);
  benchmark::RegisterBenchmark("zlib6/sample", ZlibInflate, &g_sample);
  benchmark::RegisterBenchmark("lzss/mixed16M", LzssDecode, &g_mixed);
  benchmark::RegisterBenchmark("zlib6/mixed16M", ZlibInflate, &g_mixed);
  // Prints the plain, LZSS and zlib totals of each set to stderr.
  for (const auto* set : {g_sample, g_mixed}) {
    std::size_t plain = 0, lz = 0, z = 0;
    for (const Packed& p : *set) plain += p.plain.size(), lz += p.lzss.size(), z += p.zlib.size();
    std::fprintf(stderr, "data_bench: %s, %zu files: plain %zu bytes, LZSS %zu, zlib-6 %zu\n",
                 set == g_sample ? "sample" : "mixed", set->size(), plain, lz, z);
  }

  const bool secure = mng->LoadModule(KIVO_MODULE_DIR "/secure.dll") >= 0;
  if (secure && MakeArchive(work / "bench.arc")) {
    // The alias makes "arc/big" name a member inside bench.arc in the working folder.
    GetStreamMng()->SetAlias("arc", "bench.arc/");
    benchmark::RegisterBenchmark("archive/member16M", ArchiveBigMember)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("archive/member4K", ArchiveSmallMember)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sodium/cipher16M", CipherPasses)->Unit(benchmark::kMillisecond);
  } else {
    std::fprintf(stderr, "data_bench: no secure module or no archive; the archive cases are left out\n");
  }

  if (MakeProject(work / "csv", work / "bcs")) {
    benchmark::RegisterBenchmark("project/csv", ProjectLoad, "csv/")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project/bcs", ProjectLoad, "bcs/")->Unit(benchmark::kMillisecond);
  } else {
    std::fprintf(stderr, "data_bench: no sample tables; the project cases are left out\n");
  }

  ref_ptr<IKBgMng> bgMng;
  // The picture cases need the secure module, two more modules and a created manager. The && chain
  // stops at the first failure.
  if (secure && mng->LoadModule(KIVO_MODULE_DIR "/blitcore_v2.dll") >= 0 &&
      mng->LoadModule(KIVO_MODULE_DIR "/loader.dll") >= 0 &&
      (bgMng = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng))) {
    // Registered as the singleton so that GetBgMng returns this manager.
    KivoIfSingleton<IKBgMng>::Set(kivo_id::IID_BgMng, bgMng.Get());
    GetStreamMng()->SetAlias("pic", (picArc + "/").c_str());
    benchmark::RegisterBenchmark("picture/cold", PictureCold)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("picture/cached", PictureCached)->Unit(benchmark::kMicrosecond);
  } else {
    std::fprintf(stderr, "data_bench: no loader module; the picture cases are left out\n");
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The singleton is cleared before main's own reference is released.
  if (bgMng) KivoIfSingleton<IKBgMng>::Set(kivo_id::IID_BgMng, nullptr);
  bgMng.Release();
  delete g_sample;
  delete g_mixed;
  // Leaves the work folder before removing it, since the current folder lies inside it.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
