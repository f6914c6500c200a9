// Picture descriptions and sound recipes are read by kivo-sample from the sample folder: any bytes
// must give a picture or a "file:line: reason", never a crash, a hang or a runaway allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kivo-sample/picture_description.h"
#include "tools/kivo-sample/sound_recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sample_gen::PictureServices services;
  services.templates = "/nonexistent-kivo-templates";
  services.drawText = [](const sample_gen::TextRequest&, const sample_gen::Clip&, sample_gen::Canvas*, std::string* why) {
    *why = "no text here";
    return false;
  };
  services.loadImage = [](const std::string& path, int* w, int* h, std::vector<std::uint32_t>* px) {
    if (path != "pic/x.lyr") return false;
    *w = 3, *h = 2;
    px->assign(6, 0x80FF8040u);
    return true;
  };
  sample_gen::Picture picture;
  std::string error;
  if (sample_gen::DrawPicture(text, "a.pic", services, &picture, &error)) {
    if (!picture.canvas || picture.canvas->Width() < 1 || picture.canvas->Height() < 1) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  std::vector<std::uint8_t> wav;
  if (sample_gen::MakeSound(text, "a.snd", {22050, 1}, &wav, &error) && wav.size() < 44) __builtin_trap();
  return 0;
}
