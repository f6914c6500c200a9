#pragma once
// Root of the engine's plain classes: always destroyed through its virtual destructor.
class KivoObject {
 public:
  virtual ~KivoObject() = default;
};
