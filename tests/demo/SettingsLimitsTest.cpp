// Every numeric editor setting of every component, set the way a careless scene author might set
// it: NaN, +infinity, -infinity, 0 and -1 (whole numbers: 0, -1 and the least int; vectors and
// colours: the value in every component), one setting at a time, through its table row, after
// the scene's own values and before validation. The scene then runs until the component's part
// in it is over. Throughout, every transform, the passthrough layer's look and every navigation
// agent stay finite, and in the end the component has either reached its normal end or said in
// a warning of its own why it cannot.
//
// The components of the demo scene run in it, every one of its instances edited alike;
// AnimatorAudioTrigger, which the demo lacks, runs in a small scene of its own.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AnimatorAudioPlayer.h"
#include "AnimatorAudioTrigger.h"
#include "AnimatorStateAudio.h"
#include "AnimatorStateTrigger.h"
#include "Chair.h"
#include "CharacterWalkController.h"
#include "DemoScene.h"
#include "EyeGazeController.h"
#include "FingerGunShooter.h"
#include "FloorGifPlayer.h"
#include "HandEyeRevealer.h"
#include "Interaction/AnimatorEventHandler.h"
#include "Interaction/ContactTriggerEvent.h"
#include "Interaction/HandTrackingActivator.h"
#include "Interaction/ObjectSpawner.h"
#include "Interaction/VirtualHand.h"
#include "MagicaColliderAutoAssigner.h"
#include "MagicaColliderRegistry.h"
#include "PassthroughHorrorEffect.h"
#include "PlayerLookAtTrigger.h"
#include "PuppetMasterInitializer.h"
#include "RoomMeshMaterialSwitcher.h"
#include "WallEyeSpawner.h"
#include "platform/headset/PassthroughLayer.h"
#include "platform/packages/ClothComponent.h"
#include "platform/packages/PhysicsPuppet.h"
#include "platform/services/Animator.h"
#include "platform/services/AudioClip.h"
#include "platform/services/AudioSource.h"
#include "platform/services/NavigationAgent.h"
#include "platform/services/RigidBody.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr std::uint32_t kSeed = 1;  // the demo's own run

// ---- the scenes ------------------------------------------------------------------------------

class Stage {
  public:
    virtual ~Stage() = default;
    virtual World& GetWorld() = 0;
    virtual void StepFrame() = 0;
    virtual const demo::DemoScene* Demo() const { return nullptr; }
};

class DemoStage final : public Stage {
  public:
    World& GetWorld() override { return scene_.GetWorld(); }
    void StepFrame() override { scene_.StepFrame(); }
    const demo::DemoScene* Demo() const override { return &scene_; }

  private:
    demo::DemoScene scene_{kSeed};
};

// A character whose player sounds on its head, and a trigger that an event list plays once the
// player's mute window of its first 3 s is over.
class AudioTriggerStage final : public Stage {
  public:
    AudioTriggerStage() {
        SceneObject& character = world_.CreateObject("Character");
        character.AddComponent<Animator>();
        AudioSource* source =
            &world_.CreateObject("Head", &character.GetTransform()).AddComponent<AudioSource>();
        auto& player = character.AddComponent<Murl::AnimatorAudioPlayer>(
            [source](Murl::AnimatorAudioPlayer& p) { p.audioSource = source; });
        auto clip = [](const char* name) {
            return Ref<AudioClip>(&AssetStore::Create<AudioClip>(name, 1.0f));
        };
        auto& trigger = world_.CreateObject("Cue").AddComponent<Murl::AnimatorAudioTrigger>(
            [&](Murl::AnimatorAudioTrigger& t) {
                t.audioPlayer = &player;
                t.audioClips = {clip("Whisper_A"), clip("Whisper_B")};
            });
        cue_.AddListener(trigger, &Murl::AnimatorAudioTrigger::Play);
    }
    World& GetWorld() override { return world_; }
    void StepFrame() override {
        world_.Step(1.0f / demo::kFrameRate);
        if (!cued_ && world_.GameTime() >= 3.5f) {
            cued_ = true;
            cue_.Invoke();
        }
    }

