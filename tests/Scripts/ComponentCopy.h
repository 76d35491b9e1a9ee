#pragma once
// Copy against fresh: runs one scene twice, with the same seed, to tell whether a copy of a
// running component behaves as a newly made component with the same settings would.
//
//   copy   the subject's object is built and run for a while, then copied (World::Instantiate);
//   fresh  the same, except that at the moment of the copy a second subject, built by the same
//          code from the start but kept inactive until then, is posed as the copy would be and
//          brought to life: a new component with the same settings in the same place.
//
// Both runs then go on for the same frames with the same calls made on both subjects. With one
// seeded engine random and the same callbacks in the same order, the runs draw the same numbers,
// so everything the subjects show (their read-only views, the objects and transforms they write,
// the log) must agree line for line when the copy is fresh; run state carried into the copy, or
// a copy that reaches into the original, shows up as the first line where the runs part.
//
// Values are described as text: floats in their shortest round-trip form, references by place
// (a path inside the subject's hierarchy, or the object outside it).

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "support/WorldFixture.h"

namespace copytest {

constexpr float kFrame = 0.05f;  // seconds per frame
constexpr std::uint32_t kSeed = 20240614;

// ---- places of references ----------------------------------------------------------------------

// Names what a handle refers to, relative to one subject's hierarchy: "@" and the child indices
// from the subject's root ("@/1/0"), with "#k" for the k-th component of that object (#0 being
// its transform); anything outside by identity (the handle) or by its name, as chosen.
class Places {
  public:
    enum class Outside { ByHandle, ByName };

    Places(const platform::SceneObject& root, Outside outside) : outside_(outside) {
        Walk(root, "@");
    }
    // Nothing inside: every object by its name.
    Places() = default;

    std::string Of(platform::Handle h) const {
        if (h.index == 0) return "none";
        if (auto it = inside_.find(Key(h)); it != inside_.end()) return it->second;
        if (outside_ == Outside::ByHandle)
            return "out:" + std::to_string(h.index) + "." + std::to_string(h.generation);
        const platform::Object* o = platform::Ref<platform::Object>::FromHandle(h).Get();
        if (!o) return "missing";
        if (auto* c = dynamic_cast<const platform::Component*>(o)) {
            const auto& list = c->GetSceneObject().Components();
            for (std::size_t k = 0; k < list.size(); ++k)
                if (list[k].get() == c)
                    return "'" + c->GetSceneObject().Name() + "'#" + std::to_string(k);
        }
        return "'" + o->Name() + "'";
    }

  private:
    static std::uint64_t Key(platform::Handle h) {
        return (std::uint64_t(h.generation) << 32) | h.index;
    }
    void Walk(const platform::SceneObject& o, const std::string& path) {
        inside_[Key(o.GetHandle())] = path;
        const auto& list = o.Components();
        for (std::size_t k = 0; k < list.size(); ++k)
            inside_[Key(list[k]->GetHandle())] = path + "#" + std::to_string(k);
        const platform::Transform& t = o.GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            Walk(t.GetChild(i)->GetSceneObject(), path + "/" + std::to_string(i));
    }

