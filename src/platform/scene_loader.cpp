// Reading scene files: objects, components, behaviours with their fields, button bindings and
// authored tweens. A file is built completely before the scene on screen is replaced, so a
// damaged file leaves the current scene as it was.

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/data_files.hpp"
#include "platform/engine.hpp"

namespace sk {

using nlohmann::json;

/// A scene with all its includes holds at most this many objects.
constexpr size_t kSceneMaxObjects = 20000;
/// The largest scene or prefab file read.
constexpr size_t kSceneMaxBytes = 16u << 20;

// One SceneLoader serves one load. build() creates the objects in the engine straight away and
// queues whatever depends on names, resolve_and_wake_later() settles that queue, and install_scene
// then reads the public vectors to wake what was made. If either step throws, abandon() has to
// follow, because the new objects already sit in the engine beside those of the current scene.
class SceneLoader {
public:
    SceneLoader(Engine& e) : e_(e) {}

    /// Builds every object of the file; throws SceneError naming the file and the path.
    void build(const json& root, const std::string& label) {
        if (!root.is_object()) fail(label, "", "a scene file is a JSON object");
        for (auto& [k, v] : root.items())
            if (k != "name" && k != "objects" && k != "tweens" && k != "camera" && !ignorable(k))
                fail(label, "/" + text_excerpt(k), "unknown key");
        // The result is dropped: the call is here for its type check. The scene's name is picked
        // by do_load and load_scene_text.
        if (root.contains("name")) str(root["name"], label, "/name");
        if (root.contains("camera")) {
            const json& c = root["camera"];
            check_keys(c, {"background"}, label, "/camera");
            if (c.contains("background"))
                background_ = vec4(c["background"], label, "/camera/background", {1, 1, 1, 1});
        }
        build_list(root, label, Obj(), "");
    }

    // Runs after build() because a field or a binding may name an object that stands later in the
    // file or in an include, and by_name_ is complete only now. It wakes nothing itself;
    // install_scene calls awake() and start() once the old scene is gone. A field with an unknown
    // object name fails the load, while a binding whose object is not found is left unresolved
    // without an error.
    void resolve_and_wake_later() {
        for (auto& pf : pending_fields_) {
            const FieldDesc* fd = pf.desc;
            // An unknown name gives an empty Obj, which the object setter turns into a SceneError.
            ObjectResolver r = [this](const std::string& n) -> Obj {
                auto it = by_name_.find(n);
                return it == by_name_.end() ? Obj() : Obj(&e_, it->second);
            };
            try {
                fd->set(*pf.b, pf.value, r);
            } catch (const SceneError& ex) {
                // The setter knows neither file nor path, so its message is wrapped here:
                // "scenes/a.json: /objects/0/behaviours/0/fields/bowls: expected a list of object
                // names, got ...".
                fail(pf.label, pf.path, ex.what());
            }
        }
        for (auto& pb : pending_bindings_) {
            auto it = by_name_.find(pb->object);
            // The Binding is shared with the button or tween that holds it, so what is written
            // here is what they see.
            if (it != by_name_.end()) pb->resolved = it->second;
            // For an object argument, bindings() stored the name in arg.s; the handle is filled in
            // beside it.
            if (pb->arg.kind == ArgKind::Object) {
                auto a = by_name_.find(pb->arg.s);
                if (a != by_name_.end()) pb->arg.o = Obj(&e_, a->second);
            }
        }
    }

    // Undoes a failed load. The behaviours are marked removed before their objects are destroyed,
    // since the pointers in behaviours_ may not be followed afterwards. Only roots are handed to
    // destroy_now; the objects below them are expected to go with them.
    void abandon() {
        for (auto* b : behaviours_) b->removed_ = true;
        for (auto id : roots_) e_.destroy_now(id);
    }

    // Filled as soon as a parentless object is created, before the rest of its keys are read, so
    // abandon() also reaches an object whose own description turned out to be wrong.
    std::vector<ObjectId> roots_;
    std::vector<ObjectId> all_;
    // Not owning: each behaviour belongs to the list in its object. The order is build order,
    // parents before their children, and awake() and start() are called in that order.
    std::vector<Behaviour*> behaviours_;
    Color background_{1, 1, 1, 1};

private:
    // A field value waiting for the names to be complete. The JSON is copied, but desc points into
    // the fields vector of a registered class, so that class must not gain fields before the queue
    // is settled.
    struct PendingField {
        Behaviour* b;
        const FieldDesc* desc;
        json value;
        std::string label, path;
    };

    // Marked noreturn so that callers can treat a failed check as the end of the path and use the
    // value right after it. An empty path stands for the top of the file and is shown as "/".
    [[noreturn]] static void fail(const std::string& label, const std::string& path,
                                  const std::string& what) {
        throw SceneError(label + ": " + (path.empty() ? "/" : path) + ": " + what);
    }
    // Keys an author may add anywhere as remarks: "_todo" passes, whereas "notes" is still
    // reported as unknown.
    static bool ignorable(const std::string& k) {
        return k == "note" || k == "comment" || (!k.empty() && k[0] == '_');
    }

