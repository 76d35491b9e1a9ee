#pragma once
// A behaviour that writes its callbacks into a shared trace, to make the frame loop's contract
// visible; one that also runs what a test gives it from its callbacks; and a world fixture whose
// recorders share one trace.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "support/WorldFixture.h"

namespace testing_support {

struct RecorderSettings {
    std::vector<std::string>* trace = nullptr;
    std::string label = "r";
    bool recordFrames = true;  // update / late update / physics step entries
};

class Recorder : public platform::Behaviour, public RecorderSettings {
  public:
    using Settings = RecorderSettings;
    static std::span<const platform::SettingInfo> EditorSettings() {
        using S = RecorderSettings;
        static constexpr auto kTable = platform::SettingsTable<S>(
            platform::Setting<&S::trace>("trace"), platform::Setting<&S::label>("label"),
            platform::Setting<&S::recordFrames>("recordFrames"));
        return kTable;
    }

    void Note(const std::string& s) {
        if (trace) trace->push_back(label + ":" + s);
    }

  protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override {
        if (recordFrames) Note("physics");
    }
    void OnUpdate() override {
        if (recordFrames) Note("update");
    }
    void OnLateUpdate() override {
        if (recordFrames) Note("late");
    }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationQuit() override { Note("quit"); }
};

// A recorder whose update, disable and destroy callbacks then run what the test gives them (not
// settings: a copy runs none).
class Hooked : public Recorder {
  public:
    std::function<void()> onUpdate, onDisable, onDestroy;

  protected:
    void OnUpdate() override {
        Recorder::OnUpdate();
        if (onUpdate) onUpdate();
    }
    void OnDisable() override {
        Recorder::OnDisable();
        if (onDisable) onDisable();
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (onDestroy) onDestroy();
    }
};

class TracedWorldTest : public WorldTest {
  protected:
    std::vector<std::string> trace;

    template <class R = Recorder>
    R& Add(platform::SceneObject& o, const std::string& label, bool frames = true) {
        return o.AddComponent<R>([&](R& r) {
            r.trace = &trace;
            r.label = label;
            r.recordFrames = frames;
        });
    }
};

}  // namespace testing_support