    Outside outside_ = Outside::ByName;
    std::map<std::uint64_t, std::string> inside_;
};

// ---- values as text ----------------------------------------------------------------------------

template <class T>
inline constexpr bool kIsRef = false;
template <class T>
inline constexpr bool kIsRef<platform::Ref<T>> = true;
template <class T>
inline constexpr bool kIsVector = false;
template <class T, class A>
inline constexpr bool kIsVector<std::vector<T, A>> = true;
template <class T>
inline constexpr bool kIsEventList = false;
template <class... A>
inline constexpr bool kIsEventList<platform::BasicEventList<A...>> = true;
template <class>
inline constexpr bool kUnknown = false;

template <class V>
void Put(std::string& out, const V& v, const Places& places) {
    using platform::ToText;
    if constexpr (std::is_same_v<V, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_enum_v<V>) {
        out += std::to_string(static_cast<long long>(v));
    } else if constexpr (std::is_integral_v<V>) {
        out += std::to_string(v);
    } else if constexpr (std::is_floating_point_v<V>) {
        out += ToText(v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        out += "\"" + v + "\"";
    } else if constexpr (kIsRef<V>) {
        out += places.Of(v.GetHandle());
    } else if constexpr (kIsVector<V>) {
        out += "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            Put(out, v[i], places);
        }
        out += "]";
    } else if constexpr (kIsEventList<V>) {
        // The calls' targets are private to the list; the scenes show where calls land.
        out += v.IsSet() ? "calls:" + std::to_string(v.Count()) : "absent";
    } else if constexpr (std::is_same_v<V, platform::ValueCurve>) {
        out += "curve[";
        for (const platform::Keyframe& k : v.Keys())
            out += ToText(k.time) + ":" + ToText(k.value) + "/" + ToText(k.inTangent) + "/" +
                   ToText(k.outTangent) + " ";
        out += "]";
    } else if constexpr (std::is_same_v<V, platform::Vector2>) {
        out += "(" + ToText(v.x) + ", " + ToText(v.y) + ")";
    } else if constexpr (std::is_same_v<V, platform::Vector3>) {
        out += "(" + ToText(v.x) + ", " + ToText(v.y) + ", " + ToText(v.z) + ")";
    } else if constexpr (std::is_same_v<V, platform::Quaternion>) {
        out +=
            "q(" + ToText(v.x) + ", " + ToText(v.y) + ", " + ToText(v.z) + ", " + ToText(v.w) + ")";
    } else if constexpr (std::is_same_v<V, platform::Color>) {
        out += "rgba(" + ToText(v.r) + ", " + ToText(v.g) + ", " + ToText(v.b) + ", " +
               ToText(v.a) + ")";
    } else {
        static_assert(kUnknown<V>, "describe this setting type here");
    }
}

// Labelled values on one line: Fields(places)("sitting", s)("pos", p).Text().
class Fields {
  public:
    explicit Fields(const Places& places) : places_(places) {}
    template <class V>
    Fields& operator()(const char* label, const V& v) {
        if (!text_.empty()) text_ += " ";
        text_ += label;
        text_ += "=";
        Put(text_, v, places_);
        return *this;
    }
    const std::string& Text() const { return text_; }

  private:
    const Places& places_;
    std::string text_;
};

// Calls f on each field of an aggregate settings struct, in declared order.
template <class S, class F>
void ForEachField(const S& s, F&& f) {
    constexpr std::size_t n = platform::detail::FieldCount<S>();
    auto each = [&](const auto&... x) { (f(x), ...); };
    // clang-format off
    if constexpr (n == 1) { const auto& [a] = s; each(a); }
    else if constexpr (n == 2) { const auto& [a, b] = s; each(a, b); }
    else if constexpr (n == 3) { const auto& [a, b, c] = s; each(a, b, c); }
    else if constexpr (n == 4) { const auto& [a, b, c, d] = s; each(a, b, c, d); }
    else if constexpr (n == 5) { const auto& [a, b, c, d, e] = s; each(a, b, c, d, e); }
    else if constexpr (n == 6) { const auto& [a, b, c, d, e, g] = s; each(a, b, c, d, e, g); }
    else if constexpr (n == 7) { const auto& [a, b, c, d, e, g, h] = s; each(a, b, c, d, e, g, h); }
    else if constexpr (n == 8) {
        const auto& [a, b, c, d, e, g, h, i] = s; each(a, b, c, d, e, g, h, i); }
    else if constexpr (n == 9) {
        const auto& [a, b, c, d, e, g, h, i, j] = s; each(a, b, c, d, e, g, h, i, j); }
    else if constexpr (n == 10) {
        const auto& [a, b, c, d, e, g, h, i, j, k] = s; each(a, b, c, d, e, g, h, i, j, k); }
    else if constexpr (n == 11) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l] = s;
        each(a, b, c, d, e, g, h, i, j, k, l); }
    else if constexpr (n == 12) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m); }
    else if constexpr (n == 13) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o); }
    else if constexpr (n == 14) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p); }
    else if constexpr (n == 15) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p, q] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p, q); }
    else if constexpr (n == 16) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r); }
    else if constexpr (n == 17) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t); }
    else if constexpr (n == 18) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t, u] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t, u); }
    else if constexpr (n == 19) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t, u, v] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t, u, v); }
    else if constexpr (n == 20) {
        const auto& [a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t, u, v, w] = s;
        each(a, b, c, d, e, g, h, i, j, k, l, m, o, p, q, r, t, u, v, w); }
    else static_assert(n <= 20, "extend ForEachField for settings structs this long");
    // clang-format on
}

// Every setting of T, each with the name its editor table gives it.
template <class T>
std::string DescribeSettings(const T& object, const Places& places) {
    if constexpr (!platform::HasSettings<T>) {
        return "no settings";
    } else {
        static_assert(!platform::HasSettingsBase<T>, "describe the base level too");
        const auto table = T::EditorSettings();
        std::string out;
        std::size_t i = 0;
        ForEachField(static_cast<const typename T::Settings&>(object), [&](const auto& field) {
            out += std::string(i < table.size() ? table[i].name : "?") + "=";
            Put(out, field, places);
            out += "; ";
            ++i;
        });
        return out;
    }
}

