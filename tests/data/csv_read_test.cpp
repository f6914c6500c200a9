// The table reader: the CSV rules, typed cells and their getters, loading from streams and files,
// the "BCS" round trip and malformed "BCS" images.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/data/csv_read.h"
#include "engine/data/lzss.h"
#include "engine/data/mem_stream.h"
#include "platform/byte_order.h"
#include "tests/support/engine_test.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// Every cell as "<type letter>:<GetString>", row by row.
Table Describe(const KivoCsvRead& t) {
  Table out;
  for (int r = 0; r < t.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < t.GetCellCount(r); ++c) {
      static const char kLetters[] = "eirt";
      const int type = t.GetCellType(c, r);
      // Types 0 to 3 map to the letters e, i, r and t, which the cases show as empty, integer,
      // real and text cells; any other type prints as "?".
      const std::string letter = type >= 0 && type <= 3 ? std::string(1, kLetters[type]) : "?";
      row.push_back(letter + ":" + t.GetString(c, r));
    }
    out.push_back(row);
  }
  return out;
}

KivoCsvRead Parsed(const std::string& text) {
  KivoCsvRead t;
  // Load must report success for every text given here; BrokenQuotingLeavesAnEmptyTable shows it
  // does so even when the table comes out empty.
  ref_ptr<KivoMemStream> s(new KivoMemStream(const_cast<char*>(text.data()), static_cast<std::uint32_t>(text.size())));
  EXPECT_TRUE(t.Load(s.Get()));
  return t;
}

std::string Bcs(const KivoCsvRead& t) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  // Saves the BCS image into a fresh memory stream and returns its bytes.
  EXPECT_TRUE(t.SaveBcs(out.Get()));
  std::string b(out->GetSize(), '\0');
  out->Seek(0);
  out->Read(b.data(), static_cast<std::uint32_t>(b.size()));
  return b;
}

// Little-endian words read from or written into a byte string, for BCS header and payload fields.
std::uint32_t U32(const std::string& b, std::size_t at) { return byte_order::GetU32LE(b.data(), at); }
void PutU32(std::string& b, std::size_t at, std::uint32_t v) { byte_order::PutU32LE(b.data(), at, v); }

class CsvReadTest : public EngineTest {};

TEST_F(CsvReadTest, TextRulesGiveTheseCells) {
  struct Case {
    const char* text;
    Table cells;
  };
  // Rows end at a carriage return, so text ending in one gets a last row holding a single empty
  // cell; an unquoted empty cell is e, while a quoted one is an empty text. Integers may carry a
  // sign, clamp to the 32-bit range and stay integers when quoted; reals print with six decimals;
  // other number-like cells are text. A lead byte followed by a 0x5C trail byte stays whole.
  const Case cases[] = {
      {"a,b\r\nc,d\r\n", {{"t:a", "t:b"}, {"t:c", "t:d"}, {"e:"}}},
      {"a,b\nc", {{"t:a", "t:b\nc"}}},  // rows end only at a carriage return
      {"a\rb,c\r", {{"t:a"}, {"t:b", "t:c"}, {"e:"}}},
      {"a,\nb", {{"t:a", "t:b"}}},  // one line feed after a comma is skipped
      {"1,2.5,-3,+4,1.2.3,12a,\"7\"",
       {{"i:1", "r:2.500000", "i:-3", "i:4", "t:1.2.3", "t:12a", "i:7"}}},
      {"-2.7,.5,+-1,1-,--1,99999999999,-99999999999",
       {{"r:-2.700000", "r:0.500000", "t:+-1", "t:1-", "t:--1", "i:2147483647", "i:-2147483648"}}},
      {"\"x,\"\"y\"\"\"", {{"t:x,\"y\""}}},
      {"\"\",\"\"\"\",,", {{"e:", "t:", "e:", "e:"}}},
      {"\"a\rb\",\"c\r\nd\"\r\n", {{"t:a\rb", "t:c\r\nd"}, {"e:"}}},
      {"\x95\x5c,\x83\x5c\x83\x5c\r\n\x95\x5c\x8e\xa6", {{"t:\x95\x5c", "t:\x83\x5c\x83\x5c"}, {"t:\x95\x5c\x8e\xa6"}}},
      {"", {{"e:"}}},
  };
  for (const Case& c : cases) {
    const KivoCsvRead t = Parsed(c.text);
    EXPECT_EQ(Describe(t), c.cells) << c.text;
  }

  // The counts and the text store (each text and its NUL, then max-columns zero bytes).
  const KivoCsvRead t = Parsed("a,b\r\nc,d\r\n");
  EXPECT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.MaxColumns(), 2);
  EXPECT_EQ(t.CellCount(), 5);
  // Four texts with their NULs make 8 bytes, plus 2 zero bytes for the two columns, for 10 in all.
  // The cell count of 5 includes the empty cell of the last row.
  EXPECT_EQ(std::string(t.TextStore().begin(), t.TextStore().end()), std::string("a\0b\0c\0d\0\0\0", 10));
}

