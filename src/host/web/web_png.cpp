// WritePng in the page, where there is no libpng: the browser's own PNG
// encoder writes the picture (as RGB, the same pixels), with the picture's
// resolution added as the pHYs chunk libpng would write.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/picture.h"

namespace {

EM_JS(int, BrowserWritePng, (const char* path, const std::uint8_t* rgba, int width, int height, int dpiX, int dpiY), {
  var name = UTF8ToString(path);
  var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice();
  return Asyncify.handleSleep(function(wakeUp) {
    var canvas = new OffscreenCanvas(width, height);
    canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    canvas.convertToBlob({type: "image/png"})
        .then(function(blob) { return blob.arrayBuffer(); })
        .then(function(buffer) {
          var png = new Uint8Array(buffer);
          if (dpiX > 0 && dpiY > 0) png = Module.velmor.withResolution(png, dpiX, dpiY);
          FS.writeFile(name, png);
          wakeUp(1);
        })
        .catch(function(err) {
          console.warn("velmor: " + name + ": " + err);
          wakeUp(0);
        });
  });
});

}  // namespace

bool WritePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.index.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return false;
  std::vector<std::uint8_t> rgba(picture.index.size() * 4);
  for (std::size_t i = 0; i < picture.index.size(); ++i) {
    const Rgb8& c = picture.palette[picture.index[i] & 15];
    rgba[4 * i] = c.r;
    rgba[4 * i + 1] = c.g;
    rgba[4 * i + 2] = c.b;
    rgba[4 * i + 3] = 255;
  }
  return BrowserWritePng(path.c_str(), rgba.data(), picture.width, picture.height, picture.dpiX, picture.dpiY) != 0;
}
