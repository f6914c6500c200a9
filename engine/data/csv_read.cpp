/*
 * Reads comma-separated text, or a packed binary form of the same tables, into three arrays: a
 * store of NUL-ended strings, a row table and a cell table. ParseText runs twice over the same
 * text: first it only counts to size the arrays, then it fills them, and it fails, clearing
 * everything, if the second pass does not land on the first pass's sizes. Each cell holds a type
 * and a 32-bit value: an integer, a float's bit pattern, or an offset into the store. Each row
 * entry holds a cell count and a first-cell index, with one extra entry after the last row.
 * LoadBcs and SaveBcs move these arrays through a header, LZSS packing and a sealed text block,
 * and the getters reach cells through CellAt.
 */
#include "engine/data/csv_read.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/data/lzss.h"
#include "engine/data/mem_stream.h"
#include "engine/data/open_file_stream.h"
#include "engine/data/seal_stream.h"
#include "platform/byte_order.h"
#include "platform/number_text.h"
#include "platform/sjis.h"
#include "engine/runtime/services/strings.h"

namespace {

constexpr char kQuote = '"';
// Counts are kept in int32 members, so cells, rows and store size are capped at the int32 maximum.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

std::uint32_t FloatBits(double d) {
  float f;
  // Converting a double outside float's range to float is undefined in C++, so such values are
  // clamped to infinity of the same sign first.
  if (d > std::numeric_limits<float>::max())
    f = std::numeric_limits<float>::infinity();
  else if (d < -std::numeric_limits<float>::max())
    f = -std::numeric_limits<float>::infinity();
  else
    f = static_cast<float>(d);
  return std::bit_cast<std::uint32_t>(f);
}

// Unpacked "BCS" payloads beyond this are refused before anything is allocated.
constexpr std::uint32_t kMaxPayload = 256u << 20;
// The four header bytes that LoadBcs compares and SaveBcs writes.
constexpr char kBcsMagic[4] = {'B', 'C', 'S', '\0'};

float BitsFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The text store while parsing: counted only (sizing) or written (filling).
struct TextSink {
  std::vector<char>* store = nullptr;
  std::uint64_t used = 0;
  // With no store it only counts. When filling, a write past the store sized by the counting pass
  // returns false.
  bool Put(char c) {
    if (store) {
      if (used >= store->size()) return false;
      (*store)[used] = c;
    }
    ++used;
    return true;
  }
};

// Turns the field [b, e) into a cell; false when the field breaks the quoting rules.
bool FieldToCell(const char* b, const char* e, TextSink* text, CsvCell* cell) {
  *cell = CsvCell{};
  // A quoted field must end with a quote and be at least two bytes long; a lone '"' is refused.
  if (b < e && *b == kQuote) {
    if (e - b < 2 || e[-1] != kQuote) return false;
    ++b;
    --e;
  }
  if (b == e) return true;

  // Quotes at the ends are passed over; one inside is passed over with the byte after it tested.
  const std::size_t n = static_cast<std::size_t>(e - b);
  int digits = 0, dots = 0, signs = 0;
  bool numeric = true;
  for (std::size_t i = 0; i < n && numeric; ++i) {
    char c = b[i];
    if (c == kQuote) {
      // Example: in content x"5 the quote at i=1 is passed over and '5' is tested in its place.
      if (i == 0 || i == n - 1) continue;
      c = b[++i];
    }
    if (c >= '0' && c <= '9')
      ++digits;
    else if ((c == '+' || c == '-') && i == 0)
      ++signs;
    else if (c == '.')
      ++dots;
    else
      numeric = false;
  }
  // Example: "-12.5" has 3 digits, 1 dot and 1 sign, so it is a real. "1-2" has a sign not at i=0,
  // so it is text. "." has no digit, so it is text.
  numeric = numeric && dots <= 1 && signs <= 1 && digits >= 1;

  // An enclosing quote pair left in the content is dropped (a lone quote cannot be).
  if (*b == kQuote) {
    if (n < 2 || e[-1] != kQuote) return false;
    ++b;
    --e;
  }
  if (numeric) {
    const std::string s(b, e);
    if (dots == 1) {
      cell->type = KivoCsvRead::kReal;
      cell->value = FloatBits(plat::ParseDoubleC(s.c_str()));
    } else {
      cell->type = KivoCsvRead::kInt;
      // Example: "-7" becomes kInt with the bit pattern of -7. A digit string too long for int32
      // saturates in Atol32.
      cell->value = static_cast<std::uint32_t>(KivoCsvRead::Atol32(s.c_str()));
    }
    return true;
  }

  cell->type = KivoCsvRead::kText;
  // The cell's value is the store offset where its NUL-ended text begins.
  cell->value = static_cast<std::uint32_t>(text->used);
  for (const char* q = b; q < e;) {
    if (sjis::IsLead(static_cast<unsigned char>(*q)) && q + 1 < e) {
      if (!text->Put(q[0]) || !text->Put(q[1])) return false;
      q += 2;
    } else if (*q == kQuote) {
      // Inside content a quote must be doubled; the pair is stored as one quote, and a lone quote
      // fails the field.
      if (q + 1 >= e || q[1] != kQuote || !text->Put(kQuote)) return false;
      q += 2;
    } else {
      if (!text->Put(*q)) return false;
      ++q;
    }
  }
  return text->Put('\0');
}

}  // namespace