  private:
    World world_{kSeed};
    EventList cue_;
    bool cued_ = false;
};

// ---- what each component's part in its scene is ----------------------------------------------

// What a story can look at while its scene runs.
struct Probe {
    World& world;
    const demo::DemoScene::Handles* objects;  // the demo's; null in a scene of its own
    const testing_support::LogCapture& log;

    double Time() const { return world.GameTimeAsDouble(); }
    bool Logged(std::string_view start) const {
        for (const LogEntry& e : log.Entries())
            if (std::string_view(e.text).starts_with(start)) return true;
        return false;
    }
};

// Whether a component's part in its scene is over; it may keep notes from frame to frame.
using Story = std::function<bool(const Probe&)>;

struct Subject {
    const char* type;
    std::span<const SettingInfo> table;
    bool ownScene;  // in a scene of its own rather than the demo's
    float seconds;  // of game time by which its story is over, whatever the setting
    // Whose warnings may say why the story cannot end: the component, or the one that uses it.
    const char* speaker;
    Story story;  // empty for a component without a numeric setting; copied for each case, so
                  // that its notes start afresh
};

const demo::DemoScene::Handles& Demo(const Probe& p) {
    return *p.objects;
}

// At 0.5 s the character walks to the nearest chair and sits; at 27 s it is told to walk on.
bool Seated(const Probe& p) {
    return Demo(p).walker->HasReachedChair();
}
const Story kSeatedThenWalkingOn = [sat = false](const Probe& p) mutable {
    sat = sat || Seated(p);
    return sat && p.Time() > 27.0 && !Demo(p).walker->HasReachedDestination();
};

