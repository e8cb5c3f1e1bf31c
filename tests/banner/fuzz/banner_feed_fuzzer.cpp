// libFuzzer target: the banner feed's parser on arbitrary answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "banner/BannerFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int code = 0;
  std::string message;
  std::vector<ImageInfo> images;
  const bool parsed =
      ParseBannerFeed(std::string_view(reinterpret_cast<const char*>(data), size), code, message, images);
  // Traps when a failed parse leaves a code other than -1 or any image, so the fuzzer reports such
  // inputs as crashes.
  if (!parsed && (code != -1 || !images.empty())) __builtin_trap();
  return 0;
}