    static float num(const json& j, const std::string& label, const std::string& path) {
        if (!j.is_number()) fail(label, path, "expected a number, got " + json_excerpt(j));
        double v = j.get<double>();
        // Written as a negation so that NaN fails too. The test must come before the cast: a
        // double such as 1e39 does not fit a float, and converting it would be undefined.
        if (!(std::fabs(v) <= FLT_MAX)) fail(label, path, "out of range: " + json_excerpt(j));
        return static_cast<float>(v);
    }
    static std::string str(const json& j, const std::string& label, const std::string& path) {
        if (!j.is_string()) fail(label, path, "expected a string, got " + json_excerpt(j));
        return j.get<std::string>();
    }
    static bool boolean(const json& j, const std::string& label, const std::string& path) {
        if (!j.is_boolean()) fail(label, path, "expected true or false, got " + json_excerpt(j));
        return j.get<bool>();
    }
    static int integer(const json& j, const std::string& label, const std::string& path) {
        if (!j.is_number_integer())
            fail(label, path, "expected an integer, got " + json_excerpt(j));
        // The parser stores non-negative integers as unsigned, and reading a huge one as int64_t
        // would wrap: 18446744073709551615 would become -1 and pass a signed range test. Unsigned
        // values are therefore compared as uint64_t, and only the others as signed.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(INT32_MAX)
                                   : (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX))
            fail(label, path, "out of the 32-bit range: " + json_excerpt(j));
        return static_cast<int>(j.get<int64_t>());
    }
    // With two numbers, z keeps the value from def. This is why scale passes {1, 1, 1}: [2, 2]
    // becomes (2, 2, 1) instead of flattening z.
    static Vec3 vec3(const json& j, const std::string& label, const std::string& path,
                     Vec3 def = {}) {
        if (!j.is_array() || j.size() < 2 || j.size() > 3)
            fail(label, path, "expected [x, y] or [x, y, z]");
        Vec3 v = def;
        for (size_t i = 0; i < j.size(); ++i)
            v[static_cast<int>(i)] = num(j[i], label, path + "/" + std::to_string(i));
        return v;
    }
    static Vec2 vec2(const json& j, const std::string& label, const std::string& path) {
        if (!j.is_array() || j.size() != 2) fail(label, path, "expected [x, y]");
        return {num(j[0], label, path + "/0"), num(j[1], label, path + "/1")};
    }
    // With three numbers, alpha keeps the value from def. Components are checked for being finite
    // floats, not for lying between 0 and 1.
    static Color vec4(const json& j, const std::string& label, const std::string& path, Color def) {
        if (!j.is_array() || j.size() < 3 || j.size() > 4)
            fail(label, path, "expected [r, g, b] or [r, g, b, a]");
        Color c = def;
        c.r = num(j[0], label, path + "/0");
        c.g = num(j[1], label, path + "/1");
        c.b = num(j[2], label, path + "/2");
        if (j.size() == 4) c.a = num(j[3], label, path + "/3");
        return c;
    }
    // A misspelt key fails the load instead of being silently skipped. This also makes sure that j
    // is an object, which the callers rely on when they go on to use contains() and [].
    static void check_keys(const json& j, const std::set<std::string>& allowed,
                           const std::string& label, const std::string& path) {
        if (!j.is_object()) fail(label, path, "expected an object");
        for (auto& [k, v] : j.items())
            if (!allowed.count(k) && !ignorable(k))
                fail(label, path + "/" + text_excerpt(k), "unknown key");
    }

    // Used for the scene file and for every included prefab, with parent set to the including
    // object in the second case. Objects have to come before tweens, because build_tween looks its
    // target up at once instead of queueing it.
    void build_list(const json& root, const std::string& label, Obj parent,
                    const std::string& base) {
        if (root.contains("objects")) {
            const json& objs = root["objects"];
            if (!objs.is_array()) fail(label, base + "/objects", "expected a list of objects");
            for (size_t i = 0; i < objs.size(); ++i)
                build_object(objs[i], label, base + "/objects/" + std::to_string(i), parent);
        }
        if (root.contains("tweens")) {
            const json& tws = root["tweens"];
            if (!tws.is_array()) fail(label, base + "/tweens", "expected a list of tweens");
            for (size_t i = 0; i < tws.size(); ++i)
                build_tween(tws[i], label, base + "/tweens/" + std::to_string(i));
        }
    }

