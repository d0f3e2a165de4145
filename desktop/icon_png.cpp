// icon_png.cpp: the build's tool that draws the program's icon resource
// into the PNG files of the desktop's icon theme.
//
//   vururedu_icon_png ICON SIZE OUT.png
//
// ICON names a resource of the program ("ICON2"), SIZE the picture's width
// and height in pixels. The file is written beside OUT.png and renamed over
// it, so a failed build leaves no half picture. Exit status 0, or 1 with a
// line on stderr.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "desktop/icon_image.h"
#include "platform/resource.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vururedu_icon_png ICON SIZE OUT.png\n");
    return 1;
  }
  const w16::IconResource* icon = nullptr;
  for (int i = 0; i < module_resources.icon_count; ++i) {
    if (std::strcmp(module_resources.icons[i]->name, argv[1]) == 0) {
      icon = module_resources.icons[i];
    }
  }
  if (!icon) {
    std::fprintf(stderr, "vururedu_icon_png: no icon %s\n", argv[1]);
    return 1;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (*argv[2] == '\0' || *end != '\0' || size < 1 || size > 1024) {
    std::fprintf(stderr, "vururedu_icon_png: bad size %s (1 to 1024)\n",
                 argv[2]);
    return 1;
  }
  const int n = static_cast<int>(size);
  const std::string png =
      desktop::encode_png(desktop::draw_icon(*icon, n), n, n);
  const std::string out = argv[3], part = out + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!file.flush()) {
      std::fprintf(stderr, "vururedu_icon_png: cannot write %s\n",
                   part.c_str());
      std::remove(part.c_str());
      return 1;
    }
  }
  if (std::rename(part.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "vururedu_icon_png: cannot rename %s to %s\n",
                 part.c_str(), out.c_str());
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