TEST_F(CsvReadTest, BrokenQuotingLeavesAnEmptyTable) {
  for (const char* text : {"\"\"\"x\"\"\"", "\"abc", "a,\"abc\r\nx", "12\"", "ab\"c\"d", "\"ab\"c"}) {
    // Starts non-empty, so the checks show that the failed parse clears the old table.
    KivoCsvRead t = Parsed("x,y");  // replaced by the failed load
    ref_ptr<KivoMemStream> s(new KivoMemStream(const_cast<char*>(text), static_cast<std::uint32_t>(std::strlen(text))));
    // Broken quoting still reports success; only the table comes out empty.
    EXPECT_TRUE(t.Load(s.Get())) << text;
    EXPECT_EQ(t.RowCount(), 0) << text;
    EXPECT_EQ(t.CellCount(), 0) << text;
    EXPECT_EQ(t.MaxColumns(), 0) << text;
    EXPECT_EQ(t.GetString(0, 0), "") << text;
  }
}

TEST_F(CsvReadTest, GettersConvertAndStayInsideTheTable) {
  const KivoCsvRead t = Parsed("-2.7,12a, 42,7,,3.9\r\nx");
  EXPECT_EQ(t.GetInt(0, 0), -2);  // a real truncated toward zero
  EXPECT_EQ(t.GetInt(1, 0), 12);  // a text through atol
  // " 42" with a leading space still gives 42, and "3.9" truncates to 3.
  EXPECT_EQ(t.GetInt(2, 0), 42);
  EXPECT_EQ(t.GetInt(3, 0), 7);
  EXPECT_EQ(t.GetInt(4, 0), 0);
  EXPECT_EQ(t.GetInt(5, 0), 3);
  EXPECT_EQ(t.GetString(3, 0), "7");
  EXPECT_EQ(t.GetCellCount(0), 6);
  EXPECT_EQ(t.GetCellCount(1), 1);
  // Negative, one-past and far coordinates in both directions, plus a column that exists in row 0
  // but not in row 1.
  const std::pair<int, int> outside[] = {{-1, 0}, {6, 0}, {1, 1}, {0, 2}, {0, -1}, {0, 1 << 30}};
  for (const auto& [col, row] : outside) {
    EXPECT_EQ(t.GetCellType(col, row), 0) << col << "," << row;
    EXPECT_EQ(t.GetString(col, row), "") << col << "," << row;
    EXPECT_EQ(t.GetInt(col, row), 0) << col << "," << row;
  }
  EXPECT_EQ(t.GetCellCount(-1), 0);
  EXPECT_EQ(t.GetCellCount(2), 0);
  // Atol32 skips leading spaces, stops at the first non-digit and clamps to the 32-bit range.
  EXPECT_EQ(KivoCsvRead::Atol32("  -2147483648x"), -2147483647 - 1);
  EXPECT_EQ(KivoCsvRead::Atol32("+2147483648"), 2147483647);
  EXPECT_EQ(KivoCsvRead::Atol32("abc"), 0);
}