    // Builds one object and then, depth first, what hangs below it. The order of the blocks
    // matters: the sprite comes before the animator that checks frames against it, the collider
    // before the button that adds one if it is absent, and the object itself before its children.
    // An empty parent makes it a root.
    void build_object(const json& j, const std::string& label, const std::string& path,
                      Obj parent) {
        check_keys(j,
                   {"name", "active", "survive", "position", "rotation", "scale", "sprite",
                    "animator", "collider", "button", "audio", "particles", "scroll", "text",
                    "mask", "behaviours", "children", "include"},
                   label, path);
        if (!j.contains("name")) fail(label, path + "/name", "every object needs a name");
        std::string name = str(j["name"], label, path + "/name");
        // Counted across all includes, since they share this loader, and checked before the object
        // is created. The 20001st object fails the load.
        if (++objects_ > kSceneMaxObjects)
            fail(label, path,
                 "more than " + std::to_string(kSceneMaxObjects) +
                     " objects in the scene with its includes");
        Obj o = e_.create(name, parent);
        ObjectData& d = *o.data();
        // From here on a failure leaves a live object behind, so the lists are filled before any
        // further key is read.
        if (!parent) roots_.push_back(d.id);
        all_.push_back(d.id);
        // emplace does nothing when the name is already there, so the first object built with a
        // name keeps it for tweens, fields and bindings.
        by_name_.emplace(name, d.id);
        if (j.contains("active")) d.active = boolean(j["active"], label, path + "/active");
        if (j.contains("position")) d.local_pos = vec3(j["position"], label, path + "/position");
        if (j.contains("rotation")) d.local_rot = vec3(j["rotation"], label, path + "/rotation");
        if (j.contains("scale"))
            d.local_scale = vec3(j["scale"], label, path + "/scale", {1, 1, 1});
        if (j.contains("sprite")) build_sprite(d, j["sprite"], label, path + "/sprite");
        if (j.contains("animator")) build_animator(d, j["animator"], label, path + "/animator");
        if (j.contains("collider")) {
            const json& c = j["collider"];
            check_keys(c, {"size", "offset", "enabled"}, label, path + "/collider");
            auto& col = o.add_collider();
            if (c.contains("size")) col.size = vec2(c["size"], label, path + "/collider/size");
            if (c.contains("offset"))
                col.offset = vec2(c["offset"], label, path + "/collider/offset");
            if (c.contains("enabled"))
                col.enabled = boolean(c["enabled"], label, path + "/collider/enabled");
        }
        if (j.contains("button")) {
            const json& b = j["button"];
            check_keys(b, {"enabled", "on_click", "pressed_scale"}, label, path + "/button");
            d.button = std::make_unique<Button>();
            if (b.contains("enabled"))
                d.button->enabled = boolean(b["enabled"], label, path + "/button/enabled");
            if (b.contains("pressed_scale"))
                d.button->pressed_scale =
                    num(b["pressed_scale"], label, path + "/button/pressed_scale");
            if (b.contains("on_click"))
                d.button->on_click = bindings(b["on_click"], label, path + "/button/on_click");
            // A button without an authored collider gets a default one; an authored one was built
            // above and keeps its size and offset.
            if (!d.collider) o.add_collider();
        }
        if (j.contains("audio")) {
            const json& a = j["audio"];
            check_keys(a, {"clip", "volume", "loop", "music", "play_on_awake", "length"}, label,
                       path + "/audio");
            d.audio = std::make_unique<AudioSource>();
            d.audio->engine = &e_;
            d.audio->owner = &d;
            if (a.contains("clip")) {
                d.audio->clip = str(a["clip"], label, path + "/audio/clip");
                std::string why;
                // file_inside gives back an empty path for a name it refuses and puts the reason
                // in why. That fails the load, whereas a sound file that is merely missing is
                // logged by sound_length and the load goes on.
                if (file_inside(e_.data_dir + "/assets/sounds", d.audio->clip, why).empty())
                    fail(label, path + "/audio/clip", why);
                d.audio->length = sound_length(d.audio->clip);
            }
            if (a.contains("volume"))
                d.audio->volume = num(a["volume"], label, path + "/audio/volume");
            if (a.contains("loop")) d.audio->loop = boolean(a["loop"], label, path + "/audio/loop");
            if (a.contains("music"))
                d.audio->music = boolean(a["music"], label, path + "/audio/music");
            // Read after the clip, so an authored length replaces the one measured from the file.
            // Formats other than WAV need it, as they measure as 0.
            if (a.contains("length"))
                d.audio->length = num(a["length"], label, path + "/audio/length");
            if (a.contains("play_on_awake"))
                d.audio->play_on_awake =
                    boolean(a["play_on_awake"], label, path + "/audio/play_on_awake");
        }
        if (j.contains("particles")) {
            const json& p = j["particles"];
            check_keys(p, {"preset", "order", "play_on_awake"}, label, path + "/particles");
            d.particles = std::make_unique<Particles>();
            if (p.contains("preset")) {
                d.particles->preset_name = str(p["preset"], label, path + "/particles/preset");
                // Presets are looked up during the build, so the engine's particle_presets must be
                // filled before a scene that uses them is loaded.
                auto it = e_.particle_presets.find(d.particles->preset_name);
                if (it == e_.particle_presets.end())
                    fail(label, path + "/particles/preset",
                         "unknown particle preset \"" + d.particles->preset_name + "\"");
                d.particles->preset = it->second;
            }
            if (p.contains("order"))
                d.particles->order = integer(p["order"], label, path + "/particles/order");
            if (p.contains("play_on_awake"))
                d.particles->play_on_awake =
                    boolean(p["play_on_awake"], label, path + "/particles/play_on_awake");
        }
        if (j.contains("scroll")) {
            const json& s = j["scroll"];
            check_keys(s,
                       {"content", "viewport", "content_size", "horizontal", "vertical", "h", "v"},
                       label, path + "/scroll");
            d.scroll = std::make_unique<ScrollView>();
            auto& sv = *d.scroll;
            // Kept as a plain string: unlike a tween's target, this name is not looked up here, so
            // a wrong one does not fail the load.
            if (s.contains("content"))
                sv.content = str(s["content"], label, path + "/scroll/content");
            if (s.contains("viewport"))
                sv.viewport = vec2(s["viewport"], label, path + "/scroll/viewport");
            if (s.contains("content_size"))
                sv.content_size = vec2(s["content_size"], label, path + "/scroll/content_size");
            if (s.contains("horizontal"))
                sv.horizontal_enabled =
                    boolean(s["horizontal"], label, path + "/scroll/horizontal");
            if (s.contains("vertical"))
                sv.vertical_enabled = boolean(s["vertical"], label, path + "/scroll/vertical");
            if (s.contains("h")) sv.set_horizontal(num(s["h"], label, path + "/scroll/h"));
            if (s.contains("v")) sv.set_vertical(num(s["v"], label, path + "/scroll/v"));
        }
        if (j.contains("text")) {
            const json& t = j["text"];
            check_keys(t, {"text", "size", "color", "order", "enabled", "align"}, label,
                       path + "/text");
            d.text = std::make_unique<Text>();
            if (t.contains("text")) d.text->text = str(t["text"], label, path + "/text/text");
            if (t.contains("size")) d.text->size = num(t["size"], label, path + "/text/size");
            // The text's own colour is the default, so [r, g, b] leaves its alpha as it was.
            if (t.contains("color"))
                d.text->color = vec4(t["color"], label, path + "/text/color", d.text->color);
            if (t.contains("order"))
                d.text->order = integer(t["order"], label, path + "/text/order");
            if (t.contains("enabled"))
                d.text->enabled = boolean(t["enabled"], label, path + "/text/enabled");
            if (t.contains("align"))
                d.text->align = integer(t["align"], label, path + "/text/align");
        }
        if (j.contains("mask")) {
            const json& m = j["mask"];
            check_keys(m, {"enabled", "shape"}, label, path + "/mask");
            d.mask = std::make_unique<SpriteMask>();
            if (m.contains("enabled"))
                d.mask->enabled = boolean(m["enabled"], label, path + "/mask/enabled");
            if (m.contains("shape")) d.mask->shape = str(m["shape"], label, path + "/mask/shape");
        }
        if (j.contains("behaviours")) {
            const json& bs = j["behaviours"];
            if (!bs.is_array()) fail(label, path + "/behaviours", "expected a list");
            for (size_t i = 0; i < bs.size(); ++i)
                build_behaviour(o, bs[i], label, path + "/behaviours/" + std::to_string(i));
        }
        if (j.contains("children")) {
            const json& cs = j["children"];
            if (!cs.is_array()) fail(label, path + "/children", "expected a list of objects");
            for (size_t i = 0; i < cs.size(); ++i)
                build_object(cs[i], label, path + "/children/" + std::to_string(i), o);
        }
        if (j.contains("include")) {
            std::string file = str(j["include"], label, path + "/include");
            // Counts nesting, not the number of includes, because it goes down again after each
            // prefab. Eight levels are accepted and the ninth fails, which also ends a prefab that
            // includes itself. After a failure the counter stays raised, which does no harm as the
            // loader is given up.
            if (++include_depth_ > 8)
                fail(label, path + "/include", "prefabs include each other too deeply");
            std::string why;
            std::string full = file_inside(e_.data_dir + "/scenes", file, why);
            if (full.empty()) fail(label, path + "/include", why);
            std::string plabel = "scenes/" + file;
            // A prefab included many times is read once.
            auto cached = includes_.find(file);
            if (cached == includes_.end())
                cached = includes_.emplace(file, read_json(full, plabel)).first;
            // This reference stays valid while nested prefabs add their own entries to includes_,
            // because inserting into a std::map does not move existing elements. A vector or a
            // hash map with inline storage would not do here.
            const json& pj = cached->second;
            check_keys(pj, {"objects", "tweens", "name"}, plabel, "");
            // The prefab's objects become children of this one. Errors inside it carry the
            // prefab's own label and paths that start at its top, not at the including object.
            build_list(pj, plabel, o, "");
            --include_depth_;
        }
        // Asked for after the children and the include are built. Objects at the top of a prefab
        // have the including object as their parent, so "survive": true fails there too; false is
        // accepted anywhere.
        if (j.contains("survive") && boolean(j["survive"], label, path + "/survive")) {
            if (parent)
                fail(label, path + "/survive", "only a root object can survive scene loads");
            o.survive();
        }
    }

