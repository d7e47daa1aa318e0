// A scene file from bytes, loaded with every shipped class and its prefabs, then a few frames
// played with a finger down, dragged and lifted, and Back pressed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine.hpp"
#include "platform/services/services.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sk::Engine e(SK_DATA_DIR);
    e.log.quiet = true;
    e.make_current();
    e.load_build_order();
    sk::Services services(e, sk::Settings{});
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!e.load_scene_text(text, "fuzz")) return 0;
    const float w = static_cast<float>(e.camera.screen_w),
                h = static_cast<float>(e.camera.screen_h);
    // The finger's path: from a point the input picks, across the screen, then Back.
    float x = size ? w * float(data[0]) / 255.0f : w / 2,
          y = size > 1 ? h * float(data[1]) / 255.0f : h / 2;
    for (int i = 0; i < 12; ++i) {
        bool down = i >= 1 && i <= 6;
        e.input.set_raw({x + float(i) * 20.0f, y - float(i) * 15.0f}, down, i == 9);
        e.frame(1.0 / 60);
    }
    return 0;
}
