#pragma once
// Editor settings: what a scene author sets on a component, and the one rule by which every
// component is copied.
//
// A component keeps its editor settings in a settings struct of its own, which it inherits and
// names as `Settings`, and describes every field of it once, in the editor's order, in a table:
//
//     struct WallEyeSpawnerSettings {           // an aggregate: public fields, their defaults,
//         int maxSpawnCount = 12;               // no constructors, no base classes
//         ...
//     };
//     class WallEyeSpawner : public platform::Behaviour, public WallEyeSpawnerSettings {
//       public:
//         using Settings = WallEyeSpawnerSettings;
//         static std::span<const platform::SettingInfo> EditorSettings();
//         ...
//     };
//
//     // in the .cpp
//     using S = WallEyeSpawnerSettings;
//     constexpr auto kSettings = platform::SettingsTable<S>(
//         platform::Setting<&S::maxSpawnCount>("maxSpawnCount", "=== スポーン数 ===",
//                                              "最大スポーン数", platform::AtLeast(0)),
//         ...);
//
// SettingsTable refuses to compile a table that misses a field, names one twice or names a field
// of another struct. A state behaviour declares its settings the same way.
//
// What the engine does with them, for every component alike:
//   - Copy (World::Instantiate; an Animator's copy of its state behaviours): the copy is a newly
//     made object of the same type whose settings are assigned from the original's. Everything
//     else (run state, records, routines) is that of a new object. Types without a settings
//     struct have nothing to copy.
//   - Remap: after a hierarchy is copied, every reference among a copy's settings that names an
//     object of the copied hierarchy is pointed at that object's copy (Object.h, ReferenceMap).
//   - Validation, once the editor's values are in (AddComponent's init has run) and before the
//     creation callback: a number the setting does not accept becomes what the editor would
//     have let the author set: a non-finite value the setting's default, a finite one beyond
//     a limit the nearest accepted value (the default below an exclusive least value). Each
//     replacement is logged once, as a warning that names the component, its object and the
//     setting. Values set by code after creation are not validated again. A SettingsEditor
//     (below), when one is installed, has its say right before validation.

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Editor.h"
#include "platform/core/EventList.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/ValueCurve.h"