    float sound_length(const std::string& clip) {
        // A WAV's length from its header; other formats are left unknown (0).
        std::ifstream f(e_.data_dir + "/assets/sounds/" + clip, std::ios::binary);
        // A missing sound is logged and the length stays unknown, so the scene still loads, unlike
        // with a missing art file.
        if (!f) {
            e_.log.error("missing sound " + clip);
            return 0;
        }
        char riff[12];
        if (!f.read(riff, 12) || std::string(riff, 4) != "RIFF" ||
            std::string(riff + 8, 4) != "WAVE")
            return 0;
        // Stays 0 until the "fmt " chunk has been read. If "data" comes first, the length is
        // reported as unknown instead of dividing by zero.
        uint32_t byte_rate = 0;
        for (;;) {
            char hdr[8];
            if (!f.read(hdr, 8)) return 0;
            // The size is little-endian. Each char goes through uint8_t because plain char may be
            // signed and would spread its sign bit, and the top byte is widened to uint32_t so
            // that the shift by 24 cannot run into the sign bit of an int.
            uint32_t size = uint8_t(hdr[4]) | uint8_t(hdr[5]) << 8 | uint8_t(hdr[6]) << 16 |
                            uint32_t(uint8_t(hdr[7])) << 24;
            std::string id(hdr, 4);
            if (id == "fmt ") {
                std::string fmt(size, '\0');
                if (!f.read(fmt.data(), size) || size < 12) return 0;
                // Bytes 8 to 11 of this chunk are the bytes played per second; 44 AC 00 00 in hex
                // is 44100.
                byte_rate = uint8_t(fmt[8]) | uint8_t(fmt[9]) << 8 | uint8_t(fmt[10]) << 16 |
                            uint32_t(uint8_t(fmt[11])) << 24;
            } else if (id == "data") {
                // 88200 bytes of data at 44100 bytes per second last 2 seconds. The samples
                // themselves are not read.
                return byte_rate ? float(size) / float(byte_rate) : 0;
            } else {
                // Chunks are padded to an even length, and the padding is not part of size: a
                // chunk of 5 bytes is skipped by moving 6.
                f.seekg(size + (size & 1), std::ios::cur);
            }
        }
    }