TEST_F(CsvReadTest, LoadsFromTheStreamPositionAndFromFiles) {
  const std::string bytes = "skip%seq%,name\r\n1,\x95\x5c\r\n";
  ref_ptr<KivoMemStream> s(new KivoMemStream(const_cast<char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())));
  // Load reads from the current position, so the four bytes of "skip" are not part of the table.
  s->Seek(4);
  KivoCsvRead t;
  EXPECT_TRUE(t.Load(s.Get()));
  EXPECT_EQ(Describe(t), (Table{{"t:%seq%", "t:name"}, {"i:1", "t:\x95\x5c"}, {"e:"}}));

  TempDir dir;
  std::ofstream(dir.path() / "t.csv", std::ios::binary) << bytes.substr(4);
  KivoCsvRead f;
  EXPECT_TRUE(f.LoadFile((dir.str() + "/t.csv").c_str()));
  EXPECT_EQ(Describe(f), Describe(t));
  EXPECT_FALSE(f.LoadFile((dir.str() + "/missing.csv").c_str()));
  // A path that names a folder fails like a missing file, and so does a null stream.
  EXPECT_FALSE(f.LoadFile(dir.str().c_str()));  // a folder
  EXPECT_FALSE(t.Load(nullptr));
}

TEST_F(CsvReadTest, BcsRoundTripKeepsTheTable) {
  std::string big = "%seq%,%text%,%n%\r\n";
  // 300 rows with doubled quotes, lead bytes with 0x5C trail bytes, and reals; two of every three
  // rows carry two extra cells, so the rows differ in length.
  for (int i = 0; i < 300; ++i)
    big += "row" + std::to_string(i) + ",\"say \"\"\x95\x5c" + std::to_string(i * 7) + "\"\"\"," + std::to_string(i) + "." +
           std::to_string(i % 10) + (i % 3 ? ",,x" : "") + "\r\n";
  for (const std::string& text : {std::string("a,b\r\nc,d\r\n"), std::string("1,2.5,-3,\"\",x"), big}) {
    const KivoCsvRead t = Parsed(text);
    const std::string image = Bcs(t);
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 4), std::string("BCS\0", 4));
    // Header words: the unpacked payload size at 4, row entries at 8 (the rows plus the end
    // entry), max columns at 12, cell count at 16 and text store bytes at 20; the packed payload
    // follows the 24 bytes.
    EXPECT_EQ(U32(image, 8), static_cast<std::uint32_t>(t.RowCount() + 1));
    EXPECT_EQ(U32(image, 12), static_cast<std::uint32_t>(t.MaxColumns()));
    EXPECT_EQ(U32(image, 16), static_cast<std::uint32_t>(t.CellCount()));
    EXPECT_EQ(U32(image, 20), t.TextStore().size());
    EXPECT_LE(image.size() - 24, U32(image, 4));  // packed no longer than the payload

    KivoCsvRead back = Parsed(image);  // Load takes either form
    EXPECT_EQ(Describe(back), Describe(t));
    EXPECT_EQ(back.RowCount(), t.RowCount());
    EXPECT_EQ(back.MaxColumns(), t.MaxColumns());
    EXPECT_EQ(back.CellCount(), t.CellCount());
    EXPECT_EQ(back.TextStore(), t.TextStore());
    EXPECT_EQ(Describe(Parsed(Bcs(back))), Describe(t));  // a loaded image saves again
  }
}

