#pragma once
// A behaviour whose one editor setting is a reference to a scene object: the smallest component
// that shows what copying does to a reference.

#include <span>

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"

namespace testing_support {

struct TargetHolderSettings {
    platform::Ref<platform::SceneObject> target;
};

struct TargetHolder : platform::Behaviour, TargetHolderSettings {
    using Settings = TargetHolderSettings;
    static std::span<const platform::SettingInfo> EditorSettings() {
        using S = TargetHolderSettings;
        static constexpr auto kTable =
            platform::SettingsTable<S>(platform::Setting<&S::target>("target"));
        return kTable;
    }
};

}  // namespace testing_support
