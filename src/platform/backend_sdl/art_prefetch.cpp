/*
 * Reads a scene's JSON to learn which art it can show and at what pixel size, then draws that art
 * before the scene opens. scene_art sends a Walker through the objects and includes, which
 * collects a set of pieces and the placements of sprites on show at the start. ArtPrefetch lists
 * them once in read_scene; after that pieces_ and keys_ stay fixed, and make() works on one index
 * at a time, given out by next_. Results, placements and the pending byte count are shared under
 * mutex_. With threads the constructor starts run(); without them nothing is made until step() or
 * take_all() is called.
 */
#include "platform/backend_sdl/art_prefetch.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/backend_sdl/art_disk_cache.hpp"
#include "platform/backend_sdl/svg.hpp"
#include "platform/data_files.hpp"
#include "platform/engine.hpp"

namespace sk {
namespace {

using json = nlohmann::json;

constexpr size_t kMaxSceneBytes = 16u << 20;
// Includes are not checked for cycles, so this bound is what ends a file that includes itself.
constexpr int kMaxIncludeDepth = 8;
// Counted over the whole walk, with an include's objects counted again each time it is placed, so
// nested includes cannot multiply the work without end.
constexpr size_t kMaxObjects = 20000;
constexpr size_t kMaxThreads = 3;  // the game's own frames go on beside them

/// A number list as a vector over def; anything else leaves def.
Vec3 vec_or(const json& j, const char* key, Vec3 def) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() < 2 || it->size() > 3) return def;
    // Starting from def lets a list of two keep def's third value: [3, 4] over {1, 1, 1} gives {3,
    // 4, 1}. One entry that is not a number gives back def whole, not a half-filled vector.
    Vec3 v = def;
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number()) return def;
        v[int(i)] = (*it)[i].get<float>();
    }
    return v;
}

// Nothing is filled in for a missing or malformed pair, so that the caller can fall through to its
// next source for the value.
std::optional<Vec2> vec2_of(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
        !(*it)[1].is_number())
        return std::nullopt;
    return Vec2{(*it)[0].get<float>(), (*it)[1].get<float>()};
}

/// Walks a scene's objects as the scene loader builds them, collecting the art they can show.
struct Walker {
    // Held by reference, as presets is: both must outlive the walk.
    const std::string& data_dir;
    const std::map<std::string, ParticlePreset>& presets;
    float ppu;
    std::set<ArtPiece> found;
    SceneStart* start;
    const Camera* view;
    // Parsed includes by name, so a file placed many times is read once. A map's entries stay
    // where they are on insertion, which matters because nested includes are added while an outer
    // one is still being walked.
    std::map<std::string, json> includes;
    std::map<std::string, Vec2> declared;
    int depth = 0;
    size_t objects = 0;

    bool read(const std::string& file, json& out) {
        std::string why, text;
        std::string full = file_inside(data_dir + "/scenes", file, why);
        if (full.empty() || read_regular_file(full, kMaxSceneBytes, text, why) != FileRead::Ok)
            return false;
        return parse_json(text, out, why);
    }

    std::string art_path(const std::string& file) const {
        if (!file.empty() && file[0] == '/') return file;
        return data_dir + "/assets/art/" + file;
    }

    /// The size a sprite without one of its own takes: the one its file declares.
    Vec2 declared_size(const std::string& file) {
        auto it = declared.find(file);
        if (it != declared.end()) return it->second;
        Vec2 size{1, 1};
        try {
            size = svg_declared_size(art_path(file)).value_or(Vec2{1, 1});
        } catch (const std::exception&) {
            // A size the file's digits do not make: the scene's own load says so.
        }
        // The 1x1 fallback is remembered as well, so a file that gives no size is looked at once
        // per walk.
        return declared.emplace(file, size).first->second;
    }

    void add(const std::string& file, int w, int h, const art::Crop& crop = {}) {
        if (file.empty()) return;
        // A part's w and h are those of the whole art, which its offsets are measured in; capping
        // them would move the part to another place in the picture.
        if (crop.whole()) art::cap_size(w, h);
        // The set drops duplicates: many objects showing one file at one size cost a single piece.
        found.insert({file, w, h, crop});
    }