    // Size and pivot can be given for the whole sprite or for one entry of the list, and the
    // entry's own value wins. The list is completed before "current" is read, because a name or an
    // index there is checked against it.
    void build_sprite(ObjectData& d, const json& s, const std::string& label,
                      const std::string& path) {
        check_keys(s,
                   {"sprites", "current", "size", "pivot", "color", "order", "enabled", "flip_x"},
                   label, path);
        d.sprite = std::make_unique<Sprite>();
        Sprite& sp = *d.sprite;
        sp.log = &e_.log;
        sp.owner_name = d.name;
        // Left unset when the key is absent, so that "not given" can be told apart from an
        // authored zero.
        std::optional<Vec2> size, pivot;
        if (s.contains("size")) size = vec2(s["size"], label, path + "/size");
        if (s.contains("pivot")) pivot = vec2(s["pivot"], label, path + "/pivot");
        if (s.contains("sprites")) {
            const json& list = s["sprites"];
            if (!list.is_array()) fail(label, path + "/sprites", "expected a list of SVG files");
            for (size_t i = 0; i < list.size(); ++i) {
                std::string p = path + "/sprites/" + std::to_string(i);
                SpriteInfo info;
                if (list[i].is_string()) {
                    info.file = list[i].get<std::string>();
                } else {
                    check_keys(list[i], {"file", "name", "size", "pivot"}, label, p);
                    // A missing "file" reads as null here, which str() then reports as a wrong
                    // type at this path.
                    info.file = str(list[i].value("file", json()), label, p + "/file");
                    if (list[i].contains("name"))
                        info.name = str(list[i]["name"], label, p + "/name");
                    if (list[i].contains("size"))
                        info.size = vec2(list[i]["size"], label, p + "/size");
                    if (list[i].contains("pivot"))
                        info.pivot = vec2(list[i]["pivot"], label, p + "/pivot");
                }
                std::string why;
                std::string full = file_inside(e_.data_dir + "/assets/art", info.file, why);
                if (full.empty()) fail(label, p, why);
                if (!std::filesystem::exists(full))
                    fail(label, p, "no such art file assets/art/" + text_excerpt(info.file));
                // Without a name the file's stem is used, so "food/bowl.svg" is known as "bowl" to
                // "current" and to animation frames.
                if (info.name.empty()) info.name = std::filesystem::path(info.file).stem().string();
                bool own_size = list[i].is_object() && list[i].contains("size");
                // The entry's size comes first, then the sprite's, and svg_size is asked only when
                // neither is given.
                if (!own_size) info.size = size ? *size : e_.svg_size(info.file);
                // The same precedence for the pivot; with neither given, the default of SpriteInfo
                // stays.
                if (pivot && !(list[i].is_object() && list[i].contains("pivot")))
                    info.pivot = *pivot;
                sp.sprites.push_back(info);
            }
        }
        if (s.contains("current")) {
            const json& c = s["current"];
            if (c.is_string()) {
                // A name is turned into its place in the list, and a negative result means it is
                // not there.
                sp.current = sp.index_of(c.get<std::string>());
                if (sp.current < 0)
                    fail(label, path + "/current", "no sprite " + json_excerpt(c) + " in the list");
            } else {
                sp.current = integer(c, label, path + "/current");
                // -1 is allowed and selects no entry. With three sprites the accepted range is -1
                // to 2.
                if (sp.current < -1 || sp.current >= static_cast<int>(sp.sprites.size()))
                    fail(label, path + "/current", "index out of the list");
            }
        } else if (sp.sprites.empty()) {
            // With no sprites there is nothing to point at. When there are sprites and no
            // "current", the default of Sprite is kept.
            sp.current = -1;
        }
        if (s.contains("color")) sp.color = vec4(s["color"], label, path + "/color", {1, 1, 1, 1});
        if (s.contains("order")) sp.order = integer(s["order"], label, path + "/order");
        if (s.contains("enabled")) sp.enabled = boolean(s["enabled"], label, path + "/enabled");
        if (s.contains("flip_x")) sp.flip_x = boolean(s["flip_x"], label, path + "/flip_x");
    }

    void build_animator(ObjectData& d, const json& a, const std::string& label,
                        const std::string& path) {
        check_keys(a, {"clips", "default", "autoplay"}, label, path);
        // The clips refer to sprites by name, so the sprite built just before is needed to check
        // them.
        if (!d.sprite) fail(label, path, "an animator needs a sprite on the same object");
        d.animator = std::make_unique<Animator>();
        if (a.contains("clips")) {
            if (!a["clips"].is_object())
                fail(label, path + "/clips", "expected an object of clips");
            for (auto& [name, c] : a["clips"].items()) {
                std::string cp = path + "/clips/" + text_excerpt(name);
                check_keys(c, {"frames", "fps", "loop"}, label, cp);
                AnimClip clip;
                if (c.contains("frames")) {
                    if (!c["frames"].is_array())
                        fail(label, cp + "/frames", "expected a list of sprite names");
                    for (size_t i = 0; i < c["frames"].size(); ++i) {
                        std::string f =
                            str(c["frames"][i], label, cp + "/frames/" + std::to_string(i));
                        // Checked at load, so a misspelt frame fails here with its path instead of
                        // showing up while the clip plays.
                        if (d.sprite->index_of(f) < 0)
                            fail(label, cp + "/frames/" + std::to_string(i),
                                 "no sprite " + text_excerpt(f));
                        clip.frames.push_back(f);
                    }
                }
                if (c.contains("fps")) clip.fps = num(c["fps"], label, cp + "/fps");
                if (c.contains("loop")) clip.loop = boolean(c["loop"], label, cp + "/loop");
                d.animator->clips[name] = clip;
            }
        }
        // Taken as written: it is not compared with the clips above.
        if (a.contains("default"))
            d.animator->default_clip = str(a["default"], label, path + "/default");
        // Only the id is noted. Playing has to wait until install_scene has put the scene in place
        // and called awake() and start().
        if (a.contains("autoplay") && boolean(a["autoplay"], label, path + "/autoplay"))
            autoplay_anims_.push_back(d.id);
    }

