/*
 * Supplies the non-template part of settings handling: value texts, the check that a table belongs
 * to its struct, and the warning lines. CheckedTable comes first at each settings level, before
 * any row's function touches the struct. During validation, WarnReplaced then reports a replaced
 * value using the texts ValueText made.
 */
#include "platform/core/Settings.h"

#include <cxxabi.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "platform/core/Log.h"

namespace platform::detail {

std::string ValueText(double v) {
    return ToText(v);
}
std::string ValueText(float v) {
    return ToText(v);
}
std::string ValueText(std::int64_t v) {
    return std::to_string(v);
}
// The texts here are built by appending: g++ 12 warns falsely (-Wrestrict) on a literal + a
// temporary string.

namespace {
// "(x, y, ...)".
std::string Parenthesised(std::initializer_list<float> parts) {
    std::string text = "(";
    for (const float part : parts) {
        if (text.size() > 1) text += ", ";
        text += ToText(part);
    }
    text += ')';
    return text;
}
}  // namespace

std::string ValueText(Vector2 v) {
    return Parenthesised({v.x, v.y});
}
std::string ValueText(Vector3 v) {
    return Parenthesised({v.x, v.y, v.z});
}
std::string ValueText(Color v) {
    return Parenthesised({v.r, v.g, v.b, v.a});
}

// One row with a null field or another struct's tag rejects the whole table, because each row's
// functions cast the untyped settings pointer to their own struct. An empty table passes.
std::span<const SettingInfo> CheckedTable(std::span<const SettingInfo> table, const void* owner,
                                          const std::type_info& type) {
    bool ours = true;
    for (const SettingInfo& row : table) ours = ours && row.field && row.field->owner == owner;
    if (ours) return table;
    LogError("The settings table of " + TypeName(type) +
             " describes another settings struct; its settings are neither checked nor "
             "remapped");
    return {};
}

// For example, -3 under AtLeast(0) gives "[WallEyeSpawner] 'Spawner': maxSpawnCount = -3 is not
// accepted; using 0".
void WarnReplaced(std::string_view typeName, std::string_view objectName, std::string_view setting,
                  const std::string& before, const std::string& after) {
    std::string line = "[";
    line.append(typeName).append("] '").append(objectName).append("': ").append(setting);
    line.append(" = ").append(before).append(" is not accepted; using ").append(after);
    LogWarning(line);
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangled buffer comes from malloc, so std::free releases it; if demangling fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // The class name alone, as the components' own log lines give it.
    const std::size_t colon = name.rfind("::");
    // "platform::Transform" becomes "Transform"; the 2 skips both colons.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace platform::detail