const Subject kSubjects[] = {
    {"WallEyeSpawner", WallEyeSpawner::EditorSettings(), false, 70, "WallEyeSpawner",
     [](const Probe& p) { return p.Logged("[WallEyeSpawner] スポーン完了"); }},
    // The edge peak sends every third wall eye into the creepy start; each one finishes it.
    {"EyeGazeController", EyeGazeController::EditorSettings(), false, 30, "EyeGazeController",
     [](const Probe& p) {
         bool replayed = false;
         for (const EyeGazeController* g : p.world.FindObjectsOfType<EyeGazeController>()) {
             if (!g->creepyStartEnabled) continue;
             replayed = true;
             if (!g->IsCreepyComplete()) return false;
         }
         return replayed;
     }},
    {"PassthroughHorrorEffect", PassthroughHorrorEffect::EditorSettings(), false, 25,
     "PassthroughHorrorEffect",
     [](const Probe& p) { return Demo(p).effect->GetProgress() >= 1.0f; }},
    // Started by the effect's end, the GIF keeps its quad under the walking user.
    {"FloorGifPlayer", FloorGifPlayer::EditorSettings(), false, 25, "FloorGifPlayer",
     [](const Probe& p) {
         const Transform* quad = Demo(p).floorGif->GetTransform().Find("FloorGif");
         if (!quad || p.Time() < 1.0) return false;
         const Vector3 q = quad->Position(), h = Demo(p).head->GetTransform().Position();
         return std::fabs(q.x - h.x) < 1e-3f && std::fabs(q.z - h.z) < 1e-3f;
     }},
    {"CharacterWalkController", CharacterWalkController::EditorSettings(), false, 40,
     "CharacterWalkController", kSeatedThenWalkingOn},
    {"Chair", Chair::EditorSettings(), false, 20, "CharacterWalkController", Seated},
    {"PuppetMasterInitializer", PuppetMasterInitializer::EditorSettings(), false, 10,
     "PuppetMasterInitializer",
     [](const Probe& p) {
         const auto* puppet = Demo(p).character->GetComponent<PhysicsPuppet>();
         return puppet->ModeChanges().size() == 2 && puppet->Mode() == PuppetMode::Active;
     }},
    {"MagicaColliderAutoAssigner", MagicaColliderAutoAssigner::EditorSettings(), false, 5,
     "MagicaColliderAutoAssigner",
     [](const Probe& p) {
         return p.world.Find("Skirt")->GetComponent<ClothComponent>()->ParameterChangeCount() > 0;
     }},
    // Sitting down creaks, standing up groans, walking on steps.
    {"AnimatorStateAudio", Murl::AnimatorStateAudio::EditorSettings(), false, 40,
     "AnimatorStateAudio",
     [](const Probe& p) {
         bool creak = false, groan = false, steps = false;
         for (const AudioEvent& e : Demo(p).audioSource->Record()) {
             const std::string_view clip = e.clipName;
             creak = creak || (e.kind == AudioEvent::Kind::Play && clip == "ChairCreak");
             groan = groan || (e.kind == AudioEvent::Kind::OneShot && clip.starts_with("Groan"));
             steps = steps || (e.kind == AudioEvent::Kind::Play && clip.starts_with("Footstep"));
         }
         return creak && groan && steps;
     }},
    {"AnimatorAudioTrigger", Murl::AnimatorAudioTrigger::EditorSettings(), true, 6,
     "AnimatorAudioTrigger",
     [](const Probe& p) {
         for (const AudioEvent& e : p.world.FindObjectOfType<AudioSource>()->Record())
             if (e.kind == AudioEvent::Kind::Play) return true;
         return false;
     }},
    {"HandEyeRevealer", HandEyeRevealer::EditorSettings(), false, 20, "HandEyeRevealer",
     [](const Probe& p) {
         int shown = 0;
         for (const auto& eye : Demo(p).handEyes->eyeObjects)
             shown += eye && eye->GetSceneObject().ActiveInHierarchy();
         return shown == 6 && p.Logged("[HandEyeRevealer] 出現演出完了");
     }},
    // The hand passing through the volume starts the reveal.
    {"ContactTriggerEvent", ContactTriggerEvent::EditorSettings(), false, 15, "ContactTriggerEvent",
     [](const Probe& p) { return p.Logged("[HandEyeRevealer] 出現開始"); }},
    {"VirtualHand", VirtualHand::EditorSettings(), false, 2, "VirtualHand",
     [](const Probe& p) { return p.Time() >= 2.0; }},
    {"ObjectSpawner", ObjectSpawner::EditorSettings(), false, 10, "ObjectSpawner",
     [](const Probe& p) {
         const Vector3 at = Demo(p).lantern->GetTransform().Position();
         return at.x != 0.0f || at.z != -3.0f;  // moved from where the scene put it
     }},
    // Three shots from 30 s to 31 s, each bullet gone after its lifetime.
    {"FingerGunShooter", FingerGunShooter::EditorSettings(), false, 40, "FingerGunShooter",
     [](const Probe& p) {
         if (p.Time() < 31.1) return false;
         for (const RigidBody* b : p.world.FindObjectsOfType<RigidBody>(true))
             if (b->GetSceneObject().Name() == "Bullet(Clone)") return false;
         return true;
     }},
    // No numeric setting: nothing to vary.
    {"AnimatorAudioPlayer", Murl::AnimatorAudioPlayer::EditorSettings(), false, 0, "", nullptr},
    {"AnimatorStateTrigger", Murl::AnimatorStateTrigger::EditorSettings(), false, 0, "", nullptr},
    {"MagicaColliderRegistry", MagicaColliderRegistry::EditorSettings(), false, 0, "", nullptr},
    {"PlayerLookAtTrigger", PlayerLookAtTrigger::EditorSettings(), false, 0, "", nullptr},
    {"RoomMeshMaterialSwitcher", RoomMeshMaterialSwitcher::EditorSettings(), false, 0, "", nullptr},
    {"AnimatorEventHandler", AnimatorEventHandler::EditorSettings(), false, 0, "", nullptr},
    {"HandTrackingActivator", HandTrackingActivator::EditorSettings(), false, 0, "", nullptr},
};

