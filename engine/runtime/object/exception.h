#pragma once
// The engine's exceptions. Visible across modules so that a quit thrown in one binary is caught
// in another.
#include <cstdint>

#define KIVO_VISIBLE __attribute__((visibility("default")))

class KIVO_VISIBLE KivoException {
 public:
  explicit KivoException(std::int32_t code = 0) : code_(code) {}
  KivoException(const KivoException&) = default;
  KivoException& operator=(const KivoException&) = default;
  virtual ~KivoException() = default;

  virtual const char* GetText() const { return ""; }
  std::int32_t GetCode() const { return code_; }

 private:
  std::int32_t code_;
};

// The application is to end: raised by a frame step, caught by the application's Run.
class KIVO_VISIBLE KivoAppQuitException : public KivoException {
 public:
  KivoAppQuitException() : KivoException(0) {}
};