    // Creates the behaviour and attaches it, but queues its fields. Until resolve_and_wake_later()
    // has run, the fields hold the defaults of the class, so nothing may call into the behaviour
    // before then.
    void build_behaviour(Obj o, const json& j, const std::string& label, const std::string& path) {
        check_keys(j, {"class", "fields", "enabled"}, label, path);
        if (!j.contains("class")) fail(label, path + "/class", "missing class");
        std::string cls = str(j["class"], label, path + "/class");
        const ClassDesc* desc = e_.registry.find(cls);
        if (!desc) fail(label, path + "/class", "unknown class \"" + text_excerpt(cls) + "\"");
        auto b = desc->make();
        // These links are set from outside because make() takes no arguments. They are therefore
        // not available in the constructor of a game class, only from awake() on.
        b->engine_ = &e_;
        b->owner_ = o.id();
        b->desc_ = desc;
        if (j.contains("enabled")) b->enabled = boolean(j["enabled"], label, path + "/enabled");
        if (desc->needs_collider) o.add_collider();
        // Taken before the move. The behaviour lives on the heap, so the pointer stays good when
        // ownership passes to the object.
        Behaviour* raw = b.get();
        o.data()->behaviours.push_back(std::move(b));
        behaviours_.push_back(raw);
        if (j.contains("fields")) {
            const json& fs = j["fields"];
            if (!fs.is_object()) fail(label, path + "/fields", "expected an object");
            for (auto& [k, v] : fs.items()) {
                const FieldDesc* fd = desc->field(k);
                if (!fd)
                    fail(label, path + "/fields/" + text_excerpt(k),
                         "unknown field \"" + text_excerpt(k) + "\" of " + cls);
                // The field name is checked now, the value later. Fields that need no object name
                // wait too, so that one pass sets them all.
                pending_fields_.push_back({raw, fd, v, label, path + "/fields/" + k});
            }
        }
    }

    // Checks as much of each call as the registry can tell now: class, operation and argument
    // kind. The object name may refer to something built later, so it is left to
    // resolve_and_wake_later().
    std::vector<std::shared_ptr<Binding>> bindings(const json& list, const std::string& label,
                                                   const std::string& path) {
        if (!list.is_array()) fail(label, path, "expected a list of calls");
        std::vector<std::shared_ptr<Binding>> out;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string p = path + "/" + std::to_string(i);
            const json& j = list[i];
            check_keys(j, {"object", "class", "op", "arg"}, label, p);
            // Shared, because the same Binding goes into pending_bindings_ and into the button or
            // tween. A copy in either place would miss the handles filled in later.
            auto b = std::make_shared<Binding>();
            b->object = str(j.value("object", json()), label, p + "/object");
            b->cls = str(j.value("class", json()), label, p + "/class");
            b->op = str(j.value("op", json()), label, p + "/op");
            const ClassDesc* desc = e_.registry.find(b->cls);
            if (!desc) fail(label, p + "/class", "unknown class \"" + text_excerpt(b->cls) + "\"");
            const OpDesc* op = desc->op(b->op);
            if (!op)
                fail(label, p + "/op", "unknown op \"" + text_excerpt(b->op) + "\" of " + b->cls);
            b->arg.kind = op->arg;
            // "arg": null counts as no argument, so it is accepted for an operation that takes
            // none and refused for the other kinds.
            bool has_arg = j.contains("arg") && !j["arg"].is_null();
            switch (op->arg) {
                case ArgKind::None:
                    if (has_arg)
                        fail(label, p + "/arg", b->cls + "." + b->op + " takes no argument");
                    break;
                case ArgKind::Sprite:
                case ArgKind::Object:
                    if (!has_arg)
                        fail(label, p + "/arg",
                             b->cls + "." + b->op +
                                 (op->arg == ArgKind::Object ? " needs an object name"
                                                             : " needs a sprite name"));
                    // Both kinds arrive as a name. A sprite name is used as it is and is not
                    // checked here; an object name is looked up once all objects exist.
                    b->arg.s = str(j["arg"], label, p + "/arg");
                    break;
                case ArgKind::Int: {
                    if (!has_arg || !j["arg"].is_number_integer())
                        fail(label, p + "/arg", b->cls + "." + b->op + " needs an integer");
                    b->arg.i = integer(j["arg"], label, p + "/arg");
                    break;
                }
                case ArgKind::Float:
                    if (!has_arg) fail(label, p + "/arg", b->cls + "." + b->op + " needs a number");
                    b->arg.f = num(j["arg"], label, p + "/arg");
                    break;
            }
            pending_bindings_.push_back(b);
            out.push_back(b);
        }
        return out;
    }

    // Adds one authored tween to the engine while the file is still being built. The target must
    // already exist: a prefab's tween can reach the prefab's own objects and objects built before
    // the include, but not those that follow it in the including file.
    void build_tween(const json& j, const std::string& label, const std::string& path) {
        check_keys(j,
                   {"id", "target", "type", "to", "duration", "delay", "ease", "loops", "loop_type",
                    "autoplay", "on_complete", "power", "jumps", "vibrato", "randomness"},
                   label, path);
        Tween t;
        t.authored = true;
        t.state = TweenState::Idle;
        if (j.contains("id")) t.id = str(j["id"], label, path + "/id");
        std::string target = str(j.value("target", json()), label, path + "/target");
        // by_name_ holds all objects built so far, includes among them, not just those of the file
        // named in the message.
        auto it = by_name_.find(target);
        if (it == by_name_.end())
            fail(label, path + "/target",
                 "no object named \"" + text_excerpt(target) + "\" in this file");
        t.target = it->second;
        // A missing type reads as null and fails in str() as a wrong type; an unknown one is
        // reported below.
        std::string type = str(j.value("type", json()), label, path + "/type");
        static const std::map<std::string, TweenProp> props = {
            {"move", TweenProp::Move},
            {"move_x", TweenProp::MoveX},
            {"move_y", TweenProp::MoveY},
            {"local_move", TweenProp::LocalMove},
            {"local_move_x", TweenProp::LocalMoveX},
            {"local_move_y", TweenProp::LocalMoveY},
            {"rotate", TweenProp::Rotate},
            {"rotate_full", TweenProp::RotateFull},
            {"scale", TweenProp::Scale},
            {"shake_scale", TweenProp::ShakeScale},
            {"jump", TweenProp::Jump},
            {"fade", TweenProp::Fade},
            {"color", TweenProp::Colour}};
        auto pit = props.find(type);
        if (pit == props.end())
            fail(label, path + "/type", "unknown tween type \"" + text_excerpt(type) + "\"");
        t.prop = pit->second;
        if (!j.contains("to")) fail(label, path + "/to", "missing");
        const json& to = j["to"];
        // The shape of "to" depends on the type: one number for a single axis or for fade, a
        // colour for color, and [x, y] or [x, y, z] for the rest. Fade uses only the alpha of cto.
        switch (t.prop) {
            case TweenProp::MoveX:
            case TweenProp::LocalMoveX:
                t.to.x = num(to, label, path + "/to");
                break;
            case TweenProp::MoveY:
            case TweenProp::LocalMoveY:
                t.to.y = num(to, label, path + "/to");
                break;
            case TweenProp::Fade:
                t.cto.a = num(to, label, path + "/to");
                break;
            case TweenProp::Colour:
                t.cto = vec4(to, label, path + "/to", {1, 1, 1, 1});
                break;
            default:
                t.to = vec3(to, label, path + "/to");
                break;
        }
        // p1 and p2 mean different things by type: power and number of jumps here, vibrato and
        // randomness for a scale shake. On other types these keys pass check_keys but are not
        // read.
        if (t.prop == TweenProp::Jump) {
            t.p1 = j.contains("power") ? num(j["power"], label, path + "/power") : 1.0f;
            t.p2 = j.contains("jumps")
                       ? static_cast<float>(integer(j["jumps"], label, path + "/jumps"))
                       : 1.0f;
        }
        if (t.prop == TweenProp::ShakeScale) {
            t.p1 = j.contains("vibrato")
                       ? static_cast<float>(integer(j["vibrato"], label, path + "/vibrato"))
                       : 10.0f;
            t.p2 = j.contains("randomness") ? num(j["randomness"], label, path + "/randomness")
                                            : 90.0f;
        }
        t.duration = j.contains("duration") ? num(j["duration"], label, path + "/duration") : 1.0f;
        if (j.contains("delay")) t.delay = num(j["delay"], label, path + "/delay");
        if (j.contains("ease")) {
            std::string e = str(j["ease"], label, path + "/ease");
            if (!parse_ease(e, t.ease))
                fail(label, path + "/ease", "unknown ease \"" + text_excerpt(e) + "\"");
        }
        if (j.contains("loops")) t.loops = integer(j["loops"], label, path + "/loops");
        if (j.contains("loop_type")) {
            std::string lt = str(j["loop_type"], label, path + "/loop_type");
            if (lt == "restart")
                t.loop_type = LoopType::Restart;
            else if (lt == "yoyo" || lt == "pingpong" || lt == "pingPong")
                t.loop_type = LoopType::Yoyo;
            else
                fail(label, path + "/loop_type", "expected restart or yoyo");
        }
        if (j.contains("on_complete"))
            t.bindings = bindings(j["on_complete"], label, path + "/on_complete");
        // An autoplay tween is added already started; the others wait for play(id).
        if (j.contains("autoplay") && boolean(j["autoplay"], label, path + "/autoplay"))
            t.state = TweenState::Delay;
        e_.tweens.add(std::move(t));
    }

