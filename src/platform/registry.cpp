#include "platform/registry.hpp"

#include <nlohmann/json.hpp>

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

std::vector<std::string> Registry::names() const {
    std::vector<std::string> n;
    for (auto& [k, v] : by_name_) n.push_back(k);
    return n;
}

namespace detail {

using nlohmann::json;

static SceneError wrong(const char* expected, const json& j) {
    return SceneError(std::string("expected ") + expected + ", got " + j.dump());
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
    if (!j.is_number()) throw wrong("a number", j);
    f = j.get<float>();
}

void set_field_value(std::string& f, const json& j, const ObjectResolver&) {
    if (!j.is_string()) throw wrong("a string", j);
    f = j.get<std::string>();
}

void set_field_value(Obj& f, const json& j, const ObjectResolver& r) {
    if (j.is_null()) {
        f = Obj();
        return;
    }
    if (!j.is_string()) throw wrong("an object name", j);
    f = r(j.get<std::string>());
    if (!f) throw SceneError("no object named \"" + j.get<std::string>() + "\" in this file");
}

void set_field_value(std::vector<Obj>& f, const json& j, const ObjectResolver& r) {
    if (!j.is_array()) throw wrong("a list of object names", j);
    f.clear();
    for (auto& e : j) {
        Obj o;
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
    for (auto& e : j)
        if (!e.is_number()) throw wrong("[x, y, z]", j);
    f = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
}

int enum_index(const json& j, const std::vector<std::string>& names) {
    if (j.is_string())
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == j.get<std::string>()) return static_cast<int>(i);
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
    throw SceneError("expected one of " + list + ", got " + j.dump());
}

}  // namespace detail
}  // namespace sk