    /// shown: the object is active with its parents, so the sprite it shows is drawn at once.
    void sprite(const json& s, const Affine& m, bool shown) {
        auto list = s.find("sprites");
        if (list == s.end() || !list->is_array()) return;
        const std::optional<Vec2> size = vec2_of(s, "size"), pivot = vec2_of(s, "pivot");
        const int bucket = art::scale_bucket(m);
        // The sprite shown first: "current" by its index or its name, else the first.
        int current = 0;
        // A name that is not empty decides over the index. An index or name that matches no item
        // places nothing, but the art of the whole list is still collected.
        std::string current_name;
        if (auto c = s.find("current"); c != s.end()) {
            if (c->is_number_integer())
                current = c->get<int>();
            else if (c->is_string())
                current_name = c->get<std::string>(), current = -1;
        }
        // Art drawn wholly see-through is not drawn at all.
        auto opaque_enough = [&] {
            auto c = s.find("color");
            return c == s.end() || !c->is_array() || c->size() < 4 || !(*c)[3].is_number() ||
                   (*c)[3].get<float>() > 0;
        };
        shown = shown && s.value("enabled", true) && opaque_enough();
        int index = -1;
        for (const json& item : *list) {
            // Counted before an unusable entry is skipped, so that "current" keeps pointing at the
            // same position in the file's list.
            ++index;
            std::string file, name;
            std::optional<Vec2> own, own_pivot;
            if (item.is_string()) {
                file = item.get<std::string>();
            } else if (item.is_object() && item.contains("file") && item["file"].is_string()) {
                file = item["file"].get<std::string>();
                own = vec2_of(item, "size");
                own_pivot = vec2_of(item, "pivot");
                if (item.contains("name") && item["name"].is_string())
                    name = item["name"].get<std::string>();
            }
            if (file.empty()) continue;
            // The item's own size comes first, then the sprite's, and the file is opened for its
            // declared size only when both are missing.
            Vec2 sz = own ? *own : size ? *size : declared_size(file);
            int w = 0, h = 0;
            art::sprite_pixels(sz, ppu, bucket, w, h);
            // Without a name the item goes by its file's stem: "props/pan.svg" answers to "pan".
            if (name.empty()) name = std::filesystem::path(file).stem().string();
            const bool first = current_name.empty() ? index == current : name == current_name;
            if (!start || !shown || !first) {
                add(file, w, h);
                continue;
            }
            ArtPlacement at;
            at.m = m;
            at.size = sz;
            at.pivot = own_pivot ? *own_pivot : pivot ? *pivot : Vec2{0.5f, 0.5f};
            at.flip_x = s.value("flip_x", false);
            // The sprite drawn as the scene starts is made as the renderer will make it: only
            // the part on the screen of art reaching past it, placed as that part.
            const art::Crop crop =
                view ? art::screen_crop(sz, at.pivot, at.flip_x, m, *view, w, h) : art::Crop{};
            add(file, w, h, crop);
            if (!crop.whole()) {
                // The part is drawn with the object's matrix unchanged, so its size and pivot must
                // put it where it lay in the whole. Corners are measured from the pivot: x from -2
                // to 6 gives a width of 8 and a pivot of 0.25. The pivot may fall outside 0 to 1
                // when the part does not contain it.
                float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                art::crop_corners(sz, at.pivot, w, h, crop, x0, y0, x1, y1);
                at.size = {x1 - x0, y1 - y0};
                at.pivot = {-x0 / at.size.x, -y0 / at.size.y};
            }
            // Must come after add and crop_corners: art::key overwrites w and h with the part's
            // size, and both of those need the whole art's.
            at.key = art::key(file, w, h, crop);
            start->placed.push_back(std::move(at));
        }
    }