public:
    // Static, so that do_load can read and parse the main file before a loader exists or anything
    // in the engine has changed. Prefabs come through here as well. Every failure is thrown as a
    // SceneError that starts with the label.
    static json read_json(const std::string& file, const std::string& label) {
        std::string text, why;
        switch (read_regular_file(file, kSceneMaxBytes, text, why)) {
            case FileRead::Ok:
                break;
            case FileRead::Missing:
                throw SceneError(label + ": cannot open");
            default:
                throw SceneError(label + ": cannot be read (" + why + ")");
        }
        json j;
        // On failure why holds the parser's reason, which is all that is added to the label.
        if (!parse_json(text, j, why)) throw SceneError(label + ": " + why);
        return j;
    }

    std::vector<ObjectId> autoplay_anims_;

private:
    Engine& e_;
    std::map<std::string, ObjectId> by_name_;  // first object of each name in the file
    std::vector<PendingField> pending_fields_;
    // Filled by bindings() for buttons and tweens alike, and settled in one pass after the build.
    std::vector<std::shared_ptr<Binding>> pending_bindings_;
    // How many includes are open at this moment; objects_ below counts over the whole load
    // instead.
    int include_depth_ = 0;
    size_t objects_ = 0;
    std::map<std::string, json> includes_;
};

namespace {
// Finds the file for a scene name. An entry of the build list wins and sets index to its place;
// otherwise index is -1 and the name is taken as a file: "menu" gives "menu.json", and "menu.json"
// is kept as it is.
std::string scene_file_for(const std::vector<SceneEntry>& build, const std::string& name,
                           int& index) {
    index = -1;
    for (size_t i = 0; i < build.size(); ++i)
        if (build[i].name == name) {
            index = static_cast<int>(i);
            return build[i].file;
        }
    // The length test guards the substr, whose start would otherwise wrap below zero, and asks for
    // at least one character before ".json".
    if (name.size() > 5 && name.substr(name.size() - 5) == ".json") return name;
    return name + ".json";
}
}  // namespace

std::string Engine::scene_file(const std::string& name) const {
    int index = -1;
    return scene_file_for(build_, name, index);
}

