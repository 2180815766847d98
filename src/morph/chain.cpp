// The picture chains the parts morph through.
#include <string>

#include "morph/morph.h"

void CutMorphChain(const Bitmap& strip, int w, int h, bool across, std::string_view stem,
                   std::span<std::unique_ptr<Bitmap>> pictures, std::span<std::unique_ptr<Morph>> meshes,
                   const MorphNotice& notice) {
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int x = across ? w * static_cast<int>(i) : 0;
    const int y = across ? 0 : h * static_cast<int>(i);
    pictures[i] = std::make_unique<Bitmap>(x, y, x + w - 1, y + h - 1, &strip);
    if (i < meshes.size()) {
      const std::string name = std::string(stem) + std::to_string(i + 1) + ".DAT";
      meshes[i] = std::make_unique<Morph>(name.c_str(), w, h, notice);
    }
  }
}