void KivoCsvRead::Clear() {
  maxColumns_ = rowCount_ = cellCount_ = 0;
  text_.clear();
  rows_.clear();
  cells_.clear();
}

// Skips leading whitespace and takes one optional sign. The magnitude is capped at 2^32 as digits
// arrive, so long inputs cannot overflow int64, then it is clamped to int32. Example:
// "-3000000000" gives INT32_MIN.
std::int32_t KivoCsvRead::Atol32(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = std::min<std::int64_t>(v * 10 + (*p - '0'), std::int64_t{1} << 32);
  if (negative) return v >= (std::int64_t{1} << 31) ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(-v);
  return v > kMaxCount ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(v);
}

// Example: "a,1\r\nb" gives cells a, 1 and b. The store is 4 bytes ("a\0b\0") plus the widest row
// of 2, so 6. There are 2 rows, and the row entries are {2,0}, {1,2} and the extra {0,3}.
bool KivoCsvRead::ParseText(const char* text, bool fill) {
  if (!text) {
    Clear();
    return false;
  }
  TextSink sink;
  if (fill) sink.store = &text_;
  std::int64_t rows = 0, next = 0, rowCells = 0, maxColumns = 0;
  const auto fail = [this] {
    Clear();
    return false;
  };

  for (const char* p = text;;) {
    // The field runs to a comma, carriage return or NUL outside quotes; a lead byte and its trail
    // are one character, never a quote or separator.
    const char* start = p;
    bool quoted = false;
    for (;;) {
      const char c = *p;
      if (c == '\0') {
        if (quoted) return fail();
        break;
      }
      if (c == kQuote) {
        // Inside quotes a doubled quote stays part of the field rather than closing it.
        if (quoted && p[1] == kQuote) {
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
        continue;
      }
      // Rows end only at CR or NUL. A bare LF stays in the field, except that an LF right after a
      // comma or CR is skipped.
      if (!quoted && (c == ',' || c == '\r')) break;
      // Steps over a whole Shift-JIS character, so a trail byte is never taken for a quote, comma
      // or CR.
      p = sjis::Next(p);
    }

    CsvCell cell;
    if (!FieldToCell(start, p, &sink, &cell)) return fail();
    if (fill) {
      // In the fill pass the tables already have their counted sizes, so running past them means
      // the text differs from the counted text.
      if (next >= static_cast<std::int64_t>(cells_.size()) || rows >= static_cast<std::int64_t>(rows_.size()))
        return fail();
      cells_[next] = cell;
      // Each row entry starts as {0, first cell} and counts its cells up as they are filled.
      ++rows_[rows].count;
    }
    ++next;
    ++rowCells;
    if (next > kMaxCount || sink.used > kMaxCount) return fail();

    const char end = *p;
    if (end == ',') {
      // An LF after a comma is skipped and the same row goes on.
      if (*++p == '\n') ++p;
      continue;
    }
    maxColumns = std::max(maxColumns, rowCells);
    rowCells = 0;
    ++rows;
    if (rows >= kMaxCount) return fail();
    if (fill) {
      if (rows >= static_cast<std::int64_t>(rows_.size())) return fail();
      // Sets up the next row's entry. After the last row this is the extra entry that records the
      // total cell count.
      rows_[rows] = CsvRow{0, static_cast<std::int32_t>(next)};
    }
    if (end == '\0') break;
    if (*++p == '\n') ++p;
  }

  // The fill pass must produce exactly this sum again, or the check below fails.
  const std::uint64_t storeSize = sink.used + static_cast<std::uint64_t>(maxColumns);
  if (!fill) {
    text_.assign(storeSize, '\0');
    // One row entry more than there are rows, for the extra entry set after the last row.
    rows_.assign(static_cast<std::size_t>(rows + 1), CsvRow{0, 0});
    cells_.assign(static_cast<std::size_t>(next), CsvCell{});
  } else if (storeSize != text_.size() || static_cast<std::size_t>(rows + 1) != rows_.size() ||
             static_cast<std::size_t>(next) != cells_.size()) {
    return fail();  // not the text the tables were sized for
  }
  maxColumns_ = static_cast<std::int32_t>(maxColumns);
  rowCount_ = static_cast<std::int32_t>(rows);
  cellCount_ = static_cast<std::int32_t>(next);
  return true;
}

bool KivoCsvRead::Load(IKStream* stream) {
  Clear();
  if (!stream) return false;
  const std::uint32_t size = stream->GetSize();
  const std::uint32_t at = stream->Tell();
  const std::uint32_t want = size > at ? size - at : 0;
  // Load returns true once a stream is given. An input over kMaxInput, or text that fails to
  // parse, leaves the tables empty.
  if (want > kMaxInput) return true;
  std::vector<char> bytes(static_cast<std::size_t>(want) + 1);
  const std::uint32_t got = stream->Read(bytes.data(), want);
  // Ends the buffer for the text parser, which stops at a NUL.
  bytes[got] = '\0';  // after what was read, not after what was asked for
  // The binary form is tried first; any input it refuses is parsed as text.
  if (LoadBcs(bytes.data(), got)) return true;
  if (ParseText(bytes.data(), false)) ParseText(bytes.data(), true);
  return true;
}

bool KivoCsvRead::LoadFile(const char* path) {
  ref_ptr<IKStream> stream = OpenFileStream(path);
  return stream && Load(stream.Get());
}

const CsvCell* KivoCsvRead::CellAt(std::int32_t column, std::int32_t row) const {
  // The row index is checked against both rowCount_ and the table size, so tables loaded from
  // binary cannot be indexed out of range.
  if (row < 0 || row >= rowCount_ || column < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  const CsvRow& r = rows_[row];
  if (column >= r.count) return nullptr;
  // Cells of a row lie next to each other in the cell table, starting at first.
  const std::int64_t index = static_cast<std::int64_t>(r.first) + column;
  if (index < 0 || index >= static_cast<std::int64_t>(cells_.size())) return nullptr;
  return &cells_[index];
}

std::int32_t KivoCsvRead::GetCellCount(std::int32_t row) const {
  if (row < 0 || row >= rowCount_ || static_cast<std::size_t>(row) >= rows_.size()) return 0;
  return rows_[row].count;
}

std::int32_t KivoCsvRead::GetCellType(std::int32_t column, std::int32_t row) const {
  const CsvCell* c = CellAt(column, row);
  return c ? static_cast<std::int32_t>(c->type) : static_cast<std::int32_t>(kEmpty);
}

std::string KivoCsvRead::GetString(std::int32_t column, std::int32_t row) const {
  const CsvCell* c = CellAt(column, row);
  if (!c) return std::string();
  switch (c->type) {
    case kInt:
      return FormatString("%d", static_cast<std::int32_t>(c->value));
    case kReal:
      // Example: a real 12.5 is returned as "12.500000".
      return FormatString("%f", static_cast<double>(BitsFloat(c->value)));
    case kText:
      if (c->value >= text_.size()) return std::string();
      // strnlen is bounded by the store's end, so an offset whose text lacks a NUL cannot read
      // past it.
      return std::string(&text_[c->value], strnlen(&text_[c->value], text_.size() - c->value));
    default:
      return std::string();
  }
}

std::int32_t KivoCsvRead::GetInt(std::int32_t column, std::int32_t row) const {
  const CsvCell* c = CellAt(column, row);
  if (!c) return 0;
  switch (c->type) {
    case kInt:
      return static_cast<std::int32_t>(c->value);
    case kReal: {
      const float f = BitsFloat(c->value);
      if (std::isnan(f)) return 0;
      // Reals outside int32 are clamped; others truncate toward zero, so 3.7 gives 3 and -3.7
      // gives -3.
      if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
      if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
      return static_cast<std::int32_t>(f);
    }
    case kText:
      return Atol32(GetString(column, row).c_str());
    default:
      return 0;
  }
}

// The header holds, as little-endian words from offset 4: plain payload size, row entries (rows
// plus one), max columns, cell count and text store size. Members change only after every check
// passes.
bool KivoCsvRead::LoadBcs(const void* bytes, std::uint32_t length) {
  if (!bytes || length < kBcsHeaderSize) return false;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  if (std::memcmp(b, kBcsMagic, 4) != 0) return false;
  const std::uint32_t payloadSize = byte_order::GetU32LE(b, 4);
  const std::uint32_t entries = byte_order::GetU32LE(b, 8);
  const std::int32_t maxColumns = static_cast<std::int32_t>(byte_order::GetU32LE(b, 12));
  const std::uint32_t cellCount = byte_order::GetU32LE(b, 16);
  const std::uint32_t textBytes = byte_order::GetU32LE(b, 20);
  // Each row entry and each cell takes 8 bytes, and these tables lead the plain payload; the
  // sealed text block follows them.
  const std::uint64_t tables = 8ull * entries + 8ull * cellCount;
  if (payloadSize == 0 || payloadSize > kMaxPayload || entries < 1 || entries > kMaxCount || cellCount > kMaxCount ||
      tables > payloadSize || textBytes == 0)
    return false;

  // The packed payload may not be longer than the plain one: at most payload-size bytes are read.
  const std::uint32_t packed = std::min(length - kBcsHeaderSize, payloadSize);
  std::uint8_t* raw = nullptr;
  std::uint32_t consumed = 0;
  // Decoding is limited to payloadSize bytes of output, and the result is owned by plain.
  const int decoded = std::make_unique<KivoLZSS>()->Decode(b + kBcsHeaderSize, packed, payloadSize, &raw, &consumed, true);
  std::unique_ptr<std::uint8_t[]> plain(raw);
  if (decoded != 0 || !plain) return false;

  std::vector<CsvRow> rows(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Two words per row entry, in the order SaveBcs writes them: count, then first.
    const std::uint8_t* p = plain.get() + 8ull * i;
    rows[i] = CsvRow{static_cast<std::int32_t>(byte_order::GetU32LE(p)),
                     static_cast<std::int32_t>(byte_order::GetU32LE(p, 4))};
  }
  std::vector<CsvCell> cells(cellCount);
  for (std::uint32_t i = 0; i < cellCount; ++i) {
    const std::uint8_t* p = plain.get() + 8ull * entries + 8ull * i;
    if (p[0] > kText) return false;
    // Cell layout: type at byte 0, bytes 1 to 3 unused, value as a little-endian word at byte 4.
    cells[i] = CsvCell{p[0], {0, 0, 0}, byte_order::GetU32LE(p, 4)};
  }
  // Every row must lie inside the cell table, and max columns must be the widest row, as the
  // text parser makes it.
  std::int32_t widest = 0;
  // The last entry is the extra entry after the final row, so it is skipped here.
  for (std::uint32_t i = 0; i + 1 < entries; ++i) {
    const CsvRow& r = rows[i];
    if (r.count < 0 || r.first < 0 || static_cast<std::int64_t>(r.first) + r.count > cellCount) return false;
    widest = std::max(widest, r.count);
  }
  if (maxColumns != widest) return false;

  ref_ptr<KivoMemStream> rest(new KivoMemStream(plain.get() + tables, static_cast<std::uint32_t>(payloadSize - tables)));
  ref_ptr<KivoSealStream> sealed(new KivoSealStream());
  // The sealed block must hold at least as many bytes as the header's store size.
  if (!sealed->ReadFrom(rest.Get()) || sealed->GetSize() < textBytes) return false;
  std::vector<char> text(textBytes);
  sealed->Seek(0);
  // Text cells are read up to a NUL: the store must end with one.
  if (sealed->Read(text.data(), textBytes) != textBytes || text.back() != '\0') return false;

  maxColumns_ = maxColumns;
  rowCount_ = static_cast<std::int32_t>(entries - 1);
  cellCount_ = static_cast<std::int32_t>(cellCount);
  text_ = std::move(text);
  rows_ = std::move(rows);
  cells_ = std::move(cells);
  return true;
}

bool KivoCsvRead::SaveBcs(IKStream* stream) const {
  // Empty tables are refused: LoadBcs needs at least one row entry and a nonzero store size.
  if (!stream || rows_.empty() || cells_.empty() || text_.empty()) return false;
  std::vector<std::uint8_t> payload(8 * (rows_.size() + cells_.size()));
  std::uint8_t* p = payload.data();
  for (const CsvRow& r : rows_) {
    byte_order::PutU32LE(p, 0, static_cast<std::uint32_t>(r.count));
    byte_order::PutU32LE(p, 4, static_cast<std::uint32_t>(r.first));
    p += 8;
  }
  for (const CsvCell& c : cells_) {
    p[0] = c.type;
    byte_order::PutU32LE(p, 4, c.value);
    p += 8;
  }
  // The store is sealed at its own length (not padded to the sealed stream's first 100 bytes).
  ref_ptr<KivoSealStream> sealed(new KivoSealStream());
  sealed->Reset();
  const auto storeSize = static_cast<std::uint32_t>(text_.size());
  if (sealed->Write(text_.data(), storeSize) != storeSize) return false;
  ref_ptr<KivoMemStream> block(new KivoMemStream());
  // WriteTo returns the block's size; zero is taken as failure.
  const std::uint32_t blockSize = sealed->WriteTo(block.Get());
  if (blockSize == 0) return false;
  const std::size_t tables = payload.size();
  payload.resize(tables + blockSize);
  block->Seek(0);
  if (block->Read(payload.data() + tables, blockSize) != blockSize) return false;
  // Matches the reader's payload limit, so nothing is written that LoadBcs would refuse.
  if (payload.size() > kMaxPayload) return false;

  // A packed payload longer than the plain one would be refused by the reader: not written.
  const auto payloadSize = static_cast<std::uint32_t>(payload.size());
  std::uint8_t* raw = nullptr;
  std::uint32_t packedSize = 0;
  const int encoded = std::make_unique<KivoLZSS>()->Encode(payload.data(), payloadSize, &raw, &packedSize, true);
  std::unique_ptr<std::uint8_t[]> packed(raw);
  if (encoded != 0 || !packed || packedSize > payloadSize) return false;

  std::uint8_t header[kBcsHeaderSize];
  std::memcpy(header, kBcsMagic, 4);
  byte_order::PutU32LE(header, 4, payloadSize);
  // The row count written is the full table size, including the extra entry, as LoadBcs expects.
  byte_order::PutU32LE(header, 8, static_cast<std::uint32_t>(rows_.size()));
  byte_order::PutU32LE(header, 12, static_cast<std::uint32_t>(maxColumns_));
  byte_order::PutU32LE(header, 16, static_cast<std::uint32_t>(cells_.size()));
  byte_order::PutU32LE(header, 20, storeSize);
  return stream->Write(header, kBcsHeaderSize) == kBcsHeaderSize && stream->Write(packed.get(), packedSize) == packedSize;
}
