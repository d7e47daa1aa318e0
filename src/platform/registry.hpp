#pragma once
// The class registry: every game class registers its exact name, its public operations (with
// the kind of their argument) and its authored fields. Scene files create classes, set fields
// and bind buttons and tween completions to {object, class, op, arg} through it.
//
//   reg.add<SceneFour>("SceneFour")
//       .field("bowls", &SceneFour::bowls)
//       .op("next", &SceneFour::next)
//       .op("bowl_cg", &SceneFour::bowl_cg);   // void bowl_cg(const std::string& sprite)

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/behaviour.hpp"

namespace sk {

enum class ArgKind { None, Sprite, Int, Float, Object };
enum class FieldKind { Bool, Int, Float, String, Enum, Object, ObjectList, StringList, Vec3 };
/// How a class takes the pointer: not at all, a tap (only the press counts), or a drag (press,
/// steps, let go).
enum class Touch { None, Tap, Drag };

const char* to_string(ArgKind k);

struct Arg {
    ArgKind kind = ArgKind::None;
    std::string s;  // sprite name
    int32_t i = 0;
    float f = 0;
    Obj o;
};

/// A button's or a tween completion's call: object name, class, op and argument.
struct Binding {
    std::string object;
    std::string cls;
    std::string op;
    Arg arg;
    ObjectId resolved;  // the object found at load time, if any
};

/// Turns the name of an object of the file being loaded into a handle.
using ObjectResolver = std::function<Obj(const std::string& name)>;

/// Raised by field setters and by the loader; the message names the file and the JSON path.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FieldDesc {
    std::string name;
    FieldKind kind;
    std::vector<std::string> enum_names;
    /// Sets the field from JSON; throws SceneError (with a message without the file) on a wrong
    /// value.
    std::function<void(Behaviour&, const nlohmann::json&, const ObjectResolver&)> set;
};

struct OpDesc {
    std::string name;
    ArgKind arg;
    std::function<void(Behaviour&, const Arg&)> call;
};

struct ClassDesc {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> make;
    /// Copies an instance with its field values (copies of templates); fresh when not copyable.
    std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone;
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;
    bool needs_collider = false;
    Touch touch = Touch::None;

    const FieldDesc* field(const std::string& n) const;
    const OpDesc* op(const std::string& n) const;
};

namespace detail {
void set_field_value(bool& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(int32_t& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(float& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(std::string& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(Obj& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(std::vector<Obj>& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(std::vector<std::string>& f, const nlohmann::json& j, const ObjectResolver&);
void set_field_value(Vec3& f, const nlohmann::json& j, const ObjectResolver&);
int enum_index(const nlohmann::json& j, const std::vector<std::string>& names);

template <class F>
constexpr FieldKind field_kind() {
    if constexpr (std::is_same_v<F, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<F, int32_t>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<F, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<F, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<F, Obj>)
        return FieldKind::Object;
    else if constexpr (std::is_same_v<F, std::vector<Obj>>)
        return FieldKind::ObjectList;
    else if constexpr (std::is_same_v<F, std::vector<std::string>>)
        return FieldKind::StringList;
    else if constexpr (std::is_same_v<F, Vec3>)
        return FieldKind::Vec3;
    else
        static_assert(sizeof(F) == 0, "unsupported field type");
}
}  // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassDesc& d) : d_(d) {}

    template <class F>
    ClassBuilder& field(const std::string& name, F T::*member) {
        d_.fields.push_back(
            FieldDesc{name,
                      detail::field_kind<F>(),
                      {},
                      [member](Behaviour& b, const nlohmann::json& j, const ObjectResolver& r) {
                          detail::set_field_value(static_cast<T&>(b).*member, j, r);
                      }});
        return *this;
    }

    /// An enum field authored by the names of its values, in order.
    template <class E>
    ClassBuilder& enum_field(const std::string& name, E T::*member,
                             std::vector<std::string> names) {
        auto names_copy = names;
        d_.fields.push_back(FieldDesc{
            name, FieldKind::Enum, std::move(names),
            [member, names_copy](Behaviour& b, const nlohmann::json& j, const ObjectResolver&) {
                static_cast<T&>(b).*member = static_cast<E>(detail::enum_index(j, names_copy));
            }});
        return *this;
    }

    ClassBuilder& op(const std::string& name, void (T::*fn)()) {
        d_.ops.push_back(
            {name, ArgKind::None, [fn](Behaviour& b, const Arg&) { (static_cast<T&>(b).*fn)(); }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(const std::string&)) {
        d_.ops.push_back({name, ArgKind::Sprite,
                          [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.s); }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(int32_t)) {
        d_.ops.push_back({name, ArgKind::Int,
                          [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.i); }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(float)) {
        d_.ops.push_back({name, ArgKind::Float,
                          [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.f); }});
        return *this;
    }
    ClassBuilder& op(const std::string& name, void (T::*fn)(Obj)) {
        d_.ops.push_back({name, ArgKind::Object,
                          [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.o); }});
        return *this;
    }

    /// Attaching the class adds a box collider when the object has none (drag and tap classes).
    ClassBuilder& needs_collider() {
        d_.needs_collider = true;
        return *this;
    }

    /// A class a finger presses: access mode offers the objects carrying it.
    ClassBuilder& touch(Touch t) {
        d_.touch = t;
        return *this;
    }

private:
    ClassDesc& d_;
};

class Registry {
public:
    template <class T>
    ClassBuilder<T> add(const std::string& name) {
        auto d = std::make_unique<ClassDesc>();
        d->name = name;
        d->type = typeid(T);
        d->make = [] { return std::unique_ptr<Behaviour>(new T()); };
        d->clone = [](const Behaviour& b) {
            if constexpr (std::is_copy_constructible_v<T>)
                return std::unique_ptr<Behaviour>(new T(static_cast<const T&>(b)));
            else
                return std::unique_ptr<Behaviour>(new T());
        };
        ClassDesc& ref = *d;
        if (by_name_.count(name)) throw std::logic_error("class registered twice: " + name);
        by_type_[ref.type] = &ref;
        by_name_[name] = std::move(d);
        return ClassBuilder<T>(ref);
    }

    const ClassDesc* find(const std::string& name) const;
    const ClassDesc* find(std::type_index t) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::unique_ptr<ClassDesc>> by_name_;
    std::map<std::type_index, ClassDesc*> by_type_;
};

/// Game classes register themselves from their own .cpp file:
///   static sk::AutoRegister reg([](sk::Registry& r) { r.add<SceneFour>("SceneFour").op(...); });
/// Every Engine applies every registration when it is made.
using Registration = void (*)(Registry&);
std::vector<Registration>& registrations();
struct AutoRegister {
    explicit AutoRegister(Registration r) { registrations().push_back(r); }
};

}  // namespace sk
