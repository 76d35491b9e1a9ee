// A copy of a running component behaves as a new component with the same settings: one row per
// component type of Scripts/ and Scripts/Interaction/ (state behaviours with their animator).
// Each row builds a small scene, lets the original run until it has run state, copies its
// object, and compares that run with one in which a fresh component takes the copy's place
// (ComponentCopy.h). The rows' drives make the run state matter: calls, contacts and timers
// that a copy carrying the original's state would answer differently.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimatorAudioPlayer.h"
#include "AnimatorAudioTrigger.h"
#include "AnimatorStateAudio.h"
#include "AnimatorStateTrigger.h"
#include "Chair.h"
#include "CharacterWalkController.h"
#include "ComponentCopy.h"
#include "EyeGazeController.h"
#include "FingerGunShooter.h"
#include "FloorGifPlayer.h"
#include "GifTestSupport.h"
#include "HandEyeRevealer.h"
#include "Interaction/AnimatorEventHandler.h"
#include "Interaction/ClosestObjectFinder.h"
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
#include "platform/headset/HandSkeleton.h"
#include "platform/headset/PassthroughLayer.h"
#include "platform/headset/TrackedHand.h"
#include "platform/packages/ClothCollider.h"
#include "platform/packages/ClothComponent.h"
#include "platform/packages/LookTargetController.h"
#include "platform/packages/PhysicsPuppet.h"
#include "platform/roomkit/RoomKit.h"
#include "platform/roomkit/RoomModel.h"
#include "platform/services/Animator.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Collider.h"
#include "platform/services/Material.h"
#include "platform/services/NavigationAgent.h"
#include "platform/services/NavigationBox.h"
#include "platform/services/RawByteAsset.h"
#include "platform/services/Renderer.h"
#include "platform/services/RigidBody.h"
#include "platform/services/Shader.h"
#include "platform/services/SkinnedMesh.h"

using namespace platform;
using copytest::Case;
using copytest::Env;
using copytest::Fields;
using copytest::Places;
using copytest::Row;
using copytest::Subjects;

namespace {

// Takes the calls of event lists, each noted with its game time. No settings: a copy starts
// with none noted.
class Tally : public Behaviour {
  public:
    // A void target without arguments. Hit and Again put different words in the list, so that one
    // listener can serve two events and still show which of them fired, as in the contact row,
    // where entering notes "hit" and staying notes "again".
    void Hit() { Note("hit"); }
    void Again() { Note("again"); }
    // Notes the name of the object that carries the collider. A null reference is noted as "with
    // ?", so an event raised without a collider still leaves an entry and is not dereferenced.
    void With(Ref<Collider> c) { Note("with " + (c ? c->GetSceneObject().Name() : "?")); }
    // In order of arrival. Public because the observers hand the list as it stands to Fields.
    std::vector<std::string> calls;