// ---- the cases -------------------------------------------------------------------------------

struct Value {
    double number;
    const char* name;
};
const Value kReal[] = {{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                       {std::numeric_limits<double>::infinity(), "PlusInfinity"},
                       {-std::numeric_limits<double>::infinity(), "MinusInfinity"},
                       {0.0, "Zero"},
                       {-1.0, "MinusOne"}};
const Value kWhole[] = {{0.0, "Zero"}, {-1.0, "MinusOne"}, {double(INT_MIN), "IntMin"}};

struct Case {
    const Subject* subject;
    const SettingInfo* row;
    Value value;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.subject->type << '.' << c.row->name << " = " << c.value.name;
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Subject& s : kSubjects)
        for (const SettingInfo& row : s.table) {
            if (row.field->number == NumberKind::None) continue;
            const std::span<const Value> values = row.field->number == NumberKind::Integer
                                                      ? std::span<const Value>(kWhole)
                                                      : std::span<const Value>(kReal);
            for (const Value& v : values) cases.push_back({&s, &row, v});
        }
    return cases;
}

// ---- what must hold --------------------------------------------------------------------------

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vector3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(Quaternion q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}
bool Finite(Color c) {
    return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a);
}

// Every transform, passthrough layer and navigation agent of a scene, listed afresh whenever the
// number of objects has changed and every kRelist frames (for objects made and destroyed within
// them), and looked at every frame.
class FiniteWatch {
  public:
    explicit FiniteWatch(World& world) : world_(world) { List(); }

    // The first value that is not finite, described; empty when all are. The local pose of
    // every transform, and with `worldPose` also the world pose.
    std::string FirstNonFinite(bool worldPose) {
        if (world_.ObjectCount() != listedCount_ || world_.FrameCount() % kRelist == 0) List();
        for (const Ref<Transform>& ref : transforms_) {
            const Transform* t = ref.Get();
            if (!t) continue;
            if (!Finite(t->LocalPosition()) || !Finite(t->LocalRotation()) ||
                !Finite(t->LocalScale()))
                return "the local pose of '" + t->GetSceneObject().Name() + "'";
            if (worldPose &&
                (!Finite(t->Position()) || !Finite(t->Rotation()) || !Finite(t->LossyScale())))
                return "the world pose of '" + t->GetSceneObject().Name() + "'";
        }
        for (const Ref<PassthroughLayer>& ref : layers_)
            if (const PassthroughLayer* l = ref.Get())
                if (!Finite(l->Brightness()) || !Finite(l->Contrast()) ||
                    !Finite(l->Saturation()) || !Finite(l->EdgeColor()))
                    return "the look of passthrough layer '" + l->GetSceneObject().Name() + "'";
        for (const Ref<NavigationAgent>& ref : agents_) {
            const NavigationAgent* a = ref.Get();
            if (!a) continue;
            bool finite = Finite(a->Velocity()) && Finite(a->Destination());
            for (Vector3 corner : a->PathCorners()) finite = finite && Finite(corner);
            if (!finite) return "the navigation agent of '" + a->GetSceneObject().Name() + "'";
        }
        return {};
    }

  private:
    static constexpr std::uint64_t kRelist = 8;

    template <class T>
    void ListOf(std::vector<Ref<T>>& out) {
        out.clear();
        for (T* c : world_.FindObjectsOfType<T>(true)) out.emplace_back(c);
    }
    void List() {
        ListOf(transforms_);
        ListOf(layers_);
        ListOf(agents_);
        listedCount_ = world_.ObjectCount();
    }