// ---- the scenes --------------------------------------------------------------------------------

// The surroundings of a scene (camera, room kit, assets, templates...), kept by name.
class Env {
  public:
    explicit Env(platform::World& w) : world(w) {}
    platform::World& world;

    template <class T>
    T& Keep(const std::string& name, T& object) {
        named_[name] = platform::Ref<platform::Object>(static_cast<platform::Object*>(&object));
        return object;
    }
    template <class T>
    T& Get(const std::string& name) const {
        auto it = named_.find(name);
        T* t = it == named_.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
        if (!t) throw std::logic_error("the scene keeps no live '" + name + "' of that type");
        return *t;
    }

  private:
    std::map<std::string, platform::Ref<platform::Object>> named_;
};

// The subjects' roots: the original, and the copy or the fresh one once it is there.
struct Subjects {
    platform::SceneObject* original = nullptr;
    platform::SceneObject* second = nullptr;

    // Each subject that exists, with the name the trace gives it.
    std::vector<std::pair<std::string, platform::SceneObject*>> Named() const {
        std::vector<std::pair<std::string, platform::SceneObject*>> out{{"original", original}};
        if (second) out.emplace_back("second", second);
        return out;
    }
};

// One type's scene. The typed form (Scenario<T>) is turned into a Row by Case().
struct Row {
    std::string name;
    int framesBefore = 0;  // frames the original runs alone
    int framesAfter = 0;   // frames both run
    std::function<void(Env&)> setup;
    // Builds a subject: its object (under `parent` when given) with everything in its hierarchy.
    std::function<platform::SceneObject&(Env&, platform::Transform* parent)> build;
    // Calls on the subjects and the scene before frame `frame` (0-based) is stepped.
    std::function<void(Env&, int frame, const Subjects&)> drive;
    // What one subject shows, as text.
    std::function<std::string(const platform::SceneObject& root, Env&)> observe;
    // What the scene as a whole shows, as text (effects no subject keeps a view of).
    std::function<std::string(Env&)> observeScene;
    // The subject's settings, with outside references by identity.
    std::function<std::string(const platform::SceneObject& root)> settings;
};

inline std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << row.name;
}

template <class T>
struct Scenario {
    int framesBefore = 20;
    int framesAfter = 40;
    std::function<void(Env&)> setup = [](Env&) {};
    std::function<platform::SceneObject&(Env&, platform::Transform*)> build;
    std::function<void(Env&, int, const Subjects&)> drive = [](Env&, int, const Subjects&) {};
    // The subject's own views and effects; `places` names references relative to its root.
    std::function<std::string(const T&, const platform::SceneObject&, const Places&, Env&)>
        observe = [](const T&, const platform::SceneObject&, const Places&, Env&) {
            return std::string();
        };
    std::function<std::string(Env&)> observeScene = [](Env&) { return std::string(); };
    // Where T sits in a subject: by default the first T on its root or below.
    std::function<const T*(const platform::SceneObject&)> find =
        [](const platform::SceneObject& root) { return root.GetComponentInChildren<T>(true); };
};

template <class T>
Row Case(std::string name, Scenario<T> s) {
    Row row;
    row.name = std::move(name);
    row.framesBefore = s.framesBefore;
    row.framesAfter = s.framesAfter;
    row.setup = s.setup;
    row.build = s.build;
    row.drive = s.drive;
    row.observeScene = s.observeScene;
    row.observe = [find = s.find, observe = s.observe](const platform::SceneObject& root,
                                                       Env& env) {
        const T* t = find(root);
        if (!t) return std::string("gone");
        const Places places(root, Places::Outside::ByName);
        std::string out;
        if constexpr (std::is_base_of_v<platform::Component, T>)
            out =
                Fields(places)("started", t->HasStarted())("live", t->IsActiveAndEnabled()).Text() +
                " ";
        return out + observe(*t, root, places, env);
    };
    row.settings = [find = s.find](const platform::SceneObject& root) {
        const T* t = find(root);
        return t ? DescribeSettings(*t, Places(root, Places::Outside::ByHandle)) : "gone";
    };
    return row;
}

// ---- the two runs ------------------------------------------------------------------------------

enum class Second { Copy, Fresh };

