// The child of the slot kill test: writes a save image over a slot again and again, through the
// platform's atomic replace as the interpreter's slot saves do, until it is killed.
//   save_slot_writer IMAGE SLOT READY_FD
// IMAGE is a native path; SLOT an engine path from the working folder; one byte goes to READY_FD
// once the image is read, just before the first write.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string image;
  if (plat::ReadNativeFile(argv[1], 64u << 20, &image) != plat::ReadResult::Ok) return 3;
  const int ready = std::atoi(argv[3]);
  const char byte = 'r';
  if (write(ready, &byte, 1) != 1) return 4;
  close(ready);
  for (;;) plat::ReplaceFile(argv[2], image.data(), image.size());
}