    World& world_;
    std::size_t listedCount_ = 0;
    std::vector<Ref<Transform>> transforms_;
    std::vector<Ref<PassthroughLayer>> layers_;
    std::vector<Ref<NavigationAgent>> agents_;
};

// Whether a warning of the speaker's own, other than validation's replacement of a value, is
// among the log's entries from `next` on; `next` moves past them.
bool SpeakerWarned(const testing_support::LogCapture& log, const std::string& speaker,
                   std::size_t& next) {
    const std::string prefix = "[" + speaker + "] ";
    bool warned = false;
    for (; next < log.Entries().size(); ++next) {
        const LogEntry& e = log.Entries()[next];
        warned = warned || (e.level == LogLevel::Warning && e.text.starts_with(prefix) &&
                            e.text.find(" is not accepted; using ") == std::string::npos);
    }
    return warned;
}

std::string Warnings(const testing_support::LogCapture& log) {
    std::string out;
    for (const std::string& t : log.Texts(LogLevel::Warning)) out += "\n  " + t;
    return out.empty() ? " none" : out;
}

// Sets one field, by its row, of every instance of the subject's type that the scene makes.
class SettingOverride {
  public:
    explicit SettingOverride(const Case& c)
        : previous_(SetSettingsEditor(
              [this, &c](std::string_view, void* settings, std::span<const SettingInfo> table) {
                  if (table.data() != c.subject->table.data()) return;
                  c.row->field->assignNumber(settings, c.value.number);
                  ++edited_;
              })) {}
    ~SettingOverride() { SetSettingsEditor(std::move(previous_)); }
    SettingOverride(const SettingOverride&) = delete;
    SettingOverride& operator=(const SettingOverride&) = delete;
    int Edited() const { return edited_; }

  private:
    int edited_ = 0;
    SettingsEditor previous_;
};

class SettingsLimits : public testing::TestWithParam<Case> {};

TEST_P(SettingsLimits, SceneStaysFiniteAndTheComponentEndsOrSaysWhy) {
    const Case& c = GetParam();
    ASSERT_TRUE(c.subject->story) << c.subject->type
                                  << " has a numeric setting: give it a story in this table";
    testing_support::LogCapture log;
    std::unique_ptr<Stage> stage;
    {
        SettingOverride set(c);
        if (c.subject->ownScene)
            stage = std::make_unique<AudioTriggerStage>();
        else
            stage = std::make_unique<DemoStage>();
        ASSERT_GT(set.Edited(), 0) << "the scene has no " << c.subject->type;
    }
    World& world = stage->GetWorld();
    const Probe probe{world, stage->Demo() ? &stage->Demo()->Objects() : nullptr, log};
    Story done = c.subject->story;

    // The values every frame; the story and the log every kLook frames, since an end once
    // reached, and a warning once given, hold.
    constexpr std::uint64_t kLook = 8;
    FiniteWatch watch(world);
    bool over = false, warned = false;
    std::size_t logRead = 0;
    std::string broken = watch.FirstNonFinite(true);
    while (broken.empty() && !over && !warned && world.GameTime() < c.subject->seconds) {
        stage->StepFrame();
        broken = watch.FirstNonFinite(false);
        if (world.FrameCount() % kLook != 0) continue;
        over = done(probe);
        warned = SpeakerWarned(log, c.subject->speaker, logRead);
    }
    if (broken.empty()) broken = watch.FirstNonFinite(true);
    EXPECT_TRUE(broken.empty()) << broken << " is not finite at " << world.GameTime() << " s";
    EXPECT_TRUE(over || warned) << c.subject->type << " neither ended within " << c.subject->seconds
                                << " s nor said why; warnings:" << Warnings(log);
}

INSTANTIATE_TEST_SUITE_P(EveryNumericSetting, SettingsLimits, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& each) {
                             const Case& c = each.param;
                             return std::string(c.subject->type) + "_" + std::string(c.row->name) +
                                    "_" + c.value.name;
                         });

}  // namespace