TEST_F(CsvReadTest, SaveBcsRefusesWhatItCouldNotReadBack) {
  KivoCsvRead empty;
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  // An empty table, the empty result of broken quoting and text that will not shrink are all
  // refused without writing anything, so the stream is still empty after all three.
  EXPECT_FALSE(empty.SaveBcs(out.Get()));
  EXPECT_FALSE(Parsed("\"abc").SaveBcs(out.Get()));
  // One long text of random bytes packs to more than its plain size.
  std::mt19937 gen(3);
  std::string noise;
  for (int i = 0; i < 6000; ++i) {
    char c = static_cast<char>(0x20 + gen() % 0x5F);
    noise += c == '"' || c == ',' ? 'q' : c;
  }
  EXPECT_FALSE(Parsed(noise).SaveBcs(out.Get()));
  EXPECT_EQ(out->GetSize(), 0u);
}

// A good image, and the same image with its unpacked payload changed and packed again.
class BcsImage {
 public:
  BcsImage() : image_(Bcs(Parsed("a,1,2.5\r\n\x95\x5c,\"q\"\"\"\r\n"))) {}
  explicit BcsImage(std::string image) : image_(std::move(image)) {}
  const std::string& Image() const { return image_; }
  std::string Payload() const {
    std::uint8_t* out = nullptr;
    std::uint32_t consumed = 0;
    // Unpacks the bytes after the 24-byte header to the size held in the word at 4; Decode returns
    // 0 on success, and the caller frees out with delete[].
    EXPECT_EQ(std::make_unique<KivoLZSS>()->Decode(image_.data() + 24, static_cast<std::uint32_t>(image_.size() - 24),
                                                   U32(image_, 4), &out, &consumed, true),
              0);
    std::string p(reinterpret_cast<char*>(out), U32(image_, 4));
    delete[] out;
    return p;
  }
  // Keeps the header, packs the changed payload, then rewrites the size word at 4, so only the
  // chosen field differs from a good image.
  std::string Repacked(const std::string& payload) const {
    std::uint8_t* out = nullptr;
    std::uint32_t n = 0;
    std::make_unique<KivoLZSS>()->Encode(payload.data(), static_cast<std::uint32_t>(payload.size()), &out, &n, true);
    std::string b = image_.substr(0, 24) + std::string(reinterpret_cast<char*>(out), n);
    delete[] out;
    PutU32(b, 4, static_cast<std::uint32_t>(payload.size()));
    return b;
  }

 private:
  std::string image_;
};

// The reader never looks at the row table's end entry, so only the saved bytes show it.
TEST_F(CsvReadTest, SavedRowTableHoldsEveryRowAndTheEndEntry) {
  const KivoCsvRead t = Parsed("a,1,2.5\r\n\x95\x5c\r\n,,x,y\r\n");
  const std::string bcs = Bcs(t);
  const std::string payload = BcsImage(bcs).Payload();
  const std::uint32_t entries = U32(bcs, 8);
  ASSERT_EQ(entries, static_cast<std::uint32_t>(t.RowCount() + 1));
  ASSERT_GE(payload.size(), 8u * entries);
  // Each row entry is {cell count, index of the row's first cell}, so first accumulates the counts
  // of the rows before it.
  std::uint32_t first = 0;
  for (std::int32_t row = 0; row < t.RowCount(); ++row) {
    EXPECT_EQ(U32(payload, 8 * row), static_cast<std::uint32_t>(t.GetCellCount(row))) << row;
    EXPECT_EQ(U32(payload, 8 * row + 4), first) << row;
    first += static_cast<std::uint32_t>(t.GetCellCount(row));
  }
  EXPECT_EQ(U32(payload, 8 * t.RowCount()), 0u);  // the end entry: {0, cell count}
  EXPECT_EQ(U32(payload, 8 * t.RowCount() + 4), static_cast<std::uint32_t>(t.CellCount()));
}

