/*
 * Backs the class registry: lookups of classes, fields and operations by name or type, and the
 * setters that turn a JSON value into a typed field. ClassBuilder wraps a setter in each
 * FieldDesc, and the scene loader calls it once the objects of the file exist. A setter that meets
 * a wrong value throws SceneError with a message that names neither file nor path; the loader adds
 * both.
 */
#include "platform/registry.hpp"

#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/data_files.hpp"
#include "platform/engine.hpp"

namespace sk {

const char* to_string(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Sprite:
            return "sprite";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

// The list is a function-local static because AutoRegister objects push into it during static
// initialisation, whose order across .cpp files is not fixed. The first call creates it, whichever
// file comes first.
std::vector<Registration>& registrations() {
    static std::vector<Registration> r;
    return r;
}

const FieldDesc* ClassDesc::field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpDesc* ClassDesc::op(const std::string& n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const ClassDesc* Registry::find(const std::string& name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const ClassDesc* Registry::find(std::type_index t) const {
    auto it = by_type_.find(t);
    return it == by_type_.end() ? nullptr : it->second;
}

// Sorted by name, since by_name_ is an ordered map.
std::vector<std::string> Registry::names() const {
    std::vector<std::string> n;
    for (auto& [k, v] : by_name_) n.push_back(k);
    return n;
}

namespace detail {

using nlohmann::json;

static SceneError wrong(const char* expected, const json& j) {
    return SceneError(std::string("expected ") + expected + ", got " + json_excerpt(j));
}

void set_field_value(bool& f, const json& j, const ObjectResolver&) {
    if (!j.is_boolean()) throw wrong("a bool", j);
    f = j.get<bool>();
}

void set_field_value(int32_t& f, const json& j, const ObjectResolver&) {
    if (!j.is_number_integer()) throw wrong("an integer", j);
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw wrong("a 32-bit integer", j);
    f = static_cast<int32_t>(v);
}

void set_field_value(float& f, const json& j, const ObjectResolver&) {
    // The negated comparison also refuses NaN, and 1e39 is refused because it lies above FLT_MAX.
    if (!j.is_number() || !(std::fabs(j.get<double>()) <= FLT_MAX)) throw wrong("a number", j);
    f = static_cast<float>(j.get<double>());
}

void set_field_value(std::string& f, const json& j, const ObjectResolver&) {
    if (!j.is_string()) throw wrong("a string", j);
    f = j.get<std::string>();
}

// JSON null clears the handle, while a name the resolver cannot find is an error, so a misspelt
// object is not read as "none".
void set_field_value(Obj& f, const json& j, const ObjectResolver& r) {
    if (j.is_null()) {
        f = Obj();
        return;
    }
    if (!j.is_string()) throw wrong("an object name", j);
    f = r(j.get<std::string>());
    if (!f)
        throw SceneError("no object named \"" + text_excerpt(j.get<std::string>()) +
                         "\" in this file");
}

void set_field_value(std::vector<Obj>& f, const json& j, const ObjectResolver& r) {
    if (!j.is_array()) throw wrong("a list of object names", j);
    f.clear();
    for (auto& e : j) {
        Obj o;
        // Each entry follows the single-object rules, so a null entry stays in the list as an
        // empty handle.
        set_field_value(o, e, r);
        f.push_back(o);
    }
}

void set_field_value(std::vector<std::string>& f, const json& j, const ObjectResolver&) {
    if (!j.is_array()) throw wrong("a list of strings", j);
    f.clear();
    for (auto& e : j) {
        if (!e.is_string()) throw wrong("a list of strings", j);
        f.push_back(e.get<std::string>());
    }
}

void set_field_value(Vec3& f, const json& j, const ObjectResolver&) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) throw wrong("[x, y, z]", j);
    float v[3] = {0, 0, 0};
    // The float setter ignores its resolver, so an empty one will do. [1, 2] gives z = 0.
    for (size_t i = 0; i < j.size(); ++i) set_field_value(v[i], j[i], ObjectResolver());
    f = {v[0], v[1], v[2]};
}

// Returns the position in names, which enum_field casts to the enum: with {"red", "blue"}, "blue"
// gives 1. The names must therefore follow enumerators that count up from 0.
int enum_index(const json& j, const std::vector<std::string>& names) {
    if (j.is_string())
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == j.get<std::string>()) return static_cast<int>(i);
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
    throw SceneError("expected one of " + list + ", got " + json_excerpt(j));
}

}  // namespace detail
}  // namespace sk