    void particles(const json& p) {
        auto name = p.find("preset");
        if (name == p.end() || !name->is_string()) return;
        auto it = presets.find(name->get<std::string>());
        // A preset without a sprite, or one drawn as a shape, needs no art file.
        if (it == presets.end() || it->second.sprite.empty() ||
            it->second.shape.kind != ParticleShape::kNone)
            return;
        const ParticlePreset& pr = it->second;
        // The particle's aspect comes from the art's natural size, as the renderer reads it.
        Vec2 natural{100, 100};
        std::ifstream f(art_path(pr.sprite), std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        // If no size can be read from the art, the square 100x100 stays and the aspect is 1.
        if (auto n = svg::natural_size(ss.str())) natural = *n;
        float aspect = 1;
        int w = 0, h = 0;
        art::particle_pixels(pr.size, pr.size_end, natural, ppu, aspect, w, h);
        add(pr.sprite, w, h);
    }

    void object(const json& j, const Affine& parent, bool shown) {
        // Past the bound the object is dropped together with its children and its include.
        if (!j.is_object() || ++objects > kMaxObjects) return;
        // The parent's matrix stands on the left, so a point goes through the object's own
        // transform first.
        const Affine m = parent * Affine::trs(vec_or(j, "position", {}), vec_or(j, "rotation", {}),
                                              vec_or(j, "scale", {1, 1, 1}));
        // shown is this call's own copy: clearing it reaches the children and the include but not
        // the siblings. Art of inactive objects is still collected, only without a placement.
        if (auto a = j.find("active"); a != j.end() && a->is_boolean() && !a->get<bool>())
            shown = false;
        if (auto s = j.find("sprite"); s != j.end() && s->is_object()) sprite(*s, m, shown);
        if (auto p = j.find("particles"); p != j.end() && p->is_object()) particles(*p);
        if (auto cs = j.find("children"); cs != j.end() && cs->is_array())
            for (const json& c : *cs) object(c, m, shown);
        if (auto inc = j.find("include"); inc != j.end() && inc->is_string()) {
            const std::string file = inc->get<std::string>();
            if (depth >= kMaxIncludeDepth) return;
            auto it = includes.find(file);
            if (it == includes.end()) {
                json pj;
                if (!read(file, pj)) return;
                // Only files that were read are kept here; one that failed is tried again at its
                // next use.
                it = includes.emplace(file, std::move(pj)).first;
            }
            ++depth;
            list(it->second, m, shown);
            --depth;
        }
    }

    void list(const json& root, const Affine& parent, bool shown) {
        if (!root.is_object()) return;
        if (auto objs = root.find("objects"); objs != root.end() && objs->is_array())
            for (const json& o : *objs) object(o, parent, shown);
    }
};

}  // namespace

std::vector<ArtPiece> scene_art(const std::string& data_dir, const std::string& scene_file,
                                const std::map<std::string, ParticlePreset>& presets, float ppu,
                                SceneStart* start, const Camera* view) {
    // The values are matched to Walker's fields by position, so a field added or moved there must
    // be added or moved here.
    Walker w{data_dir, presets, ppu, {}, start, view, {}, {}, 0, 0};
    json root;
    if (w.read(scene_file, root)) w.list(root, Affine{}, true);
    return {w.found.begin(), w.found.end()};
}

namespace {
std::atomic<bool> g_prefetch{true}, g_inline{false};
}  // namespace

void set_prefetch_inline(bool on) {
    g_inline = on;
}

void set_art_prefetch(bool on) {
    g_prefetch = on;
}

bool art_prefetch() {
    return g_prefetch;
}

bool prefetch_threads() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    // hardware_concurrency may give 0 when the count is unknown; that too counts as no threads.
    return !g_inline && std::thread::hardware_concurrency() > 1;
#endif
}

ArtPrefetch::ArtPrefetch(std::string data_dir, std::string scene_file,
                         std::map<std::string, ParticlePreset> presets, float ppu,
                         const Camera* view, std::set<std::string> have, ArtDiskCache* disk,
                         bool threads)
    : data_dir_(std::move(data_dir)),
      scene_file_(std::move(scene_file)),
      presets_(std::move(presets)),
      ppu_(ppu),
      view_(view ? std::optional<Camera>(*view) : std::nullopt),
      have_(std::move(have)),
      disk_(disk) {
    // Started in the body, once every member has been initialised, because run() uses them at
    // once.
    if (threads) threads_.emplace_back([this] { run(); });
}

ArtPrefetch::~ArtPrefetch() {
    // Set before joining, so each worker ends after the piece in hand. Once they are joined nobody
    // else touches done_, and it is read without the lock.
    stop_ = true;
    for (auto& t : threads_) t.join();
    for (Done& d : done_) art::release(d.ready);
}

void ArtPrefetch::read_scene() {
    SceneStart start;
    std::vector<ArtPiece> all =
        scene_art(data_dir_, scene_file_, presets_, ppu_, &start, view_ ? &*view_ : nullptr);
    for (ArtPiece& p : all) {
        // art::key changes the sizes it is given, so it gets copies; the piece must keep the whole
        // art's size for make().
        int w = p.w, h = p.h;
        std::string key = art::key(p.file, w, h, p.crop);
        if (have_.count(key)) continue;
        // keys_ and pieces_ run in parallel: index i means the same piece in both, and both are
        // appended to only here.
        keys_.push_back(std::move(key));
        pieces_.push_back(std::move(p));
    }
    size_t bytes = 0;
    for (const ArtPiece& p : pieces_) bytes += p.bytes();
    // The lists were filled without the lock because no worker runs yet. read_ is set last, under
    // the lock, which lets finished() trust pieces_ once it sees it.
    std::lock_guard lock(mutex_);
    pending_ = bytes;
    placements_ = std::move(start.placed);
    read_ = true;
}