struct Outcome {
    std::string originalAtCopy;    // the original's observation just before the copy
    std::string secondAtBirth;     // the second's observation as soon as it is there
    std::string originalSettings;  // just before the copy, relative to the original
    std::string secondSettings;    // as soon as it is there, relative to the second
    // "frame who: observation", whenever an observation changed after a frame.
    std::vector<std::string> trace;
    // Every log line from the moment of the copy on: level, game time, text.
    std::vector<std::string> log;
};

namespace detail {

// Gives the fresh subject the scene state the copy would have: local poses, active and enabled
// flags of the objects both hierarchies have (those the builder made; objects that the original
// made while running exist only in a copy).
inline void Align(platform::SceneObject& fresh, const platform::SceneObject& original) {
    platform::Transform& ft = fresh.GetTransform();
    const platform::Transform& ot = original.GetTransform();
    ft.SetLocalPosition(ot.LocalPosition());
    ft.SetLocalRotation(ot.LocalRotation());
    ft.SetLocalScale(ot.LocalScale());
    fresh.SetActive(original.ActiveSelf());
    const auto& fc = fresh.Components();
    const auto& oc = original.Components();
    for (std::size_t k = 0; k < fc.size() && k < oc.size(); ++k) {
        auto* fb = dynamic_cast<platform::Behaviour*>(fc[k].get());
        auto* ob = dynamic_cast<const platform::Behaviour*>(oc[k].get());
        if (fb && ob) fb->SetEnabled(ob->IsEnabled());
    }
    for (int i = 0; i < ft.ChildCount() && i < ot.ChildCount(); ++i)
        Align(ft.GetChild(i)->GetSceneObject(), ot.GetChild(i)->GetSceneObject());
}

inline std::string LogLine(const platform::LogEntry& e) {
    return std::string(platform::LevelName(e.level)) + " @" + platform::ToFixed(e.gameTime, 3) +
           " " + e.text;
}

}  // namespace detail

inline Outcome Run(const Row& row, Second how) {
    testing_support::LogCapture log;
    Outcome out;
    platform::World world(kSeed);
    Env env(world);
    row.setup(env);
    platform::SceneObject& original = row.build(env, nullptr);
    platform::SceneObject* fresh = nullptr;
    platform::SceneObject* holder = nullptr;
    if (how == Second::Fresh) {
        // Built now, like the original, but no callback reaches it until it is brought to life.
        holder = &world.CreateObject("Holder");
        holder->SetActive(false);
        fresh = &row.build(env, &holder->GetTransform());
    }

    Subjects subjects{&original, nullptr};
    std::map<std::string, std::string> last;
    auto note = [&](int frame, const std::string& who, const std::string& now) {
        std::string& before = last[who];
        if (now == before) return;
        before = now;
        out.trace.push_back(std::to_string(frame) + " " + who + ": " + now);
    };
    std::size_t mark = 0;
    for (int frame = 0; frame < row.framesBefore + row.framesAfter; ++frame) {
        if (frame == row.framesBefore) {
            out.originalAtCopy = row.observe(original, env);
            out.originalSettings = row.settings(original);
            mark = log.Entries().size();
            if (how == Second::Copy) {
                subjects.second = &world.Instantiate(original);
            } else {
                detail::Align(*fresh, original);
                fresh->SetName(original.Name() + "(Clone)");
                fresh->GetTransform().SetParent(nullptr, false);
                subjects.second = fresh;
            }
            out.secondAtBirth = row.observe(*subjects.second, env);
            out.secondSettings = row.settings(*subjects.second);
        }
        row.drive(env, frame, subjects);
        world.Step(kFrame);
        note(frame, "original", row.observe(original, env));
        if (subjects.second) note(frame, "second", row.observe(*subjects.second, env));
        note(frame, "scene", row.observeScene(env));
    }
    for (std::size_t i = mark; i < log.Entries().size(); ++i)
        out.log.push_back(detail::LogLine(log.Entries()[i]));
    return out;
}

// The first place where two texts lists part, with a little context; empty when they agree.
inline std::string FirstDifference(const std::vector<std::string>& copied,
                                   const std::vector<std::string>& fresh) {
    std::size_t i = 0;
    while (i < copied.size() && i < fresh.size() && copied[i] == fresh[i]) ++i;
    if (i == copied.size() && i == fresh.size()) return {};
    std::string out = "first difference at line " + std::to_string(i) + "\n";
    for (std::size_t k = i >= 2 ? i - 2 : 0; k < i; ++k) out += "  both:  " + copied[k] + "\n";
    out += "  copy:  " + (i < copied.size() ? copied[i] : std::string("(ends)")) + "\n";
    out += "  fresh: " + (i < fresh.size() ? fresh[i] : std::string("(ends)")) + "\n";
    return out;
}

}  // namespace copytest