  private:
    void Note(const std::string& what) { calls.push_back(what + "@" + ToFixed(GameTime(), 2)); }
};

// Finds the component of type T at or below an object and returns a reference that can be changed,
// even from a const root. It gives one match, so a row that has several of a type narrows the root
// first, for instance with Child.
template <class T>
T& In(const SceneObject& root) {
    // A missing component ends the run with a message that names the object, which tells a scene
    // built wrongly from a real difference between the two runs.
    T* t = root.GetComponentInChildren<T>(true);
    if (!t) throw std::logic_error("no such component in '" + root.Name() + "'");
    return *t;
}

// The index follows the order in which children were made. The rows ask for child 0, the one
// object their build puts directly under the root, so a child added before it in such a build
// would be observed in its place.
SceneObject& Child(const SceneObject& root, int index) {
    return root.GetTransform().GetChild(index)->GetSceneObject();
}

// The position is local: relative to the parent, or a world position when the parent is null.
// Builds pass on the parent they are given and do not choose one, so that the same build can set
// up a subject wherever the harness wants it.
SceneObject& Make(Env& env, const char* name, Transform* parent, Vector3 at = {}) {
    SceneObject& o = env.world.CreateObject(name, parent);
    o.GetTransform().SetLocalPosition(at);
    return o;
}

// Makes the viewer's head, found by its tag by code that looks for the main camera. It is kept as
// "Head", under which a drive can fetch it again and move it, as the floor GIF row does.
SceneObject& MainCamera(Env& env, Vector3 at) {
    SceneObject& head = env.Keep("Head", env.world.CreateObject("Head"));
    head.SetTag("MainCamera");
    head.AddComponent<Camera>();
    head.GetTransform().SetPosition(at);
    return head;
}

// The clip is kept under its own name, so env.Get with "A" gives the clip called "A". Rows that
// use LastPlayedSlot depend on these names being single letters in list order.
AudioClip& Clip(Env& env, const std::string& name, float seconds) {
    return env.Keep(name, AssetStore::Create<AudioClip>(name, seconds));
}

// Puts a result that no observer can read into the log. The logs of the two runs are compared at
// the end of the test, so a different answer to the same call still fails the row.
void Say(const std::string& who, const std::string& what) {
    LogInfo("[drive] " + who + " " + what);
}

// What the audio source sounded: kind, clip, game time and loop flag of each recorded event.
std::vector<std::string> Sounds(const AudioSource* source) {
    // Indexed by the numeric value of AudioEvent::Kind, so the order and number of these names
    // must follow that enum.
    static const char* kinds[] = {"play", "stop", "oneshot", "oneshot-stop"};
    std::vector<std::string> out;
    // A null source gives an empty list. The audio trigger row depends on this when its player
    // reference is null.
    if (!source) return out;
    for (const AudioEvent& e : source->Record())
        out.push_back(std::string(kinds[static_cast<int>(e.kind)]) + " " + e.clipName + "@" +
                      ToFixed(e.time, 2) + (e.loop ? " loop" : ""));
    return out;
}

// The animator's record, reduced to the events of the given kinds.
std::vector<std::string> Events(const Animator& a,
                                std::initializer_list<AnimatorEvent::Kind> kinds) {
    // Keeps the order of the record across the chosen kinds, so a trigger set before a state exit
    // can be told from one set after it.
    std::vector<std::string> out;
    for (const AnimatorEvent& e : a.Record()) {
        // A plain search through the few wanted kinds. An empty list of kinds would give an empty
        // result.
        bool wanted = false;
        for (auto k : kinds) wanted = wanted || e.kind == k;
        if (!wanted) continue;
        // Number, integer and flag are written for each event whatever its kind, so one format
        // serves all parameter types. The kind appears as its enum number, which is enough to
        // compare two runs of the same program but would change if the enum were reordered.
        out.push_back(std::to_string(static_cast<int>(e.kind)) + ":" + e.name + "=" +
                      ToText(e.value) + "/" + std::to_string(e.intValue) + "/" +
                      (e.boolValue ? "t" : "f") + "@" + ToFixed(e.time, 2));
    }
    return out;
}

// Seeds the engine random so that its next integer draw in [0, count) gives `index`: the way to
// make a choice without immediate repeat land on the index it must not repeat.
void AimNextDraw(World& world, int count, int index) {
    // Tries one seed after another on a separate generator until its first draw is the wanted one.
    // With a count of 3, roughly one seed in three fits, so the search normally ends after a few
    // steps.
    for (std::uint32_t seed = 1; seed < 10000; ++seed) {
        // The probe is a generator of its own, so the search takes no draws from the world's
        // random.
        Random probe(seed);
        if (probe.Range(0, count) == index) {
            // Holds for the very next draw only. The caller must therefore trigger the choice
            // before anything else in the world draws; both rows that use this do so within the
            // same frame. Reseeding affects every later user of the world's random, which is
            // harmless to the comparison because both runs reseed at the same frame.
            world.GetRandom().Seed(seed);
            return;
        }
    }
    // Reached when the index lies outside the range, such as the -1 that LastPlayedSlot returns
    // for a source that has not played. The row then fails with this message and does not go on
    // with a draw that proves nothing.
    throw std::logic_error("no seed gives that draw");
}

// Slot in the clip list "A", "B", "C" of the clip the source last started playing, or -1.
int LastPlayedSlot(const AudioSource& source) {
    // Reads backwards so that the first match is the latest. One-shots and stops are skipped,
    // because only a started clip stands for a choice from the list. "C" gives 'C' - 'A' = 2.
    const auto& record = source.Record();
    for (auto it = record.rbegin(); it != record.rend(); ++it)
        if (it->kind == AudioEvent::Kind::Play) return it->clipName[0] - 'A';
    // Nothing has been started yet. AimNextDraw turns this value into an exception.
    return -1;
}

// ---- the rows ----------------------------------------------------------------------------------

Row WallEyeSpawnerRow() {
    // Frames are 0.05 s apart, so the copy at frame 16 comes at 0.8 s. It falls in the middle of
    // the spawn sequence, with eyes already listed and a growth animation running, which a new
    // spawner knows nothing of.
    return Case<WallEyeSpawner>(
        "WallEyeSpawner",
        {.framesBefore = 16,  // two eyes placed, the second still growing in
         .framesAfter = 80,
         .setup =
             [](Env& env) {
                 // A template, to be cloned by the spawners. Setup has to run before build, which
                 // fetches it by name.
                 env.Keep("Eye", env.world.CreateTemplate("Eye"));
                 RoomModel& room = RoomModel::CreateRectangular(env.world, 4.0f, 3.0f, 2.5f);
                 RoomKit& kit = env.world.CreateObject("RoomKit").AddComponent<RoomKit>();
                 // The kit is made ready and the room published during setup, so the spawner comes
                 // into a world that already has walls to place eyes on.
                 kit.FinishInitialising();
                 kit.PublishRoom(room);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Spawner", parent);
             o.AddComponent<WallEyeSpawner>([&](WallEyeSpawner& s) {
                 s.eyePrefab = env.Get<SceneObject>("Eye");
                 // The limit is above the two eyes placed by the time of the copy. A copy that
                 // counted those two as its own would have room for just one more, where a new
                 // spawner starts from none.
                 s.maxSpawnCount = 3;
                 s.spawnInterval = 0.3f;
                 s.spawnIntervalJitter = 0.1f;
                 s.scaleAnimDuration = 0.3f;
             });
             return o;
         },
         .drive =
             [](Env&, int frame, const Subjects& s) {
                 for (auto& [who, o] : s.Named()) {
                     // Frame 60 is 3 s into the run and long after the copy, so both subjects get
                     // the extra request.
                     if (frame == 60) In<WallEyeSpawner>(*o).SpawnOneMore();
                     // Only the second is cleared. The original is still observed afterwards, so a
                     // list or an eye shared between the two would show up as a loss on its side.
                     if (frame == 80 && who == "second") In<WallEyeSpawner>(*o).ClearAll();
                 }
             },
         .observe =
             [](const WallEyeSpawner& s, const SceneObject& root, const Places& places, Env&) {
                 // The eyes it placed itself: a copy also carries copies of the original's eyes.
                 std::vector<std::string> eyes;
                 for (const Ref<SceneObject>& eye : s.SpawnedObjects()) {
                     // An eye that has been destroyed leaves a null reference in the list; it is
                     // written as "gone" and not followed.
                     const Transform* t = eye ? &eye->GetTransform() : nullptr;
                     // The field "mine" is true when the eye hangs directly under the observed
                     // spawner. A copy that still held references to the original's eyes would
                     // write false here, even with the right number of eyes at plausible places.
                     eyes.push_back(
                         !t ? std::string("gone")
                            : Fields(places)("mine", t->Parent() == &root.GetTransform())(
                                  "at", t->Position())("scale", t->LocalScale())
                                  .Text());
                 }
                 return Fields(places)("begun", s.HasStartedSpawning())(
                            "points", s.SpawnedPositions())("radii", s.SpawnedRadii())("eyes", eyes)
                     .Text();
             }});
}

// The reveal lasts 1 s, which is 20 frames, and the copy is taken halfway, at frame 10. At that
// point the eyes differ in visibility and scale, and the original has a routine in progress that
// must not pass to the copy.
Row HandEyeRevealerRow() {
    return Case<HandEyeRevealer>(
        "HandEyeRevealer",
        {.framesBefore = 10,  // in the middle of a reveal
         .framesAfter = 50,
         .setup =
             [](Env& env) {
                 SceneObject& loose = env.Keep("LooseEye", env.world.CreateObject("LooseEye"));
                 // This scale differs from those of the three eyes in the hand, so each eye can be
                 // recognised by the size it returns to.
                 loose.GetTransform().SetLocalScale(Vector3(0.8f, 0.8f, 0.8f));
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& hand = Make(env, "Hand", parent, {0.0f, 1.0f, 0.3f});
             // Collects the list in the order in which the revealer will hold it. After the
             // insertion below, the scales along the list are 0.5, 1.0, 0.8 and 1.5, with the
             // loose eye third.
             std::vector<Ref<Transform>> eyes;
             for (int i = 0; i < 3; ++i) {
                 SceneObject& eye =
                     Make(env, "Eye", &hand.GetTransform(), {0.05f * float(i), 0.0f, 0.0f});
                 // Gives 0.5, 1.0 and 1.5 for the three eyes. With unequal sizes, an eye that is
                 // brought back to the scale of another, or to a uniform 1, is noticed.
                 const float s = 0.5f + 0.5f * float(i);
                 eye.GetTransform().SetLocalScale(Vector3(s, s, s));
                 eyes.emplace_back(eye.GetTransform());
             }
             // One eye outside the hand's hierarchy, shared by every revealer of the scene.
             eyes.insert(eyes.begin() + 2, env.Get<SceneObject>("LooseEye").GetTransform());
             hand.AddComponent<HandEyeRevealer>([&](HandEyeRevealer& r) {
                 // Mixes references into the hand's hierarchy with one that leads out of it. In
                 // the copy, the former must lead to its own eyes and the latter still to the
                 // shared loose eye.
                 r.eyeObjects = eyes;
                 r.totalRevealDuration = 1.0f;
                 r.scaleAnimDuration = 0.3f;
             });
             return hand;
         },
         .drive =
             [](Env&, int frame, const Subjects& s) {
                 for (auto& [who, o] : s.Named()) {
                     auto& r = In<HandEyeRevealer>(*o);
                     // Reveals the original from the first frame. The second does not exist yet
                     // and has to wait for a call of its own.
                     if (frame == 0 && who == "original") r.Reveal();
                     // Two frames after the copy, while the original's reveal is still going. A
                     // copy that believed it was already revealing would answer this call
                     // differently from a new component.
                     if (frame == 12 && who == "second") r.Reveal();
                     // The second's reveal, begun at frame 12 and 20 frames long, has run its
                     // course by now, so the cancellation is aimed at one subject while the other
                     // is at rest.
                     if (frame == 40 && who == "original") r.CancelAndHide();
                     if (frame == 50 && who == "second") r.ShowAllImmediate();
                 }
             },
         .observe =
             [](const HandEyeRevealer& r, const SceneObject&, const Places& places, Env&) {
                 std::vector<std::string> eyes;
                 // Reads the eyes through the revealer's own list, not through the hierarchy, so
                 // the observation also shows which objects the component is pointing at.
                 for (const Ref<Transform>& e : r.eyeObjects)
                     eyes.push_back(
                         !e ? std::string("gone")
                            : Fields(places)("eye", e)("shown", e->GetSceneObject().ActiveSelf())(
                                  "scale", e->LocalScale())
                                  .Text());
                 return Fields(places)("eyes", eyes).Text();
             }});
}

// The copy at frame 20 is 1 s into the run, well past the creepy start's delay of 0.4 s, or 8
// frames. The copy must wait through that delay again from its own beginning, with fresh saccade
// timers.
Row EyeGazeControllerRow() {
    return Case<EyeGazeController>(
        "EyeGazeController",
        {.framesBefore = 20,  // turning to the target at the end of its creepy start, saccading
         .framesAfter = 60,
         .setup =
             [](Env& env) {
                 MainCamera(env, {0.0f, 1.6f, 2.0f});
                 env.Keep("Target", env.world.CreateObject("Target"));
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& eye = Make(env, "Eye", parent, {0.0f, 1.5f, 0.0f});
             // Made as the first child, since the observer reads its rotation through Child(root,
             // 0).
             SceneObject& bone = Make(env, "Bone", &eye.GetTransform(), {0.0f, 0.02f, 0.0f});
             eye.AddComponent<EyeGazeController>([&](EyeGazeController& g) {
                 g.gazeTarget = env.Get<SceneObject>("Target").GetTransform();
                 // The target lies outside the eye and the bone inside it, so this row covers both
                 // ways in which a reference can be copied.
                 g.eyeBone = bone.GetTransform();
                 g.creepyStartEnabled = true;
                 g.creepyStartDelay = 0.4f;
                 g.creepyStartSpeed = 20.0f;
                 // Intervals this short let saccades run both before the copy and many times after
                 // it, so leftover countdowns have time to show.
                 g.microSaccadeInterval = {0.1f, 0.3f};
                 g.largeSaccadeInterval = {0.5f, 1.0f};
             });
             return eye;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // The target moves on a circle of radius 1 around (0, 1.5, 1), by 0.1 radian a
                 // frame, which makes a full turn in about 63 frames. As it keeps moving, the gaze
                 // does not settle, and a subject that lags behind the other run keeps a different
                 // bone rotation.
                 const float a = 0.1f * float(frame);
                 env.Get<SceneObject>("Target").GetTransform().SetPosition(
                     {std::cos(a), 1.5f, 1.0f + std::sin(a)});
                 for (auto& [who, o] : s.Named()) {
                     auto& g = In<EyeGazeController>(*o);
                     // Changes one subject at a time: the original loses its saccades at frame 45
                     // while the second keeps them, and five frames later the second alone starts
                     // its creepy phase again.
                     if (frame == 45 && who == "original") g.SetSaccadeEnabled(false);
                     if (frame == 50 && who == "second") g.ReplayCreepyStart();
                 }
             },
         .observe =
             [](const EyeGazeController& g, const SceneObject& root, const Places& places, Env&) {
                 // Timers and targets are compared directly, together with the resulting bone
                 // rotation. A countdown carried over by the copy is thus seen at its birth and
                 // not only once it has led to a visible movement.
                 return Fields(places)("offset", g.SaccadeOffset())("aim", g.SaccadeTarget())(
                            "speed", g.SaccadeSpeed())("large", g.IsLargeSaccade())(
                            "micro", g.MicroTimer())("largeIn", g.LargeTimer())(
                            "dwell", g.LargeDwellTimer())("creepy", g.CreepyElapsed())(
                            "creepyDone", g.IsCreepyComplete())(
                            "bone", Child(root, 0).GetTransform().LocalRotation())
                     .Text();
             }});
}

// Play at frame 1 (0.05 s) with a delay of 0.2 s and a duration of 1.5 s runs until about 1.75 s,
// near frame 35. The copy at frame 26 is taken at 1.3 s, roughly 70 percent through the effect.
Row PassthroughHorrorEffectRow() {
    return Case<PassthroughHorrorEffect>(
        "PassthroughHorrorEffect",
        {.framesBefore = 26,  // playing, past its edge peak
         .framesAfter = 50,
         .setup =
             [](Env& env) {
                 // One layer serves both effects, and each writes its look there. The look
                 // therefore belongs to neither subject and is read by the scene observer below.
                 env.Keep("Layer",
                          env.world.CreateObject("Passthrough").AddComponent<PassthroughLayer>());
                 env.Keep("Director", env.world.CreateObject("Director").AddComponent<Tally>());
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Effect", parent);
             // This listener is part of the effect's own hierarchy, unlike the Director. After
             // copying, the edge peak must be reported to the copy's listener, while the
             // completion still goes to the one shared Director.
             Tally& listener = Make(env, "Listener", &o.GetTransform()).AddComponent<Tally>();
             o.AddComponent<PassthroughHorrorEffect>([&](PassthroughHorrorEffect& e) {
                 e.passthroughLayer = env.Get<PassthroughLayer>("Layer");
                 e.duration = 1.5f;
                 e.startDelay = 0.2f;
                 e.onEdgePeak.AddListener(listener, &Tally::Hit);
                 e.onComplete.AddListener(env.Get<Tally>("Director"), &Tally::Hit);
             });
             return o;
         },
         .drive =
             [](Env&, int frame, const Subjects& s) {
                 for (auto& [who, o] : s.Named()) {
                     auto& e = In<PassthroughHorrorEffect>(*o);
                     // Only the original plays before the copy. The second stays untouched until
                     // frame 34, so anything it does between frames 26 and 34 can come only from
                     // state it should not have.
                     if (frame == 1 && who == "original") e.Play();
                     // The second starts just before the original finishes, near frame 35, so the
                     // two overlap on the shared layer for a moment.
                     if (frame == 34 && who == "second") e.Play();
                     // Paused for four frames, 0.2 s, in the middle of the second's run. That
                     // moves its natural end from about frame 68 to about 72, beyond the reset at
                     // frame 66.
                     if (frame == 44 && who == "second") e.Pause();
                     if (frame == 48 && who == "second") e.Resume();
                     // The original has finished by now; setting its progress by hand acts on an
                     // effect at rest while the second is running.
                     if (frame == 60 && who == "original") e.SetProgress(0.3f);
                     if (frame == 66 && who == "second") e.ResetEffect();
                 }
             },
         .observe =
             [](const PassthroughHorrorEffect& e, const SceneObject& root, const Places& places,
                Env&) {
                 return Fields(places)("progress", e.GetProgress())("peaks",
                                                                    In<Tally>(Child(root, 0)).calls)
                     .Text();
             },
         .observeScene =
             [](Env& env) {
                 // An empty set of places is enough here, since the fields are numbers, a flag, a
                 // colour and strings, none of them a reference into a subject.
                 const Places none;
                 const PassthroughLook& look = env.Get<PassthroughLayer>("Layer").Look();
                 return Fields(none)("bright", look.brightness)("contrast", look.contrast)(
                            "saturation", look.saturation)("edge", look.edgeRendering)(
                            "edgeColour", look.edgeColor)("completions",
                                                          env.Get<Tally>("Director").calls)
                     .Text();
             }});
}

// The component works on material assets that both subjects share, so the row has no observer for
// a single subject. What the two do to the materials together, in this order, is the result.
Row RoomMeshMaterialSwitcherRow() {
    return Case<RoomMeshMaterialSwitcher>(
        "RoomMeshMaterialSwitcher",
        {.framesBefore = 6,  // switched, and the room material changed since by other code
         .framesAfter = 16,
         .setup =
             [](Env& env) {
                 // The two shaders have no property in common: _Glow belongs to the first and
                 // _Pulse to the second. The shader in use and the values kept can thus be
                 // followed separately.
                 Shader& roomShader = AssetStore::Create<Shader>(
                     "Room/Surface",
                     std::vector<ShaderProperty>{{"_Glow", ShaderPropertyType::Float, 0.0f}});
                 Shader& fleshShader = AssetStore::Create<Shader>(
                     "Room/Flesh",
                     std::vector<ShaderProperty>{{"_Pulse", ShaderPropertyType::Float, 1.0f}});
                 Material& room = env.Keep("Room", AssetStore::Create<Material>(roomShader));
                 // Differs from the shader's default of 0, as the 3 below differs from the default
                 // of 1, so a value that falls back to its default is visible.
                 room.SetFloat("_Glow", 0.25f);
                 Material& flesh = env.Keep("Flesh", AssetStore::Create<Material>(fleshShader));
                 flesh.SetFloat("_Pulse", 3.0f);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "RoomMesh", parent);
             o.AddComponent<RoomMeshMaterialSwitcher>([&](RoomMeshMaterialSwitcher& m) {
                 // Both references lead to assets and not into the object, so the copy must name
                 // the same two materials as the original and not duplicates of them.
                 m.targetMaterial = env.Get<Material>("Room");
                 m.alternateMaterial = env.Get<Material>("Flesh");
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 Material& room = env.Get<Material>("Room");
                 // Written two frames after the original's toggle and two before the copy, so the
                 // shared material no longer has the values that the toggle left. The write at
                 // frame 10 does the same between the second's two toggles.
                 if (frame == 4) room.SetFloat("_Pulse", 5.0f);
                 if (frame == 10) room.SetFloat("_Pulse", 6.0f);
                 for (auto& [who, o] : s.Named()) {
                     auto& m = In<RoomMeshMaterialSwitcher>(*o);
                     // The order matters: the original toggles at 2, the second at 8 and 12 and is
                     // switched off at 14, then the original toggles at 16 and is switched off at
                     // 18. The second's first toggle meets a material that the original has
                     // already changed, so a copy that took that toggle for its own would act
                     // differently here.
                     if (frame == 2 && who == "original") m.ToggleShader();
                     if ((frame == 8 || frame == 12) && who == "second") m.ToggleShader();
                     if (frame == 14 && who == "second") m.SetEnabled(false);
                     if (frame == 16 && who == "original") m.ToggleShader();
                     if (frame == 18 && who == "original") m.SetEnabled(false);
                 }
             },
         .observeScene =
             [](Env& env) {
                 // Both materials are written out, so that a change made to the alternate one by
                 // mistake is caught as well as a wrong room material.
                 const Material& room = env.Get<Material>("Room");
                 const Material& flesh = env.Get<Material>("Flesh");
                 return "room " + room.GetShader()->Name() +
                        " glow=" + ToText(room.GetFloat("_Glow")) +
                        " pulse=" + ToText(room.GetFloat("_Pulse")) + "; flesh " +
                        flesh.GetShader()->Name() + " pulse=" + ToText(flesh.GetFloat("_Pulse"));
             }});
}

// Chairs register in a static list that all of them share. The row checks that the copy enters
// that list on its own account and that each chair can leave it without disturbing the other.
Row ChairRow() {
    return Case<Chair>("Chair",
                       {.framesBefore = 4,
                        .framesAfter = 16,
                        .build = [](Env& env, Transform* parent) -> SceneObject& {
                            SceneObject& o = Make(env, "Chair", parent, {1.0f, 0.0f, 2.0f});
                            // The turned object and the offsets that are not zero make the seat
                            // depend on both the transform and the copied settings; with zeros, a
                            // lost setting would go unnoticed.
                            o.GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
                            o.AddComponent<Chair>([](Chair& c) {
                                c.sitPositionOffset = {0.0f, 0.45f, 0.1f};
                                c.sitYRotationOffset = 15.0f;
                            });
                            return o;
                        },
                        .drive =
                            [](Env&, int frame, const Subjects& s) {
                                for (auto& [who, o] : s.Named()) {
                                    auto& c = In<Chair>(*o);
                                    // The original leaves at frame 7 and comes back at frame 10,
                                    // with the second in the list throughout; at frame 13 it is
                                    // the second's turn to leave. Both orders of leaving are
                                    // covered.
                                    if (frame == 7 && who == "original") c.SetEnabled(false);
                                    if (frame == 10 && who == "original") c.SetEnabled(true);
                                    if (frame == 13 && who == "second") c.SetEnabled(false);
                                }
                            },
                        .observe =
                            [](const Chair& c, const SceneObject&, const Places& places, Env&) {
                                // The index is observed and not a mere yes or no, so a change in
                                // the order of the shared list counts too. A chair that is not in
                                // the list stays at -1.
                                int listed = -1;
                                const auto all = Chair::AllChairs();
                                for (std::size_t i = 0; i < all.size(); ++i)
                                    if (all[i] == &c) listed = static_cast<int>(i);
                                return Fields(places)("seat", c.SitPosition())(
                                           "yaw", c.SitYRotation())("listed", listed)
                                    .Text();
                            }});
}

// The original has walked to the chair and sat down by the copy at frame 80, 4 s into the run. The
// copy then has a seated animator history behind it in the scene, but its controller must start
// out standing and with no destination.
Row CharacterWalkControllerRow() {
    return Case<CharacterWalkController>(
        "CharacterWalkController",
        {.framesBefore = 80,  // seated at the chair
         .framesAfter = 100,
         .setup =
             [](Env& env) {
                 // The floor is 0.1 high and centred 0.05 below zero, which puts its top at y = 0,
                 // the height at which the character and the seat stand.
                 SceneObject& floor = Make(env, "Floor", nullptr, {0.0f, -0.05f, 0.0f});
                 floor.AddComponent<NavigationFloor>([](NavigationFloor& f) {
                     f.size = {10.0f, 0.1f, 10.0f};
                 });
                 SceneObject& seat = Make(env, "Seat", nullptr, {2.0f, 0.0f, 2.0f});
                 seat.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
                 // Kept outside the character, so both subjects are sent to one and the same
                 // chair.
                 env.Keep("Seat", seat.AddComponent<Chair>());
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Character", parent, {-3.0f, 0.0f, -3.0f});
             // The parameters must exist under these names: the controller writes them and the
             // observer reads them back.
             o.AddComponent<Animator>([](Animator& a) {
                 a.AddParameter("speed", AnimatorParameterType::Float);
                 a.AddParameter("sit", AnimatorParameterType::Bool);
             });
             o.AddComponent<CharacterWalkController>([](CharacterWalkController& w) {
                 w.standUpDelay = 0.5f;
                 w.alignMoveSpeed = 1.0f;
                 w.alignRotationSpeed = 4.0f;
             });
             // The row adds no agent itself; one is present once the controller has been added, so
             // this line has to follow it. It sets a value on a neighbouring component, which the
             // copy must carry over along with the controller's own settings.
             o.GetComponent<NavigationAgent>()->stoppingDistance = 0.3f;
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 for (auto& [who, o] : s.Named()) {
                     auto& w = In<CharacterWalkController>(*o);
                     // Frame 1 lies before the copy, so this call reaches the original alone.
                     if (frame == 1) w.WalkToChair(env.Get<Chair>("Seat"));
                     // Sent to both two frames after the copy. The original has to get up first,
                     // for which it is given a delay of 0.5 s, or 10 frames; the second was not
                     // sent to the chair and has nothing to get up from. A copied seated state
                     // would hold it back.
                     if (frame == 82) w.WalkTo(Vector3(-2.0f, 0.0f, 3.0f));
                     if (frame == 150 && who == "second")
                         w.WalkToNearestChair(env.Get<Chair>("Seat").GetTransform());
                 }
             },
         .observe =
             [](const CharacterWalkController& w, const SceneObject& root, const Places& places,
                Env&) {
                 // What it wrote to its animator, and the parameters as they stand.
                 const Animator& a = In<Animator>(root);
                 // Writes to "sit" are compared one by one with their times. For "speed", the
                 // number of writes and the last of them stand for the whole record, which keeps
                 // the trace short.
                 std::vector<std::string> sit = Events(a, {AnimatorEvent::Kind::SetBool});
                 std::vector<std::string> speed = Events(a, {AnimatorEvent::Kind::SetFloat});
                 const Transform& t = root.GetTransform();
                 // Each call adds its field to this one object, which is why the observation can
                 // be spread over several statements.
                 Fields f(places);
                 f("at", t.Position())("yaw", t.EulerAngles().y)("sitting", w.IsSitting());
                 f("atChair", w.HasReachedChair())("arrived", w.HasReachedDestination());
                 f("sitWrites", sit)("speedWrites", speed.size());
                 // Asking an empty vector for its last element is undefined, and before the first
                 // write there is none, so an empty text stands in for it.
                 f("lastSpeed", speed.empty() ? std::string() : speed.back());
                 f("sit", a.GetBool("sit"))("speed", a.GetFloat("speed"));
                 return f.Text();
             }});
}

// The player is in the volume at the moment of copying. The original has already answered that
// entry, while the copy must notice the player by itself, as a new trigger would.
Row PlayerLookAtTriggerRow() {
    return Case<PlayerLookAtTrigger>(
        "PlayerLookAtTrigger",
        {.framesBefore = 30,  // the player inside its volume at the copy
         .framesAfter = 50,
         .setup =
             [](Env& env) {
                 MainCamera(env, {0.0f, 1.6f, 0.0f});
                 SceneObject& player = env.Keep("Player", Make(env, "Player", nullptr));
                 player.SetTag("Player");
                 // A small collider, so the player is either well inside the zone or far from it
                 // at the two places the drive uses.
                 player.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 0.2f; });
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Character", parent, {0.0f, 0.0f, 3.0f});
             // The controller sits on the root and the trigger on a child, and the row sets no
             // reference between them, so the link the trigger finds must be within its own
             // hierarchy.
             o.AddComponent<LookTargetController>();
             SceneObject& zone = Make(env, "Zone", &o.GetTransform(), {0.0f, 1.0f, 0.0f});
             zone.AddComponent<BoxCollider>([](BoxCollider& b) {
                 b.isTrigger = true;
                 // A cube 2 m wide centred on the point where the drive puts the player, at (0, 1,
                 // 3) when the parent adds no offset.
                 b.size = {2.0f, 2.0f, 2.0f};
             });
             zone.AddComponent<PlayerLookAtTrigger>();
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects&) {
                 // Three visits: frames 5 to 14 and 28 to 49 begin before the copy at frame 30,
                 // and 60 to 69 comes after it. The second visit spans the copy and its end is
                 // seen by both subjects; the third is a complete visit for both.
                 const bool inside = (frame >= 5 && frame < 15) || (frame >= 28 && frame < 50) ||
                                     (frame >= 60 && frame < 70);
                 env.Get<SceneObject>("Player").GetTransform().SetPosition(
                     inside ? Vector3(0.0f, 1.0f, 3.0f) : Vector3(6.0f, 1.0f, 0.0f));
             },
         .observe =
             [](const PlayerLookAtTrigger&, const SceneObject& root, const Places& places, Env&) {
                 const LookTargetController& c = In<LookTargetController>(root);
                 std::vector<std::string> calls;
                 // The history is written and not only the present mode, so a call made twice, or
                 // at another time, shows even where the final state is the same.
                 for (const auto& call : c.Calls())
                     calls.push_back(
                         Fields(places)("mode", call.mode)("at", call.target)("t", call.gameTime)
                             .Text());
                 return Fields(places)("mode", c.CurrentMode())("target", c.Target())("calls",
                                                                                      calls)
                     .Text();
             }});
}