std::vector<ArtPlacement> ArtPrefetch::take_placements() {
    std::lock_guard lock(mutex_);
    // Gives an empty list both before the scene is read and after the first successful take.
    return std::exchange(placements_, {});
}

// Runs on several threads at once, each with its own i. It only reads pieces_ and keys_, and takes
// the lock just to hand over the result, so drawing never holds up the renderer's take().
void ArtPrefetch::make(size_t i) {
    const ArtPiece& p = pieces_[i];
    std::string text;
    std::string path = p.file[0] == '/' ? p.file : data_dir_ + "/assets/art/" + p.file;
    std::ifstream f(path, std::ios::binary);
    if (f) {
        std::ostringstream ss;
        ss << f.rdbuf();
        text = ss.str();
        Done d;
        d.key = keys_[i];
        d.file = p.file;
        d.bytes = p.bytes();
        d.ready = art::make_piece(text, svg::flat_color(text), p.w, p.h, p.crop, disk_, d.note);
        // A piece that fails is left to the scene's own drawing, which reports it.
        std::lock_guard lock(mutex_);
        // A failed piece never reaches take(), so its bytes must leave pending_ here.
        if (d.ready.surface)
            done_.push_back(std::move(d));
        else
            pending_ -= p.bytes();
    } else {
        std::lock_guard lock(mutex_);
        pending_ -= p.bytes();
    }
    // Raised for failures too, and only after the result is in done_; otherwise finished() could
    // answer true with a piece still on its way.
    ++made_;
}

void ArtPrefetch::run() {
    read_scene();
    auto work = [this] {
        // The atomic increment gives each index to one thread. stop_ is looked at between pieces,
        // never within one.
        for (size_t i = next_++; i < pieces_.size() && !stop_; i = next_++) make(i);
    };
    // This thread is one of the helpers, so the loop below starts at 1: with 8 cores and 10 pieces
    // the least of 3, 7 and 10 is 3, and two more threads are started.
    const size_t helpers = std::min<size_t>(
        {kMaxThreads, std::max(1u, std::thread::hardware_concurrency() - 1), pieces_.size()});
    std::vector<std::thread> more;
    for (size_t i = 1; i < helpers; ++i) more.emplace_back(work);
    work();
    for (auto& t : more) t.join();
}

void ArtPrefetch::step(int n) {
    // With workers running this does nothing, since they share next_ and read the scene
    // themselves.
    if (!threads_.empty()) return;
    if (!read_) read_scene();
    for (int k = 0; k < n && next_ < pieces_.size(); ++k) make(next_++);
}

std::vector<ArtPrefetch::Done> ArtPrefetch::take(size_t n, size_t max_bytes) {
    std::lock_guard lock(mutex_);
    std::vector<Done> out;
    // The byte limit is tested before each piece is added, so the last may pass it: with a limit
    // of 100 and pieces of 60 bytes, two go. A piece larger than the limit therefore still gets
    // through instead of blocking the queue.
    size_t k = 0, bytes = 0;
    while (k < std::min(n, done_.size()) && bytes < max_bytes) bytes += done_[k++].bytes;
    out.insert(out.end(), std::make_move_iterator(done_.begin()),
               std::make_move_iterator(done_.begin() + long(k)));
    done_.erase(done_.begin(), done_.begin() + long(k));
    taken_ += k;
    for (const Done& d : out) pending_ -= d.bytes;
    return out;
}

std::vector<ArtPrefetch::Done> ArtPrefetch::take_all() {
    if (threads_.empty()) {
        step(int(1u << 30));
    } else {
        // Joined before the lock is taken in take(), as the workers need it to hand over their
        // pieces. Clearing the list keeps the destructor from joining them again.
        for (auto& t : threads_) t.join();
        threads_.clear();
    }
    return take(size_t(-1));
}

size_t ArtPrefetch::pending_bytes() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

bool ArtPrefetch::finished() const {
    std::lock_guard lock(mutex_);
    // read_ is asked first: before the scene is read, no pieces and none made would look like the
    // end.
    return read_ && made_ == pieces_.size() && done_.empty();
}

}  // namespace sk