TEST_F(CsvReadTest, MalformedBcsImagesAreRefused) {
  const BcsImage good;
  const std::string& g = good.Image();
  const std::string payload = good.Payload();
  const std::uint32_t rows = U32(g, 8);  // 4 entries: 3 rows (3, 2 and 1 cells) and the end entry
  // Payload layout: a row table of 8-byte entries from offset 0, then 8 bytes per cell, then the
  // text; with 4 entries and 6 cells, cells starts at 32 and text at 80.
  const std::size_t cells = 8u * rows;
  const std::size_t text = cells + 8u * U32(g, 16);
  const auto header = [&](std::size_t at, std::uint32_t v) {
    std::string b = g;
    PutU32(b, at, v);
    return b;
  };
  const auto inPayload = [&](std::size_t at, std::uint32_t v) {
    std::string p = payload;
    PutU32(p, at, v);
    return good.Repacked(p);
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Header cases edit the image directly, while payload cases edit the unpacked payload and repack
  // it. "row past the cells" moves row 1's first cell to 5, so its 2 cells end at 7 of 6. "unknown
  // cell type" puts 9 in the first word of the first cell.
  const Case cases[] = {
      {"empty", ""},
      {"23 bytes", g.substr(0, 23)},
      {"header only", g.substr(0, 24)},
      {"bad magic", "BCX" + g.substr(3)},
      {"truncated packed data", g.substr(0, g.size() - 5)},
      {"payload size 0", header(4, 0)},
      {"payload size one more", header(4, U32(g, 4) + 1)},
      {"payload size huge", header(4, 0xFFFFFFF0u)},
      {"no row entries", header(8, 0)},
      {"row entries beyond the payload", header(8, 0x10000000u)},
      {"cells beyond the payload", header(16, 0x7FFFFFFFu)},
      {"text bytes 0", header(20, 0)},
      {"text bytes beyond the sealed block", header(20, 1000)},
      {"max columns wrong", header(12, 7)},
      {"max columns negative", header(12, 0xFFFFFFFFu)},
      {"row count negative", inPayload(0, 0xFFFFFFFFu)},
      {"row first negative", inPayload(4, 0x80000000u)},
      {"row past the cells", inPayload(8 + 4, 5)},
      {"unknown cell type", inPayload(cells, 9)},
      {"sealed text damaged", inPayload(text + 20, U32(payload, text + 20) ^ 0x01010101u)},
      {"sealed text cut", good.Repacked(payload.substr(0, payload.size() - 3))},
  };
  for (const Case& c : cases) {
    KivoCsvRead t = Parsed("keep");
    EXPECT_FALSE(t.LoadBcs(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()))) << c.what;
    EXPECT_EQ(Describe(t), (Table{{"t:keep"}})) << c.what;  // untouched
    KivoCsvRead any = Parsed(c.bytes);                      // falls back to text, whatever it makes of it
    Describe(any);
  }
  // Both the original image and a repack of the unchanged payload load, so the cases above fail
  // only because of the edited field.
  KivoCsvRead ok;
  EXPECT_TRUE(ok.LoadBcs(g.data(), static_cast<std::uint32_t>(g.size())));
  EXPECT_TRUE(ok.LoadBcs(good.Repacked(payload).data(), static_cast<std::uint32_t>(good.Repacked(payload).size())));
}

TEST_F(CsvReadTest, EveryBitFlipOfAnImageLoadsSafely) {
  const std::string g = BcsImage().Image();
  for (std::size_t i = 0; i < g.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string b = g;
      b[i] = static_cast<char>(b[i] ^ (1 << bit));
      KivoCsvRead t;
      // Refused images need no further checks; the others must keep every cell count within
      // MaxColumns.
      if (!t.LoadBcs(b.data(), static_cast<std::uint32_t>(b.size()))) continue;
      // Accepted damage (a changed cell value, say) still reads inside the table.
      for (int r = -1; r <= t.RowCount(); ++r) {
        EXPECT_LE(t.GetCellCount(r), t.MaxColumns()) << i << ":" << bit;
        // The loops run one past each edge, starting from -1, so reads outside the table are
        // exercised too.
        for (int c = -1; c <= t.MaxColumns(); ++c) {
          t.GetString(c, r);
          t.GetInt(c, r);
        }
      }
    }
  }
}

}  // namespace