// Loads by name from the scenes folder. If the path is refused or the file cannot be read or
// parsed, the error is logged and nothing has changed yet; errors in the content are handled by
// install_scene.
void Engine::do_load(const std::string& name) {
    int index = -1;
    std::string file = scene_file_for(build_, name, index);
    std::string label = "scenes/" + text_excerpt(file);
    std::string why;
    std::string full = file_inside(data_dir + "/scenes", file, why);
    if (full.empty()) {
        log.error(label + ": " + why);
        return;
    }
    json root;
    try {
        root = SceneLoader::read_json(full, label);
    } catch (const SceneError& ex) {
        log.error(ex.what());
        return;
    }
    std::string scene = name;
    // A scene from the build list keeps its listed name. One loaded by file name takes the name
    // written in the file, if there is one, so "extra.json" can appear under a proper name.
    if (index < 0 && root.is_object() && root.contains("name") && root["name"].is_string())
        scene = root["name"].get<std::string>();
    install_scene(&root, label, scene, index);
}

// Loads from text in memory. The label stands for the file in messages and is also the scene's
// name if the text gives none. The build index is found from that name, the reverse of do_load,
// which starts from the list.
bool Engine::load_scene_text(const std::string& text, const std::string& label) {
    make_current();
    json root;
    std::string why;
    if (!parse_json(text, root, why)) {
        log.error(label + ": " + why);
        return false;
    }
    std::string scene = label;
    if (root.is_object() && root.contains("name") && root["name"].is_string())
        scene = root["name"].get<std::string>();
    int index = -1;
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == scene) index = static_cast<int>(i);
    return install_scene(&root, label, scene, index);
}

// The common end of both ways to load. It builds the new scene next to the current one, and only
// after that has succeeded does it remove the old objects and wake the new. root_ptr must point to
// a parsed nlohmann json value, since the cast cannot check it. Returns false, with the error
// logged, when the file was wrong.
bool Engine::install_scene(const void* root_ptr, const std::string& label, const std::string& scene,
                           int index) {
    const json& root = *static_cast<const json*>(root_ptr);
    int old_gen = scene_gen_;
    // Raised before anything is built, so that the test against old_gen below can tell old objects
    // from new while both are in order_.
    ++scene_gen_;
    SceneLoader loader(*this);
    try {
        loader.build(root, label);
        loader.resolve_and_wake_later();
    } catch (const SceneError& ex) {
        loader.abandon();
        // The number goes back to that of the scene still on screen, as if the load had not been
        // tried.
        scene_gen_ = old_gen;
        log.error(ex.what());
        return false;
    } catch (const nlohmann::json::exception& ex) {
        // Every field is checked before use; this is the net under a check that was forgotten.
        loader.abandon();
        scene_gen_ = old_gen;
        log.error(label + ": " + text_excerpt(ex.what()));
        return false;
    }

    // The new scene is complete: replace the old one.
    std::vector<ObjectId> old;
    // The ids are collected first and destroyed afterwards, so that the walk over order_ is not
    // disturbed by what a destruction changes.
    for (auto id : order_) {
        auto* d = data(id);
        // Only roots are taken. A child of a survivor has a live parent and so is left alone, even
        // if it is not marked as surviving itself.
        if (d && !d->survives && d->scene_gen <= old_gen && !data(d->parent)) old.push_back(id);
    }
    // The old scene's names are not forgotten one by one: the index is made again from the
    // objects left (the new scene and the survivors) once they are gone.
    names_stale_ = !old.empty();
    for (auto id : old) destroy_now(id);
    // Comes after the destroys, when data() gives null for the ids that are gone.
    std::erase_if(order_, [this](ObjectId id) { return data(id) == nullptr; });
    if (names_stale_) reindex_names();
    tweens.sweep();
    // Destroys asked for outside a frame (a load at start-up or in a test) still happen to the
    // survivors; the rest went with the old scene.
    std::erase_if(pending_destroy_, [this](ObjectId id) { return data(id) == nullptr; });
    // State tied to the previous scene starts afresh before any new behaviour runs, so awake() and
    // start() do not meet presses or a scroll that refer to destroyed objects.
    missing_logged_.clear();
    pressed_.clear();
    pressed_button_ = {};
    scrolling_ = {};
    scene_name_ = scene;
    build_index_ = index;
    next_scene.clear();  // told again by whoever knows what comes after this one
    background = loader.background_;
    // Emitted before the first awake(), so whatever the new behaviours emit comes after the
    // scene's own line.
    emit("scene", scene_name_);

    // A full pass of awake() comes before the first start(), so start() can count on the other
    // behaviours of the scene having been awoken. awake() is also called on disabled behaviours
    // and inactive objects; start() is not.
    for (auto* b : loader.behaviours_)
        if (!b->removed_) b->awake();
    for (auto* b : loader.behaviours_) {
        auto* d = data(b->owner_);
        // Tested only now because an awake() or an earlier start() may have removed, disabled or
        // already started this behaviour, or switched its object off.
        if (!b->removed_ && !b->started_ && b->enabled && d && active_in_hierarchy(*d)) {
            // Set before the call, so that code reached from start() already sees this behaviour
            // as started and does not start it a second time.
            b->started_ = true;
            b->start();
        }
    }
    // Sound and particles wait until the start() calls are done, so an object switched off or
    // destroyed by one of them stays silent. The ids are looked up again for the same reason.
    for (auto id : loader.all_) {
        auto* d = data(id);
        if (!d || !active_in_hierarchy(*d)) continue;
        if (d->audio && d->audio->play_on_awake) d->audio->play();
        if (d->particles && d->particles->play_on_awake) d->particles->play();
    }
    for (auto id : loader.autoplay_anims_)
        if (auto* d = data(id); d && d->animator) d->animator->play();
    // The loop runs over a copy, so a hook may add to or clear on_scene_loaded without upsetting
    // the iteration. Hooks added meanwhile are called from the next load on.
    auto hooks = on_scene_loaded;
    for (auto& h : hooks) h();
    return true;
}

}  // namespace sk