// With both delays at 0.5 s, the original switches off at about 0.5 s and on at about 1 s; the
// copy at frame 15 (0.75 s) falls between the two. The second must run through its own sequence,
// off at about 1.25 s and on at about 1.75 s. Time alone moves this row, so it needs no drive.
Row PuppetMasterInitializerRow() {
    return Case<PuppetMasterInitializer>(
        "PuppetMasterInitializer",
        {.framesBefore = 15,  // switched off, waiting to switch on
         .framesAfter = 40,
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Puppet", parent);
             // The row adds no PhysicsPuppet of its own. The observer looks one up and throws if
             // there is none, so the initializer has to bring it along.
             o.AddComponent<PuppetMasterInitializer>([](PuppetMasterInitializer& p) {
                 p.delayBeforeOff = 0.5f;
                 p.delayBeforeOn = 0.5f;
             });
             return o;
         },
         .observe =
             [](const PuppetMasterInitializer&, const SceneObject& root, const Places& places,
                Env&) {
                 const PhysicsPuppet& p = In<PhysicsPuppet>(root);
                 std::vector<std::string> changes;
                 // Mode names with times, so that a switch made too early by a carried-over wait
                 // can be told from one made on time.
                 for (const auto& c : p.ModeChanges())
                     changes.push_back(std::string(PuppetModeName(c.mode)) + "@" +
                                       ToFixed(c.gameTime, 2));
                 return Fields(places)("mode", std::string(PuppetModeName(p.Mode())))("changes",
                                                                                      changes)
                     .Text();
             }});
}