namespace platform {

// ---- limits
// --------------------------------------------------------------------------------------

// An editor slider: shown between the two values, and nothing outside them is accepted.
struct Slider {
    float min;
    float max;
};
constexpr SettingLimits AtLeast(double min) {
    return {.min = min};
}
constexpr SettingLimits AtMost(double max) {
    return {.max = max};
}
constexpr SettingLimits Between(double min, double max) {
    return {.min = min, .max = max};
}
// Only values greater than `min`.
constexpr SettingLimits Above(double min) {
    return {.min = min, .minExclusive = true};
}

// What kind of number a field holds: none, a whole number, a real number, or a vector or colour
// of real numbers.
enum class NumberKind : std::uint8_t { None, Integer, Real, Components };

struct SettingField {
    const void* owner;  // identifies the settings struct (detail::kSettingsTag<S>)
    // Brings the field back within `limits`. Returns whether it changed anything, with the value
    // before and after as texts.
    bool (*validate)(void* settings, const void* defaults, const SettingLimits& limits,
                     std::string& before, std::string& after);  // nullptr: nothing to check
    void (*remap)(void* settings, const ReferenceMap& map);     // nullptr: holds no references
    NumberKind number = NumberKind::None;
    // Writes one number into a numeric field, as typed into the editor: into every component of
    // a vector or colour; into a whole number truncated toward zero and held to its type's range
    // (NaN as 0). Not validated. nullptr for fields that hold no number.
    void (*assignNumber)(void* settings, double value) = nullptr;
};

// ---- which setting types hold references -------------------------------------------------------

// Types that hold no reference to an object; specialise it for a plain type of your own.
template <class T>
inline constexpr bool kHoldsNoReferences =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>;
template <>
inline constexpr bool kHoldsNoReferences<std::string> = true;
template <>
inline constexpr bool kHoldsNoReferences<Vector2> = true;
template <>
inline constexpr bool kHoldsNoReferences<Vector3> = true;
template <>
inline constexpr bool kHoldsNoReferences<Quaternion> = true;
template <>
inline constexpr bool kHoldsNoReferences<Color> = true;
template <>
inline constexpr bool kHoldsNoReferences<Color32> = true;
template <>
inline constexpr bool kHoldsNoReferences<Rect> = true;
template <>
inline constexpr bool kHoldsNoReferences<ValueCurve> = true;
template <class E, class A>
inline constexpr bool kHoldsNoReferences<std::vector<E, A>> = kHoldsNoReferences<E>;
template <class E>
inline constexpr bool kHoldsNoReferences<std::optional<E>> = kHoldsNoReferences<E>;

// A type of your own that holds references gives itself `void RemapReferences(const
// ReferenceMap&)`.
template <class T>
concept RemapsItself = requires(T& t, const ReferenceMap& m) {
    t.RemapReferences(m);
};

template <class T>
inline constexpr bool kHoldsReferences = RemapsItself<T>;
template <class T>
inline constexpr bool kHoldsReferences<Ref<T>> = true;
template <class... A>
inline constexpr bool kHoldsReferences<BasicEventList<A...>> = true;
template <class E, class A>
inline constexpr bool kHoldsReferences<std::vector<E, A>> = kHoldsReferences<E>;
template <class E>
inline constexpr bool kHoldsReferences<std::optional<E>> = kHoldsReferences<E>;

template <class... A>
void RemapReferences(BasicEventList<A...>& list, const ReferenceMap& map) {
    list.RemapTargets(map);
}
template <RemapsItself T>
void RemapReferences(T& value, const ReferenceMap& map) {
    value.RemapReferences(map);
}
template <class E, class A>
requires kHoldsReferences<E>
void RemapReferences(std::vector<E, A>& values, const ReferenceMap& map) {
    for (E& v : values) RemapReferences(v, map);
}
template <class E>
requires kHoldsReferences<E>
void RemapReferences(std::optional<E>& value, const ReferenceMap& map) {
    if (value) RemapReferences(*value, map);
}

// ---- validation of one value
// ---------------------------------------------------------------------

namespace detail {

template <class S>
inline constexpr char kSettingsTag = 0;

std::string ValueText(double v);
std::string ValueText(float v);
std::string ValueText(std::int64_t v);
std::string ValueText(Vector2 v);
std::string ValueText(Vector3 v);
std::string ValueText(Color v);

// The nearest accepted value of a finite float, or `fallback` below an exclusive least value.
inline float WithinLimits(float v, float fallback, const SettingLimits& l) {
    if (l.minExclusive ? !(v > l.min) : v < l.min) return l.minExclusive ? fallback : float(l.min);
    if (v > l.max) return static_cast<float>(l.max);
    return v;
}

template <class F>
concept Validated = std::is_floating_point_v<F> ||
                    (std::is_integral_v<F> && !std::same_as<F, bool>) ||
                    std::same_as<F, Vector2> || std::same_as<F, Vector3> || std::same_as<F, Color>;

template <class F>
F ValidValue(const F& v, const F& def, const SettingLimits& l) {
    if constexpr (std::is_floating_point_v<F>) {
        return std::isfinite(v) ? static_cast<F>(WithinLimits(float(v), float(def), l)) : def;
    } else if constexpr (std::is_integral_v<F>) {
        const double d = static_cast<double>(v);
        if (l.minExclusive ? !(d > l.min) : d < l.min)
            return l.minExclusive ? def : static_cast<F>(std::ceil(l.min));
        if (d > l.max) return static_cast<F>(std::floor(l.max));
        return v;
    } else if constexpr (std::same_as<F, Vector2>) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return def;
        return {WithinLimits(v.x, def.x, l), WithinLimits(v.y, def.y, l)};
    } else if constexpr (std::same_as<F, Vector3>) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return def;
        return {WithinLimits(v.x, def.x, l), WithinLimits(v.y, def.y, l),
                WithinLimits(v.z, def.z, l)};
    } else {
        if (!std::isfinite(v.r) || !std::isfinite(v.g) || !std::isfinite(v.b) ||
            !std::isfinite(v.a))
            return def;
        return {WithinLimits(v.r, def.r, l), WithinLimits(v.g, def.g, l),
                WithinLimits(v.b, def.b, l), WithinLimits(v.a, def.a, l)};
    }
}

