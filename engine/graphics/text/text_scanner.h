#pragma once
// KivoTextScanner: a cursor over NUL-terminated Shift-JIS text, the one every markup, tag and
// key-word parser walks with. Every position moves by whole characters: a lead byte and the byte
// after it are one character whatever that byte is (0x5C "\" and 0x3E ">" included), so a
// double-byte character never ends a name, a value or a delimiter search. Only lead bytes are
// tested, never trail bytes, and never the process locale. A lead byte right before the NUL is a
// one-byte character; no operation reads past the NUL.
//
// Ownership: over the caller's text (copy false) the caller keeps the text alive and unchanged
// while the scanner or any copy of it is used. With copy true the scanner works on a private copy
// that it shares with its copies and clones; the last of them to go frees it.
//
// Failure answers: the E_FAIL operations leave the cursor where they say; a null argument is a
// caller's fault, reported once per call through SystemError and answered like a mismatch.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/interfaces/unknown.h"

class KivoTextScanner {
 public:
  KivoTextScanner() = default;
  // Assign(text, copy); a null text is the empty text.
  explicit KivoTextScanner(const char* text, bool copy = false);
  // Copies share the text and the cursor's position at the time of the copy.
  KivoTextScanner(const KivoTextScanner&) = default;
  KivoTextScanner& operator=(const KivoTextScanner&) = default;
  virtual ~KivoTextScanner() = default;

  // Starts over on a text (null: the empty text); with copy true on a private copy of it. This
  // scanner's hold on an earlier private copy is dropped. Returns 0.
  HRESULT Assign(const char* text, bool copy);

  // One character on; nothing at the end.
  KivoTextScanner& operator++();
  // A copy in the present state; then this scanner moves one character on.
  KivoTextScanner Clone();

  bool AtEnd() const { return cursor_ == end_; }
  // The character at the cursor: (lead << 8) | trail for a double-byte character, else the byte;
  // 0 at the end. The cursor stays.
  std::uint16_t PeekChar() const;
  // The character at the cursor as one or two bytes; "" at the end. The cursor stays.
  std::string ReadToken() const;
  // Skips carriage returns and line feeds; true when at least one was skipped.
  bool SkipLineEnds();
  // When the text at the cursor begins with the literal, moves past it and answers true; else
  // the cursor stays. exact false compares single-byte characters with ASCII letters folded;
  // double-byte characters always compare exactly. An empty literal matches.
  bool Match(const char* literal, bool exact);
  // Skips spaces, tabs, carriage returns and line feeds (only spaces and tabs in blank mode).
  // 0 when a character remains, E_FAIL at the end.
  HRESULT SkipBlanks();
  // SkipBlanks (E_FAIL at the end, *out untouched), then an optional sign and decimal digits.
  // 0 when a digit was read; else E_FAIL with *out 0 and the cursor after the sign. The value
  // wraps modulo 2^32 on long digit runs.
  HRESULT ReadInt(std::int32_t* out);
  // Scans forward for the delimiter (compared as Match does). Found: *out holds the bytes from
  // the cursor up to the delimiter, the cursor stands on the delimiter, 0. Not found: *out is
  // empty, the cursor stays, E_FAIL.
  HRESULT ReadUntil(const char* delimiter, std::string* out, bool exact);

  // While set, SkipBlanks leaves line ends alone. Off after construction.
  void SetBlankMode(bool on) { blankMode_ = on; }
  bool BlankMode() const { return blankMode_; }

  // The cursor, the start of the text and its terminating NUL.
  const char* Cursor() const { return cursor_; }
  const char* Begin() const { return begin_; }
  const char* End() const { return end_; }
  bool OwnsBuffer() const { return owned_ != nullptr; }

 private:
  const char* cursor_ = "";
  const char* begin_ = cursor_;
  const char* end_ = cursor_;
  bool blankMode_ = false;
  std::shared_ptr<const char[]> owned_;
};