// The registry is reached through a static instance, so a second one raises the question of which
// of them holds that place, both while the two exist together and after the first has gone.
Row MagicaColliderRegistryRow() {
    return Case<MagicaColliderRegistry>(
        "MagicaColliderRegistry",
        {.framesBefore = 4,
         .framesAfter = 10,
         .setup =
             [](Env& env) {
                 env.Keep("Sphere",
                          Make(env, "Sphere", nullptr).AddComponent<SphereClothCollider>());
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Registry", parent);
             // The capsule belongs to the registry's hierarchy and the sphere does not, so the
             // copied lists must hold a new capsule and the same sphere.
             auto& capsule =
                 Make(env, "Capsule", &o.GetTransform()).AddComponent<CapsuleClothCollider>();
             o.AddComponent<MagicaColliderRegistry>([&](MagicaColliderRegistry& r) {
                 r.capsuleColliders = {capsule};
                 r.sphereColliders = {env.Get<SphereClothCollider>("Sphere")};
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // Four frames after the copy, the original's component is destroyed while its
                 // object stays. From here on, the second shows what becomes of the static
                 // instance when the earlier registry leaves.
                 if (frame == 8)
                     env.world.Destroy(Ref<Object>(&In<MagicaColliderRegistry>(*s.original)));
             },
         .observe =
             [](const MagicaColliderRegistry& r, const SceneObject&, const Places& places, Env&) {
                 // The instance is written as a reference and not as a flag, so the observation
                 // tells which registry it is.
                 return Fields(places)("instance", MagicaColliderRegistry::Instance())(
                            "colliders", r.GetAllColliders())
                     .Text();
             }});
}

// The delay of 0.5 s is 10 frames, and the copy is taken after 6. The original's assignment is
// still to come, at about frame 10; the second's must be timed from its own start, at about frame
// 16.
Row MagicaColliderAutoAssignerRow() {
    return Case<MagicaColliderAutoAssigner>(
        "MagicaColliderAutoAssigner",
        {.framesBefore = 6,  // started, its delayed assignment still waiting
         .framesAfter = 30,
         .setup =
             [](Env& env) {
                 auto& capsule = Make(env, "Capsule", nullptr).AddComponent<CapsuleClothCollider>();
                 auto& sphere = Make(env, "Sphere", nullptr).AddComponent<SphereClothCollider>();
                 // A single registry outside the subjects supplies both of them with the same two
                 // colliders.
                 Make(env, "Registry", nullptr)
                     .AddComponent<MagicaColliderRegistry>([&](MagicaColliderRegistry& r) {
                         r.capsuleColliders = {capsule};
                         r.sphereColliders = {sphere};
                     });
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Cloth", parent);
             auto& plane = Make(env, "Floor", &o.GetTransform()).AddComponent<PlaneClothCollider>();
             // The cloth starts with a collider of its own, from inside the object, so the
             // observation shows what happens to earlier entries when the assigned ones arrive.
             o.AddComponent<ClothComponent>([&](ClothComponent& c) { c.colliders = {plane}; });
             o.AddComponent<MagicaColliderAutoAssigner>(
                 [](MagicaColliderAutoAssigner& a) { a.initDelay = 0.5f; });
             return o;
         },
         .observe =
             [](const MagicaColliderAutoAssigner&, const SceneObject& root, const Places& places,
                Env&) {
                 const ClothComponent& cloth = In<ClothComponent>(root);
                 // The list is turned into a vector of references, so that Fields can write each
                 // collider as a place. The change count next to it reveals an assignment that is
                 // carried out twice yet leaves the same list.
                 return Fields(places)("colliders",
                                       std::vector<Ref<ClothCollider>>(cloth.ColliderList().begin(),
                                                                       cloth.ColliderList().end()))(
                            "notified", cloth.ParameterChangeCount())
                     .Text();
             }});
}

// A player is mute for 3 s after its creation, or 60 frames. The original can be heard from frame
// 60 on, and the second, born at frame 75, from about frame 135. The calls before and after that
// second limit therefore get different answers from a new player and from one that inherited the
// old clock.
Row AnimatorAudioPlayerRow() {
    return Case<Murl::AnimatorAudioPlayer>(
        "AnimatorAudioPlayer",
        {.framesBefore = 75,  // past its mute time, an exclusive sound playing
         .framesAfter = 90,
         .setup =
             [](Env& env) {
                 Clip(env, "A", 2.0f);
                 Clip(env, "B", 2.0f);
                 Clip(env, "C", 1.0f);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Character", parent);
             o.AddComponent<Animator>(
                 [](Animator& a) { a.AddParameter("wave", AnimatorParameterType::Trigger); });
             // The source sits on a child and is reached through the reference set below, so the
             // copy must sound through its own Head and leave the original's record alone.
             auto& source = Make(env, "Head", &o.GetTransform()).AddComponent<AudioSource>();
             o.AddComponent<Murl::AnimatorAudioPlayer>(
                 [&](Murl::AnimatorAudioPlayer& p) { p.audioSource = source; });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 AudioClip& a = env.Get<AudioClip>("A");
                 AudioClip& b = env.Get<AudioClip>("B");
                 for (const auto& subject : s.Named()) {
                     auto& p = In<Murl::AnimatorAudioPlayer>(*subject.second);
                     // Whether the call was accepted is a return value, which leaves no trace in
                     // the audio record when it is a refusal; it goes to the log for that reason.
                     auto exclusive = [&](AudioClip& clip, int priority) {
                         const bool ok = p.PlayExclusiveWithPriority(clip, priority, 1.0f);
                         Say(subject.first,
                             "exclusive " + clip.Name() + (ok ? " accepted" : " refused"));
                     };
                     // Clip A lasts 2 s, or 40 frames, so started at frame 62 it is still sounding
                     // with priority 2 when the copy is taken at frame 75.
                     if (frame == 62) exclusive(a, 2);
                     if (frame == 70) p.PlayOneShot(env.Get<AudioClip>("C"), 0.5f);
                     // Priority 1 meets the original's clip of priority 2, still in progress. The
                     // second has no such clip, but is mute at this time.
                     if (frame == 80) exclusive(b, 1);
                     if (frame == 90) p.SetTrigger("wave");
                     if (frame == 100) p.PlayClip(b, 0.7f);
                     // Past the second's mute time, so both can sound. The call at frame 145 asks
                     // for another clip of equal priority while this one, 40 frames long, is still
                     // running.
                     if (frame == 140) exclusive(a, 0);
                     if (frame == 145) exclusive(b, 0);
                     if (frame == 155) p.Stop();
                 }
             },
         .observe =
             [](const Murl::AnimatorAudioPlayer& p, const SceneObject& root, const Places& places,
                Env&) {
                 // Can be null; Sounds accepts that, and the check before IsPlaying below keeps
                 // the pointer from being followed.
                 const AudioSource* source = p.AudioSource().Get();
                 return Fields(places)("source", p.AudioSource())("sounds", Sounds(source))(
                            "playing", source && source->IsPlaying())(
                            "triggers",
                            Events(In<Animator>(root), {AnimatorEvent::Kind::SetTrigger}))
                     .Text();
             }});
}

// The state under test is the memory of the last choice, which keeps a clip from being picked
// twice in a row. Left to chance, a copied memory would show only on some draws, so the row forces
// the one draw that tells the two apart.
Row AnimatorAudioTriggerRow() {
    return Case<Murl::AnimatorAudioTrigger>(
        "AnimatorAudioTrigger",
        {.framesBefore = 90,  // several clips chosen and played
         .framesAfter = 130,
         .setup =
             [](Env& env) {
                 for (const char* name : {"A", "B", "C"}) Clip(env, name, 0.5f);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Character", parent);
             // The components are added in the order of their references: the player needs the
             // source, and the trigger needs the player.
             auto& source = o.AddComponent<AudioSource>();
             o.AddComponent<Animator>();
             auto& player = o.AddComponent<Murl::AnimatorAudioPlayer>(
                 [&](Murl::AnimatorAudioPlayer& p) { p.audioSource = source; });
             o.AddComponent<Murl::AnimatorAudioTrigger>([&](Murl::AnimatorAudioTrigger& t) {
                 t.audioPlayer = player;
                 // The order A, B, C is what LastPlayedSlot counts on: the slot of a clip in this
                 // list is its letter's distance from "A".
                 t.audioClips = {env.Get<AudioClip>("A"), env.Get<AudioClip>("B"),
                                 env.Get<AudioClip>("C")};
                 t.priority = 1;
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // The original plays every half second from 3.1 s on, pausing from the copy at
                 // 4.5 s until 7.5 s. The second's player is mute for 3 s after its creation: its
                 // first choice, at 7.5 s, is made to draw the slot that the original had chosen
                 // last when it was copied, which only the original must not repeat.
                 if (frame % 10 == 2 && (frame >= 152 || (frame >= 62 && frame < 90)))
                     In<Murl::AnimatorAudioTrigger>(*s.original).Play();
                 // The original played at frames 62, 72 and 82 and has been quiet since, so the
                 // last clip in its record at frame 150 is still the one it had chosen at the time
                 // of the copy. The aim must come before the second's call below, which makes its
                 // draw in this same frame.
                 if (frame == 150)
                     AimNextDraw(env.world, 3, LastPlayedSlot(In<AudioSource>(*s.original)));
                 // Frames 150, 160 and so on, while the original plays at 152, 162 and so on. The
                 // two take turns drawing from the shared random, so one draw too many on either
                 // side shifts the choices that follow for both.
                 if (frame >= 150 && frame % 10 == 0)
                     In<Murl::AnimatorAudioTrigger>(*s.second).Play();
             },
         .observe =
             [](const Murl::AnimatorAudioTrigger& t, const SceneObject&, const Places& places,
                Env&) {
                 // The player is reached through the trigger's reference, so a copy that was still
                 // tied to the original's player would show the original's sounds.
                 const Murl::AnimatorAudioPlayer* player = t.audioPlayer.Get();
                 return Fields(places)("player", t.audioPlayer)(
                            "sounds", Sounds(player ? player->AudioSource().Get() : nullptr))
                     .Text();
             }});
}

// The behaviour belongs to a state of the animator and is not a component of the object. It has no
// setting for its player and must find one by itself, so a copy has to end up with the player on
// its own object.
Row AnimatorStateAudioRow() {
    return Case<Murl::AnimatorStateAudio>(
        "AnimatorStateAudio",
        {.framesBefore = 100,  // its player found, clips chosen, talking
         .framesAfter = 110,
         .setup =
             [](Env& env) {
                 for (const char* name : {"A", "B", "C"}) Clip(env, name, 0.6f);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Character", parent);
             auto& source = o.AddComponent<AudioSource>();
             o.AddComponent<Animator>([&](Animator& a) {
                 // The parameter must carry the same name as triggerName below, or the trigger
                 // would have nothing to set.
                 a.AddParameter("talked", AnimatorParameterType::Trigger);
                 a.AddState("Idle", 1.0f);
                 a.AddState("Talk", 1.0f);
                 a.AddStateBehaviour<Murl::AnimatorStateAudio>(
                     "Talk", [&](Murl::AnimatorStateAudio& s) {
                         s.audioClips = {env.Get<AudioClip>("A"), env.Get<AudioClip>("B"),
                                         env.Get<AudioClip>("C")};
                         s.volume = 0.8f;
                         s.priority = 1;
                         // Stopping on exit and looping together make the end of each talk visible
                         // in the audio record; without the loop, a clip of 0.6 s would run out
                         // just as the 12-frame talk ends.
                         s.stopOnExit = true;
                         s.loop = true;
                         s.triggerName = "talked";
                     });
             });
             o.AddComponent<Murl::AnimatorAudioPlayer>(
                 [&](Murl::AnimatorAudioPlayer& p) { p.audioSource = source; });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // The original talks from 3.2 s on, 0.6 s in every 1.2 s, and is quiet from the
                 // copy at 5 s until 8.9 s. The second's player is mute until 8 s; its first
                 // talk, at 8.3 s, is made to draw the slot that the original had chosen last
                 // when it was copied.
                 if (frame >= 64 && (frame - 64) % 12 == 0 && (frame <= 100 || frame >= 178))
                     In<Animator>(*s.original).Play((frame - 64) / 12 % 2 == 0 ? "Talk" : "Idle");
                 // The original last began to talk at frame 88, so its record still ends with the
                 // choice it remembered at the copy. The aim has to precede the second's first
                 // Talk, which is entered from this same frame.
                 if (frame == 166)
                     AimNextDraw(env.world, 3, LastPlayedSlot(In<AudioSource>(*s.original)));
                 // Talk at frames 166 and 190, Idle at 178 and 202: (190 - 166) / 12 is 2, which
                 // is even and so gives Talk. The first of them lies beyond the second's mute
                 // time, which ends at about frame 160.
                 if (frame >= 166 && (frame - 166) % 12 == 0)
                     In<Animator>(*s.second).Play((frame - 166) / 12 % 2 == 0 ? "Talk" : "Idle");
             },
         .observe =
             [](const Murl::AnimatorStateAudio&, const SceneObject& root, const Places& places,
                Env&) {
                 return Fields(places)("sounds", Sounds(&In<AudioSource>(root)))(
                            "triggers",
                            Events(In<Animator>(root), {AnimatorEvent::Kind::SetTrigger}))
                     .Text();
             },
         .find = [](const SceneObject& root) -> const Murl::AnimatorStateAudio* {
             // A search through components would not find a state behaviour, so the row tells the
             // harness where it is: under the state "Talk" of the subject's own animator. Null
             // means that the state has no such behaviour.
             auto list = In<Animator>(root).GetStateBehaviours<Murl::AnimatorStateAudio>("Talk");
             return list.empty() ? nullptr : list.front();
         }});
}

// The copy at frame 20 is made while the original is in Open, which it entered at frame 15. The
// copy's behaviour has not been through that entry.
Row AnimatorStateTriggerRow() {
    return Case<Murl::AnimatorStateTrigger>(
        "AnimatorStateTrigger",
        {.framesBefore = 20,
         .framesAfter = 30,
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Door", parent);
             o.AddComponent<Animator>([](Animator& a) {
                 // Both triggers must be declared here under the names that the behaviour is given
                 // below.
                 a.AddParameter("opened", AnimatorParameterType::Trigger);
                 a.AddParameter("closed", AnimatorParameterType::Trigger);
                 a.AddState("Closed", 1.0f);
                 a.AddState("Open", 1.0f);
                 a.AddStateBehaviour<Murl::AnimatorStateTrigger>("Open",
                                                                 [](Murl::AnimatorStateTrigger& t) {
                                                                     t.triggerOnEnter = "opened";
                                                                     t.triggerOnExit = "closed";
                                                                 });
             });
             return o;
         },
         .drive =
             [](Env&, int frame, const Subjects& s) {
                 // Acts at frames 3, 9, 15, 21 and so on, which is every 0.3 s.
                 if (frame % 6 != 3) return;
                 // Integer division counts blocks of six frames: frame 3 gives 0 and opens, 9
                 // gives 1 and closes, 15 gives 2 and opens again. The first call after the copy,
                 // at frame 21, closes; a subject that has not been in Open has no exit to report
                 // then.
                 const bool open = frame / 6 % 2 == 0;
                 for (auto& [who, o] : s.Named()) In<Animator>(*o).Play(open ? "Open" : "Closed");
             },
         .observe =
             [](const Murl::AnimatorStateTrigger&, const SceneObject& root, const Places& places,
                Env&) {
                 // Triggers are written in one list with entries and exits, so their order against
                 // the state changes is compared and not just their number.
                 return Fields(places)("events",
                                       Events(In<Animator>(root), {AnimatorEvent::Kind::SetTrigger,
                                                                   AnimatorEvent::Kind::StateEnter,
                                                                   AnimatorEvent::Kind::StateExit}))
                     .Text();
             },
         .find = [](const SceneObject& root) -> const Murl::AnimatorStateTrigger* {
             // Looks under "Open", the one state that carries the behaviour.
             auto list = In<Animator>(root).GetStateBehaviours<Murl::AnimatorStateTrigger>("Open");
             return list.empty() ? nullptr : list.front();
         }});
}

// The handler is given no settings and passes each call on to an animator it finds itself. What
// counts is that the copy's calls reach the copy's animator and leave the original's record as it
// is.
Row AnimatorEventHandlerRow() {
    return Case<AnimatorEventHandler>(
        "AnimatorEventHandler",
        {.framesBefore = 25,
         .framesAfter = 40,
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Character", parent);
             // One parameter for each kind of call the drive makes, and the two states it plays.
             o.AddComponent<Animator>([](Animator& a) {
                 a.AddParameter("jump", AnimatorParameterType::Trigger);
                 a.AddParameter("crouch", AnimatorParameterType::Bool);
                 a.AddParameter("count", AnimatorParameterType::Int);
                 a.AddParameter("blend", AnimatorParameterType::Float);
                 a.AddState("Idle", 1.0f);
                 a.AddState("Run", 1.0f);
             });
             o.AddComponent<AnimatorEventHandler>();
             return o;
         },
         .drive =
             [](Env&, int frame, const Subjects& s) {
                 for (auto& [who, o] : s.Named()) {
                     auto& h = In<AnimatorEventHandler>(*o);
                     // One call every three frames, six kinds in a cycle of 20 frames, or 1 s.
                     // Spacing them out gives each event a time of its own, and the 65 frames of
                     // the run let the kinds come round after the copy as well as before it.
                     switch (frame % 20) {
                         case 3:
                             h.FireTrigger("jump");
                             break;
                         case 6:
                             h.SetBoolTrue("crouch");
                             break;
                         case 9:
                             // Passes the frame number, so each write has a different value: 9, 29
                             // and 49. A repeated or a lost call cannot be taken for another.
                             h.SetInt("count", frame);
                             break;
                         case 12:
                             h.SetFloat("blend", 0.5f);
                             break;
                         case 15:
                             h.PlayState("Run");
                             break;
                         case 18:
                             h.CrossFadeState("Idle");
                             break;
                         default:
                             break;
                     }
                 }
             },
         .observe =
             [](const AnimatorEventHandler& h, const SceneObject& root, const Places& places,
                Env&) {
                 using K = AnimatorEvent::Kind;
                 return Fields(places)("animator", h.GetAnimator())(
                            "events", Events(In<Animator>(root),
                                             {K::SetTrigger, K::SetBool, K::SetInt, K::SetFloat,
                                              K::Play, K::CrossFade, K::StateEnter}))
                     .Text();
             }});
}

// The player enters at frame 10, which starts a cooldown of 2 s, or 40 frames, on the original.
// The second appears at frame 20 with the player already inside; a cooldown copied along with it
// would suppress the entry that a new component reports.
Row ContactTriggerEventRow() {
    return Case<ContactTriggerEvent>(
        "ContactTriggerEvent",
        {.framesBefore = 20,  // in contact with the player, its cooldown running
         .framesAfter = 50,
         .setup =
             [](Env& env) {
                 SceneObject& player = env.Keep("Player", Make(env, "Player", nullptr));
                 player.SetTag("Player");
                 player.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 0.2f; });
                 env.Keep("Director", env.world.CreateObject("Director").AddComponent<Tally>());
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Zone", parent);
             o.AddComponent<BoxCollider>([](BoxCollider& b) { b.isTrigger = true; });
             // The listener is within the zone and the Director outside it. Copied event lists
             // must call the copy's own listener, while the exits of both zones gather at the
             // Director.
             Tally& listener = Make(env, "Listener", &o.GetTransform()).AddComponent<Tally>();
             o.AddComponent<ContactTriggerEvent>([&](ContactTriggerEvent& e) {
                 e.cooldownTime = 2.0f;
                 e.useStayEvent = true;
                 // An interval of 0.3 s is 6 frames, so several stay calls fall within each
                 // contact and their rhythm shows from when a subject has been counting.
                 e.stayEventInterval = 0.3f;
                 e.onContactEnter.AddListener(listener, &Tally::Hit);
                 e.onContactStay.AddListener(listener, &Tally::Again);
                 e.onContactExit.AddListener(env.Get<Tally>("Director"), &Tally::Hit);
                 e.onContactExitWithCollider.AddListener(listener, &Tally::With);
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects&) {
                 // Inside for frames 10 to 39 and 50 to 59. The second visit begins 40 frames
                 // after the original's first entry but only about 30 after the second's, so the
                 // two subjects meet it at different points of their cooldowns.
                 const bool inside = (frame >= 10 && frame < 40) || (frame >= 50 && frame < 60);
                 env.Get<SceneObject>("Player").GetTransform().SetPosition(
                     inside ? Vector3(0.0f, 0.0f, 0.0f) : Vector3(5.0f, 0.0f, 0.0f));
             },
         .observe =
             [](const ContactTriggerEvent& e, const SceneObject& root, const Places& places, Env&) {
                 // The collider is written as well as the flag, since a subject could claim
                 // contact while holding no collider or a stale one.
                 return Fields(places)("inContact", e.IsInContact())(
                            "with", e.CurrentContactCollider())("calls",
                                                                In<Tally>(Child(root, 0)).calls)
                     .Text();
             },
         .observeScene =
             [](Env& env) {
                 // The scene observation consists of text only, so it needs no places to resolve
                 // references against.
                 const Places none;
                 return Fields(none)("exits", env.Get<Tally>("Director").calls).Text();
             }});
}

// The hand is lost at frame 5 and the model is switched on again by other code at frame 14. At the
// copy the parts are therefore on although the hand is lost. A copy that remembered having seen
// the loss could leave them on, whereas a new component meets the lost hand for the first time.
Row HandTrackingActivatorRow() {
    return Case<HandTrackingActivator>(
        "HandTrackingActivator",
        {.framesBefore = 16,  // has seen the hand lost; the model shown again by other code
         .framesAfter = 40,
         .setup =
             [](Env& env) {
                 // Both subjects follow this one hand, so each change of tracking reaches them in
                 // the same frame.
                 env.Keep("Hand", env.world.CreateObject("Hand").AddComponent<TrackedHand>());
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "VirtualHand", parent);
             SceneObject& mesh = Make(env, "Mesh", &o.GetTransform());
             auto& renderer = mesh.AddComponent<MeshRenderer>();
             auto& collider = mesh.AddComponent<BoxCollider>();
             o.AddComponent<HandTrackingActivator>([&](HandTrackingActivator& h) {
                 h.ovrHand = env.Get<TrackedHand>("Hand");
                 // A reference to the very object the component sits on. In the copy it must lead
                 // to the copy, or the copy would act on the original's hand model.
                 h.virtualHandRoot = o;
                 h.renderers = {renderer};
                 h.colliders = {collider};
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 TrackedHand& hand = env.Get<TrackedHand>("Hand");
                 if (frame == 5) hand.SetTracked(false);
                 if (frame == 14) {
                     // Aimed at the original alone, before the second exists. It undoes the hiding
                     // behind the component's back, so what is shown and what the component last
                     // decided no longer agree.
                     In<MeshRenderer>(*s.original).SetEnabled(true);
                     In<BoxCollider>(*s.original).SetEnabled(true);
                 }
                 // Tracking returns at frame 30 and is lost again at frame 42, which takes both
                 // subjects through a full cycle after the copy.
                 if (frame == 30) hand.SetTracked(true);
                 if (frame == 42) hand.SetTracked(false);
             },
         .observe =
             [](const HandTrackingActivator& h, const SceneObject&, const Places& places, Env&) {
                 // Renderers come first and then colliders, in list order. A null reference counts
                 // as switched off, so a part that is missing does not stop the run.
                 std::vector<bool> shown;
                 for (const auto& r : h.renderers) shown.push_back(r && r->IsEnabled());
                 for (const auto& c : h.colliders) shown.push_back(c && c->IsEnabled());
                 return Fields(places)("root", h.virtualHandRoot)("parts", h.renderers)(
                            "colliders", h.colliders)("enabled", shown)
                     .Text();
             }});
}

// Three kinds of reference meet here: to the tracked hand outside, to the model's own root, bones
// and body, and to a skin in a list. A copy that still held the original's bones would leave its
// own model unmoved.
Row VirtualHandRow() {
    return Case<VirtualHand>(
        "VirtualHand",
        {.framesBefore = 20,
         .framesAfter = 40,
         .setup =
             [](Env& env) {
                 SceneObject& source =
                     env.Keep("SourceHand", Make(env, "SourceHand", nullptr, {0.0f, 1.0f, 0.3f}));
                 // The source and the model are built with the same side and the same bone naming,
                 // so the two skeletons correspond.
                 HandSkeleton::Build(source, HandSide::Right, BoneNaming::Bone);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "ModelHand", parent, {0.5f, 1.0f, 0.3f});
             auto& body = o.AddComponent<RigidBody>();
             HandSkeleton& model = HandSkeleton::Build(o, HandSide::Right, BoneNaming::Bone);
             auto& skin = Make(env, "Skin", &o.GetTransform()).AddComponent<SkinnedMesh>();
             SceneObject& source = env.Get<SceneObject>("SourceHand");
             o.AddComponent<VirtualHand>([&](VirtualHand& v) {
                 v.sourceOculusHand = source.GetTransform();
                 v.OculusHand = o.GetTransform();
                 // Taken from the source's skeleton, which setup has already built; rootBone below
                 // comes from the model's own.
                 v.rootSourceBone = source.GetComponent<HandSkeleton>()->rootBone;
                 v.rootBone = model.rootBone;
                 // An adjustment that is not zero, so its loss in copying would change the turn of
                 // the hand.
                 v.adjustRotate = {0.0f, 0.0f, 90.0f};
                 v.OculusHandRB = body;
                 v.skinnedMeshRenderers = {skin};
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects&) {
                 SceneObject& source = env.Get<SceneObject>("SourceHand");
                 // The curl rises by 3 a frame up to 87 and drops back to 0 at frame 30, so the
                 // bones have to follow both a steady change and a jump.
                 source.GetComponent<HandSkeleton>()->Curl(float(frame % 30) * 3.0f);
                 source.GetTransform().SetEulerAngles({0.0f, float(frame) * 2.0f, 0.0f});
                 // Ten frames after the copy, so both subjects are running when the scale of the
                 // source changes and the following of it can be compared.
                 if (frame == 30) source.GetTransform().SetLocalScale({1.1f, 1.1f, 1.1f});
             },
         .observe =
             [](const VirtualHand&, const SceneObject& root, const Places& places, Env&) {
                 std::vector<Quaternion> bones;
                 // All bones are read in the skeleton's own order, so one finger that fails to
                 // follow is enough to make a difference.
                 for (const Transform* b : root.GetComponent<HandSkeleton>()->Bones())
                     bones.push_back(b->LocalRotation());
                 return Fields(places)("scale", root.GetTransform().LocalScale())(
                            "turn", root.GetTransform().Rotation())("bones", bones)
                     .Text();
             }});
}

// The original's delayed move, due after 0.5 s, is done by the copy at 0.8 s. A copy that took the
// move for done would leave its object where it is; a new spawner waits 0.5 s and moves it at
// about 1.3 s, frame 26.
Row ObjectSpawnerRow() {
    return Case<ObjectSpawner>(
        "ObjectSpawner",
        {.framesBefore = 16,  // its delayed move done
         .framesAfter = 40,
         .setup = [](Env& env) { env.Keep("Reference", Make(env, "Reference", nullptr)); },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Spawner", parent, {0.0f, 0.0f, -2.0f});
             // The object to move is a child of the spawner, so each subject must move its own.
             // The reference object is shared.
             SceneObject& thing = Make(env, "Thing", &o.GetTransform(), {0.0f, 0.5f, 0.0f});
             o.AddComponent<ObjectSpawner>([&](ObjectSpawner& s) {
                 s.objectToSpawn = thing;
                 s.referenceObject = env.Get<SceneObject>("Reference");
                 s.spawnDistance = 1.5f;
                 s.spawnDelay = 0.5f;
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // The reference turns by 3 degrees a frame, which ties the place in front of it
                 // to the moment of the move: about 30 degrees at frame 10, about 78 at frame 26.
                 // A move at the wrong time therefore ends at a different place.
                 env.Get<SceneObject>("Reference")
                     .GetTransform()
                     .SetEulerAngles({0.0f, float(frame) * 3.0f, 0.0f});
                 // An explicit request to both, well after their own delayed moves.
                 if (frame == 40)
                     for (auto& [who, o] : s.Named()) In<ObjectSpawner>(*o).SpawnInFront();
             },
         .observe =
             [](const ObjectSpawner& s, const SceneObject&, const Places& places, Env&) {
                 // Written out as text, so a lost object shows up as a difference and is not
                 // followed.
                 if (!s.objectToSpawn) return std::string("nothing to move");
                 return Fields(places)("object", s.objectToSpawn)(
                            "at", s.objectToSpawn->GetTransform().Position())
                     .Text();
             }});
}

// The original has a bullet in flight at the copy: fired at frame 12 with a lifetime of 0.6 s, or
// 12 frames, it lasts until about frame 24. The second must not take part in that bullet's removal
// or fire one of its own before it is asked to.
Row FingerGunShooterRow() {
    return Case<FingerGunShooter>(
        "FingerGunShooter",
        {.framesBefore = 20,
         .framesAfter = 30,
         .setup =
             [](Env& env) {
                 SceneObject& bullet = env.Keep("Bullet", env.world.CreateTemplate("Bullet"));
                 // The scene observer finds bullets by this component; the hand built below is
                 // given none, so that it does not appear among them.
                 bullet.AddComponent<RigidBody>();
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             SceneObject& o = Make(env, "Hand", parent, {0.0f, 1.0f, 0.0f});
             SceneObject& tip = Make(env, "FingerTip", &o.GetTransform(), {0.0f, 0.0f, 0.1f});
             o.AddComponent<FingerGunShooter>([&](FingerGunShooter& f) {
                 f.fingerTip = tip.GetTransform();
                 f.bulletPrefab = env.Get<SceneObject>("Bullet");
                 f.bulletSpeed = 4.0f;
                 // At a speed of 4 this allows a flight of about 2.4, and the bullet of frame 5 is
                 // gone by about frame 17, before the copy.
                 f.bulletLifetime = 0.6f;
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // A key press goes to the world's input, so it reaches each shooter that exists:
                 // the original alone at frames 5 and 12, both at 24 and 34.
                 if (frame == 5 || frame == 12 || frame == 24 || frame == 34)
                     env.world.GetInput().Press(KeyCode::P);
                 // Turned right after the copy, so that the second shoots to the side and its
                 // bullets can be told from the original's by direction.
                 if (frame == 21) s.second->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
                 // Shoots by a direct call, without the key, so that way in is covered for both
                 // subjects as well.
                 if (frame == 28)
                     for (auto& [who, o] : s.Named()) In<FingerGunShooter>(*o).Shoot();
             },
         .observeScene =
             [](Env& env) {
                 // The shooter keeps no list: its bullets are objects of the scene.
                 std::vector<std::string> bullets;
                 // Covers the whole scene, so a bullet too many, or one that outlives its time, is
                 // seen whoever fired it.
                 for (const RigidBody* b : env.world.FindObjectsOfType<RigidBody>()) {
                     const Places places;
                     bullets.push_back(Fields(places)("name", b->GetSceneObject().Name())(
                                           "at", b->Position())("v", b->LinearVelocity())
                                           .Text());
                 }
                 const Places none;
                 return Fields(none)("bullets", bullets).Text();
             }});
}

// The asset is made once for the scene, and each player decodes it for itself.
void KeepGif(Env& env) {
    env.Keep("Gif", AssetStore::Create<RawByteAsset>(giftest::FourFrameGif()));
}

// By the copy at frame 7 the original has decoded its frames and made a quad, which is copied as a
// child along with the rest of the object. The copy's component must not regard that quad as its
// own or take the playback for its own.
Row FloorGifPlayerRow() {
    return Case<FloorGifPlayer>(
        "FloorGifPlayer",
        {.framesBefore = 7,  // decoded, its quad made, playing
         .framesAfter = 40,
         .setup =
             [](Env& env) {
                 MainCamera(env, {0.3f, 1.6f, -0.2f});
                 KeepGif(env);
             },
         .build = [](Env& env, Transform* parent) -> SceneObject& {
             // Raised by 0.1, so that the height of the quad depends on the object and on
             // floorOffset, not on a floor at zero.
             SceneObject& o = Make(env, "Floor", parent, {0.0f, 0.1f, 0.0f});
             o.AddComponent<FloorGifPlayer>([&](FloorGifPlayer& p) {
                 p.gifData = env.Get<RawByteAsset>("Gif");
                 p.quadSize = 1.5f;
                 p.floorOffset = 0.02f;
                 p.followPlayer = true;
                 // With no start of its own, whatever plays is the result of a call in the drive,
                 // and the second has to stay idle until it is addressed.
                 p.playOnStart = false;
             });
             return o;
         },
         .drive =
             [](Env& env, int frame, const Subjects& s) {
                 // The head drifts by 0.02 a frame, or 0.4 a second, so a quad that follows the
                 // player changes place continuously and one that stands still is noticed.
                 env.Get<SceneObject>("Head").GetTransform().SetPosition(
                     {0.3f + 0.02f * float(frame), 1.6f, -0.2f});
                 for (auto& [who, o] : s.Named()) {
                     auto& p = In<FloorGifPlayer>(*o);
                     if (frame == 1 && who == "original") p.Play();
                     // Resume is the first call the second receives, without any Play before it. A
                     // copy that believed it had been playing would take it up differently from a
                     // new player.
                     if (frame == 12 && who == "second") p.Resume();
                     if (frame == 20 && who == "second") p.Pause();
                     if (frame == 24 && who == "second") p.Resume();
                     if (frame == 30 && who == "original") p.Stop();
                     // Reaches the original six frames after its Stop and the second after its
                     // Resume, so the same call meets two different states.
                     if (frame == 36) p.Play();
                 }
             },
         .observe =
             [](const FloorGifPlayer& p, const SceneObject& root, const Places& places, Env&) {
                 // Its own quad is the last one: a copy also carries a copy of the original's.
                 if (!p.HasStarted()) return std::string("no quad of its own yet");
                 // The loop runs on without stopping at the first match, so the last child of that
                 // name wins. Ending it early would pick the copied quad of the original.
                 const Transform* quad = nullptr;
                 for (const Transform* c : root.GetTransform().Children())
                     if (c->GetSceneObject().Name() == "FloorGif") quad = c;
                 if (!quad) return std::string("no quad");
                 const Renderer* r = quad->GetSceneObject().GetComponent<Renderer>();
                 // Each step down to the texture can be missing, and a null is passed on to the
                 // end, where it is written as frame -1.
                 const Material* m = r ? r->GetMaterial().Get() : nullptr;
                 const Texture2D* shown = m ? m->MainTexture().Get() : nullptr;
                 // The frame number is read from the red value of the first pixel: 10 to 19 gives
                 // 0 and 20 to 29 gives 1. The picture on show is thus compared itself, not a
                 // counter inside the player.
                 return Fields(places)("quad", quad->Position())(
                            "shown", quad->GetSceneObject().ActiveSelf())(
                            "frame", shown ? int(shown->GetPixel(0, 0).r) / 10 - 1 : -1)
                     .Text();
             }});
}

// The row gives neither a drive nor an observer, so it rests on what the harness compares for
// every row, with a few frames on either side of the copy.
Row ClosestObjectFinderRow() {
    return Case<ClosestObjectFinder>("ClosestObjectFinder",
                                     {.framesBefore = 2,
                                      .framesAfter = 3,
                                      .build = [](Env& env, Transform* parent) -> SceneObject& {
                                          SceneObject& o = Make(env, "Finder", parent);
                                          o.AddComponent<ClosestObjectFinder>();
                                          return o;
                                      }});
}

// A row runs only if it is listed here, so a new row function must be added to this list too.
std::vector<Row> Rows() {
    return {WallEyeSpawnerRow(),
            HandEyeRevealerRow(),
            EyeGazeControllerRow(),
            PassthroughHorrorEffectRow(),
            RoomMeshMaterialSwitcherRow(),
            ChairRow(),
            CharacterWalkControllerRow(),
            PlayerLookAtTriggerRow(),
            PuppetMasterInitializerRow(),
            MagicaColliderRegistryRow(),
            MagicaColliderAutoAssignerRow(),
            AnimatorAudioPlayerRow(),
            AnimatorAudioTriggerRow(),
            AnimatorStateAudioRow(),
            AnimatorStateTriggerRow(),
            AnimatorEventHandlerRow(),
            ContactTriggerEventRow(),
            HandTrackingActivatorRow(),
            VirtualHandRow(),
            ObjectSpawnerRow(),
            FingerGunShooterRow(),
            FloorGifPlayerRow(),
            ClosestObjectFinderRow()};
}

// The fixture holds nothing. What a test needs comes from its row, and each run starts from that
// row alone.
class ComponentCopy : public ::testing::TestWithParam<Row> {};

TEST_P(ComponentCopy, BehavesAsAFreshComponentWithTheSameSettings) {
    // The same row is played twice and the two runs differ in how the second subject comes about.
    // Drives act on the frame number and on the state of the scene, so a difference after the copy
    // can be traced back to the copying.
    const Row& row = GetParam();
    const copytest::Outcome copied = copytest::Run(row, copytest::Second::Copy);
    const copytest::Outcome fresh = copytest::Run(row, copytest::Second::Fresh);

    // The scene gave the original run state that a new component does not have.
    EXPECT_NE(copied.originalAtCopy, copied.secondAtBirth);
    // Settings: the original's; references into the copied hierarchy point into the copy, the
    // others still where they pointed.
    EXPECT_EQ(copied.secondSettings, copied.originalSettings);
    // Run state: that of a new component, from birth on...
    EXPECT_EQ(copied.secondAtBirth, fresh.secondAtBirth);
    // ...through its own creation, start-up and routines, while the original goes on as it
    // would beside a new component.
    EXPECT_EQ(copytest::FirstDifference(copied.trace, fresh.trace), "");
    // FirstDifference returns an empty text for equal logs, so a failure prints the first place
    // where they part and not two whole logs. This is also where the answers noted with Say are
    // checked.
    EXPECT_EQ(copytest::FirstDifference(copied.log, fresh.log), "");
}

// The row's name becomes part of the test's name. GoogleTest requires such names to be unique
// within the suite and made of letters, digits and underscores, which limits what a row may be
// called.
INSTANTIATE_TEST_SUITE_P(EveryComponentType, ComponentCopy, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