template <class F>
void AssignNumber(F& field, double value) {
    if constexpr (std::is_floating_point_v<F>) {
        field = static_cast<F>(value);
    } else if constexpr (std::is_integral_v<F>) {
        constexpr double lo = static_cast<double>(std::numeric_limits<F>::min());
        constexpr double hi = static_cast<double>(std::numeric_limits<F>::max());
        if (std::isnan(value))
            field = 0;
        else if (value <= lo)
            field = std::numeric_limits<F>::min();
        else if (value >= hi)
            field = std::numeric_limits<F>::max();
        else
            field = static_cast<F>(value);
    } else {
        const float v = static_cast<float>(value);
        if constexpr (std::same_as<F, Color>)
            field = {v, v, v, v};
        else if constexpr (std::same_as<F, Vector3>)
            field = {v, v, v};
        else
            field = {v, v};
    }
}

template <class F>
bool SameValue(const F& a, const F& b) {
    if constexpr (std::is_floating_point_v<F>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

template <class F>
std::string Text(const F& v) {
    if constexpr (std::is_integral_v<F>)
        return ValueText(static_cast<std::int64_t>(v));
    else
        return ValueText(v);
}

template <class M>
struct MemberOf;
template <class C, class F>
struct MemberOf<F C::*> {
    using Class = C;
    using Field = F;
};

template <auto Member>
inline constexpr SettingField kField = [] {
    using S = typename MemberOf<decltype(Member)>::Class;
    using F = typename MemberOf<decltype(Member)>::Field;
    static_assert(kHoldsReferences<F> || kHoldsNoReferences<F>,
                  "a setting's type must be known to hold references or not: specialise "
                  "kHoldsNoReferences, or give the type a RemapReferences member");
    SettingField f{&kSettingsTag<S>, nullptr, nullptr};
    if constexpr (Validated<F>) {
        f.validate = [](void* s, const void* d, const SettingLimits& l, std::string& before,
                        std::string& after) {
            F& v = static_cast<S*>(s)->*Member;
            const F valid = ValidValue(v, static_cast<const S*>(d)->*Member, l);
            if (SameValue(v, valid)) return false;
            before = Text(v);
            after = Text(valid);
            v = valid;
            return true;
        };
        f.number = std::is_integral_v<F>         ? NumberKind::Integer
                   : std::is_floating_point_v<F> ? NumberKind::Real
                                                 : NumberKind::Components;
        f.assignNumber = [](void* s, double value) {
            AssignNumber(static_cast<S*>(s)->*Member, value);
        };
    }
    if constexpr (kHoldsReferences<F>) {
        f.remap = [](void* s, const ReferenceMap& m) {
            RemapReferences(static_cast<S*>(s)->*Member, m);
        };
    }
    return f;
}();

// Counts the fields of an aggregate: the most initialisers it can be brace-initialised from.
struct AnyField {
    template <class T>
    operator T() const;
};
template <class S, std::size_t... I>
constexpr bool BraceInitialisable(std::index_sequence<I...>) {
    return requires {
        S{(void(I), AnyField{})...};
    };
}
template <class S, std::size_t N = 0>
constexpr std::size_t FieldCount() {
    if constexpr (BraceInitialisable<S>(std::make_index_sequence<N + 1>{}))
        return FieldCount<S, N + 1>();
    else
        return N;
}

}  // namespace detail

// ---- tables
// --------------------------------------------------------------------------------------

namespace detail {
// The name of the field a member pointer names, as g++ and clang spell it in a function's
// signature ("... Member = &Struct::field]"), or empty where they spell it otherwise.
template <auto Member>
consteval std::string_view MemberName() {
    std::string_view f = __PRETTY_FUNCTION__;
    const std::size_t at = f.find("Member = &");
    if (at == std::string_view::npos) return {};
    f = f.substr(at);
    f = f.substr(0, f.find_first_of(";]"));
    const std::size_t colons = f.rfind("::");
    return colons == std::string_view::npos ? std::string_view{} : f.substr(colons + 2);
}
}  // namespace detail

// One row of a settings table for the struct S: the field, its name as the editor shows it,
// its heading and tooltip, and the values it accepts.
template <class S>
struct SettingRow {
    SettingInfo info;
    std::string_view member;  // the field's own name
};

template <auto Member>
constexpr SettingRow<typename detail::MemberOf<decltype(Member)>::Class> Setting(
    std::string_view name, std::string_view heading = {}, std::string_view tooltip = {},
    SettingLimits limits = {}) {
    return {{name, heading, tooltip, std::nullopt, limits, &detail::kField<Member>},
            detail::MemberName<Member>()};
}
template <auto Member>
constexpr SettingRow<typename detail::MemberOf<decltype(Member)>::Class> Setting(
    std::string_view name, std::string_view heading, std::string_view tooltip, Slider slider) {
    return {{name, heading, tooltip, std::pair{slider.min, slider.max},
             Between(slider.min, slider.max), &detail::kField<Member>},
            detail::MemberName<Member>()};
}

// A component's table: every field of S exactly once, each row under the field's own name (a
// trailing underscore of a private field's name left out).
template <class S, class... R>
requires(std::same_as<R, SettingRow<S>>&&...) consteval std::array<
    SettingInfo, sizeof...(R)> SettingsTable(R... rows) {
    static_assert(std::is_aggregate_v<S>, "a settings struct is an aggregate");
    static_assert(sizeof...(R) == detail::FieldCount<S>(),
                  "the table names as many settings as the struct has fields");
    const std::array<SettingRow<S>, sizeof...(R)> all{rows...};
    std::array<SettingInfo, sizeof...(R)> table{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string_view member = all[i].member;
        if (member.ends_with('_')) member.remove_suffix(1);
        if (!member.empty() && member != all[i].info.name)
            throw "a table row's name is not its field's name";
        for (std::size_t j = 0; j < i; ++j)
            if (all[j].info.name == all[i].info.name) throw "a table names one field twice";
        table[i] = all[i].info;
    }
    return table;
}

// ---- the engine's use of them
// --------------------------------------------------------------------

// T has a settings struct and its table (its own, or inherited from a base component). A type
// may inherit its settings struct privately, keeping them behind its own accessors; it then
// declares `friend struct platform::SettingsAccess;`.
template <class T>
concept HasSettings = requires {
    typename T::Settings;
    { T::EditorSettings() } -> std::convertible_to<std::span<const SettingInfo>>;
}
&&std::is_base_of_v<typename T::Settings, T>;

struct SettingsAccess {
    template <class S, class T>
    static S* Of(T& object) {
        return static_cast<S*>(&object);
    }
    template <class S, class T>
    static const S* Of(const T& object) {
        return static_cast<const S*>(&object);
    }
};

// A component derived from another component with settings, which adds settings of its own,
// declares its own `Settings` and `EditorSettings()` and names the other as `SettingsBase`:
// its settings are then its own and its base's.
template <class T>
concept HasSettingsBase = requires {
    typename T::SettingsBase;
};

namespace detail {
// The rows of a table, or none when the table is not of the struct `owner` (logged).
std::span<const SettingInfo> CheckedTable(std::span<const SettingInfo> table, const void* owner,
                                          const std::type_info& type);
void WarnReplaced(std::string_view typeName, std::string_view objectName, std::string_view setting,
                  const std::string& before, const std::string& after);
std::string TypeName(const std::type_info& type);

// Calls f(settings struct, its table) for each level of T's settings.
template <class T, class F>
void ForEachSettingsLevel(T& object, F&& f) {
    if constexpr (HasSettings<T>) {
        using S = typename T::Settings;
        f(SettingsAccess::Of<S>(object),
          CheckedTable(T::EditorSettings(), &kSettingsTag<S>, typeid(T)));
    }
    if constexpr (HasSettingsBase<T>)
        ForEachSettingsLevel(static_cast<typename T::SettingsBase&>(object), f);
}

template <class T>
void AssignSettings(T& to, const T& from) {
    if constexpr (HasSettings<T>) {
        using S = typename T::Settings;
        *SettingsAccess::Of<S>(to) = *SettingsAccess::Of<S>(from);
    }
    if constexpr (HasSettingsBase<T>) {
        using B = typename T::SettingsBase;
        AssignSettings(static_cast<B&>(to), static_cast<const B&>(from));
    }
}
}  // namespace detail

// The engine's copy of an object: a new T with the original's settings.
template <class T>
std::unique_ptr<T> CopyWithSettings(const T& original) {
    auto copy = std::make_unique<T>();
    detail::AssignSettings(*copy, original);
    return copy;
}

// Points the references among T's settings at the copies of their objects.
template <class T>
void RemapSettings(T& object, const ReferenceMap& map) {
    detail::ForEachSettingsLevel(object, [&](auto* settings, std::span<const SettingInfo> table) {
        for (const SettingInfo& row : table)
            if (row.field->remap) row.field->remap(settings, map);
    });
}

// The same two steps for a T held through its base class, as the copy and remap entries of the
// tables by which the world copies components and an animator its state behaviours.
template <class T, class Base>
Base* CopyAs(const Base& original) {
    return CopyWithSettings(static_cast<const T&>(original)).release();
}
template <class T, class Base>
void RemapAs(Base& copy, const ReferenceMap& map) {
    RemapSettings(static_cast<T&>(copy), map);
}

// ---- an editor step before validation ---------------------------------------------------------

// Stands for the editor's last word on a new object's settings, for tools that set editor values
// on a scene that code builds (a preset applied across a scene, a sweep of odd values through
// it). It runs where validation begins, after AddComponent's (or AddStateBehaviour's) init, once
// for each settings level with that level's struct and table, so it can tell the type by its
// table (X::EditorSettings()) and write a field by its row (SettingField::assignNumber). What it
// sets is validated like the init's values. None by default; one for the whole process.
using SettingsEditor = std::function<void(std::string_view objectName, void* settings,
                                          std::span<const SettingInfo> table)>;

namespace detail {
inline SettingsEditor& InstalledSettingsEditor() {
    static SettingsEditor editor;
    return editor;
}
}  // namespace detail

// Installs `editor` (an empty one: none) and gives back the one it replaces.
inline SettingsEditor SetSettingsEditor(SettingsEditor editor) {
    return std::exchange(detail::InstalledSettingsEditor(), std::move(editor));
}

// Brings every setting of T within its limits, warning once for each one replaced.
template <class T>
void ValidateSettings(T& object, std::string_view objectName) {
    detail::ForEachSettingsLevel(object, [&](auto* settings, std::span<const SettingInfo> table) {
        using S = std::remove_pointer_t<decltype(settings)>;
        if (const SettingsEditor& edit = detail::InstalledSettingsEditor())
            edit(objectName, settings, table);
        static const S defaults{};
        std::string before, after;
        for (const SettingInfo& row : table)
            if (row.field->validate &&
                row.field->validate(settings, &defaults, row.limits, before, after))
                detail::WarnReplaced(detail::TypeName(typeid(T)), objectName, row.name, before,
                                     after);
    });
}

}  // namespace platform
