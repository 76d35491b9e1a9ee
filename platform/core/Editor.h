#pragma once
// What the engine's editor shows of a component, kept as data: each setting's heading, tooltip
// and value range (texts as stored), the values it accepts, the editor menu commands, and the
// selection gizmos. How the tables are written and what the engine does with them: Settings.h.

#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// The values a numeric setting accepts; vectors and colours apply them to each component.
// Every setting accepts only finite numbers.
struct SettingLimits {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;  // `min` itself is not accepted
};

// Typed access to one field of a settings struct (Settings.h makes them).
struct SettingField;

struct SettingInfo {
    std::string_view name;
    std::string_view heading;  // shown above the first setting of a group; empty for none
    std::string_view tooltip;  // empty for none
    std::optional<std::pair<float, float>> range;  // editor slider limits, when declared
    SettingLimits limits;                          // the slider's, or what the meaning allows
    const SettingField* field = nullptr;           // the field this entry describes
};

// Finds a setting's metadata by name in a component's table.
inline const SettingInfo* FindSetting(std::span<const SettingInfo> table, std::string_view name) {
    for (const auto& s : table)
        if (s.name == name) return &s;
    return nullptr;
}

struct GizmoCommand {
    enum class Kind { WireSphere, Sphere, Ray, Line, WireCube };
    Kind kind;
    Color color;
    Vector3 a;  // centre or start
    Vector3 b;  // direction, end or size
    float radius = 0.0f;
};

// Selection gizmos are drawn into a recorder, which tests read.
class GizmoRecorder {
  public:
    Color color = Color::White();

    void DrawWireSphere(Vector3 center, float radius) {
        commands.push_back({GizmoCommand::Kind::WireSphere, color, center, {}, radius});
    }
    void DrawSphere(Vector3 center, float radius) {
        commands.push_back({GizmoCommand::Kind::Sphere, color, center, {}, radius});
    }
    void DrawRay(Vector3 from, Vector3 direction) {
        commands.push_back({GizmoCommand::Kind::Ray, color, from, direction, 0.0f});
    }
    void DrawLine(Vector3 from, Vector3 to) {
        commands.push_back({GizmoCommand::Kind::Line, color, from, to, 0.0f});
    }
    void DrawWireCube(Vector3 center, Vector3 size) {
        commands.push_back({GizmoCommand::Kind::WireCube, color, center, size, 0.0f});
    }

    std::vector<GizmoCommand> commands;
};

}  // namespace platform
