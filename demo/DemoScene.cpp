/*
 * Builds a complete haunted-room scene in code, plays it frame by frame and condenses the outcome
 * into a Summary. The constructor runs the build steps in a fixed order, and they pass objects to
 * each other through handles_, which later steps read. After that the scene runs by itself: a
 * scripted path moves the user, Director cues issue commands at set times, and events link the
 * effect, the eyes and the character. Run and StepFrame advance the world and add up the time
 * spent, and Summarise reads the state back through the same handles.
 */
#include "DemoScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "AnimatorAudioPlayer.h"
#include "AnimatorStateAudio.h"
#include "AnimatorStateTrigger.h"
#include "Chair.h"
#include "CharacterWalkController.h"
#include "EyeGazeController.h"
#include "FingerGunShooter.h"
#include "FloorGifPlayer.h"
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
#include "platform/roomkit/RoomKitSchedule.h"
#include "platform/roomkit/RoomModel.h"
#include "platform/services/Animator.h"
#include "platform/services/AudioClip.h"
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

namespace demo {
namespace {

// The floor box, the published room scan and the walls in AddGazingEyes share these sizes.
// Furniture, waypoints and walking targets are plain coordinates, so check them by hand when the
// room shrinks.
constexpr float kRoomWidth = 5.0f;   // metres along X
constexpr float kRoomDepth = 4.0f;   // metres along Z
constexpr float kRoomHeight = 2.5f;  // metres
constexpr float kHeadHeight = 1.6f;  // metres above the floor

// Moves its object through timed waypoints (seconds of game time, world positions), facing the
// way it walks. This is the user walking through the room.
class ScriptedPath : public Behaviour {
  public:
    struct Waypoint {
        float time;
        Vector3 position;
    };
    // Must be in ascending time. Place takes the first entry later than now and does not sort, so
    // an entry out of order would be skipped or reached from the wrong neighbour.
    std::vector<Waypoint> waypoints;

  protected:
    // Placing the object at start as well puts it on its path before the first update.
    void OnStart() override { Place(); }
    void OnUpdate() override { Place(); }

  private:
    void Place() {
        if (waypoints.empty()) return;
        float t = GameTime();
        auto next = std::find_if(waypoints.begin(), waypoints.end(),
                                 [t](const Waypoint& w) { return w.time > t; });
        Transform& tr = GetTransform();
        // Before the first waypoint and from the last one on, the object is held at that end and
        // keeps its rotation. This also ensures that next - 1 exists below.
        if (next == waypoints.begin() || next == waypoints.end()) {
            tr.SetPosition(next == waypoints.end() ? waypoints.back().position
                                                   : waypoints.front().position);
            return;
        }
        const Waypoint& a = *(next - 1);
        const Waypoint& b = *next;
        // The divisor is above zero: a was passed over because its time is at most t, and b was
        // chosen because its time is greater. At 4 s, between the user's waypoints at 0 and 8 s, u
        // is 0.5 and the head is at (0.4, 1.6, 0.55).
        float u = (t - a.time) / (b.time - a.time);
        tr.SetPosition(Vector3::Lerp(a.position, b.position, u));
        Vector3 heading = b.position - a.position;
        // Dropping the height keeps the object upright on a sloping segment.
        heading.y = 0.0f;
        // A leg shorter than 1 mm on the ground has no usable direction, so the object keeps its
        // rotation and simply waits there.
        if (heading.SqrMagnitude() > 1e-6f) {
            Quaternion want = Quaternion::LookRotation(heading);
            // Turning is limited to 90 degrees a second, so a corner is rounded over several
            // frames: at 60 frames a second, 1.5 degrees in each.
            tr.SetRotation(Quaternion::RotateTowards(tr.Rotation(), want, 90.0f * FrameTime()));
        }
    }
};

// Runs the scene's script: calls at set game times, as a scene's timeline would.
class Director : public Behaviour {
  public:
    struct Cue {
        float time;  // seconds of game time
        std::function<void()> action;
    };
    // Fill this before the component starts and leave it alone afterwards: Play holds a reference
    // into the vector while it waits, and growing the vector would leave that reference dangling.
    std::vector<Cue> cues;

  protected:
    void OnStart() override {
        // The stable sort lets cues be listed in any order, while those with equal times run in
        // the order they were added.
        std::stable_sort(cues.begin(), cues.end(),
                         [](const Cue& a, const Cue& b) { return a.time < b.time; });
        StartRoutine(Play());
    }

  private:
    Routine Play() {
        // A cue runs on the first resumption at or after its time, not exactly on it. Cues that
        // are already due follow each other without a wait between them, so a long frame delays
        // them but drops none.
        for (const Cue& cue : cues) {
            while (GameTime() < cue.time) co_await WaitFrame{};
            cue.action();
        }
    }
};

// The size goes into the local scale, and BuildRoom sets no size on the navigation components it
// adds to these boxes, so size has one source.
SceneObject& Box(World& world, const std::string& name, Vector3 center, Vector3 size) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(center);
    o.GetTransform().SetLocalScale(size);
    return o;
}

}  // namespace

DemoScene::DemoScene(std::uint32_t seed) : world_(std::make_unique<World>(seed)) {
    // The order matters. BuildEffects needs the room material and takes the first wall-eye
    // spawner; BuildInteraction uses the right hand and head from BuildUser and the event handler
    // on the character from BuildCharacter.
    BuildRoom();
    BuildUser();
    BuildWallEyes();
    BuildEffects();
    BuildCharacter();
    BuildInteraction();
}

DemoScene::~DemoScene() = default;

void DemoScene::BuildRoom() {
    World& w = *world_;
    // The floor and a table that the character walks around.
    SceneObject& floor = Box(w, "Floor", {0, -0.05f, 0}, {kRoomWidth, 0.1f, kRoomDepth});
    floor.AddComponent<NavigationFloor>();
    SceneObject& table = Box(w, "Table", {0.4f, 0.4f, -0.2f}, {0.9f, 0.8f, 0.9f});
    table.AddComponent<NavigationObstacle>();

    // The room kit: appears after 0.5 s, initialises at 1 s, publishes the scan at 2 s.
    w.CreateObject("RoomKit").AddComponent<RoomKitSchedule>([](RoomKitSchedule& s) {
        // Times become whole frame numbers with the fraction cut off; at 60 frames a second they
        // would be 30, 60 and 120. The three must stay in this order.
        s.appearFrame = static_cast<long long>(0.5f * kFrameRate);
        s.initialiseFrame = static_cast<long long>(1.0f * kFrameRate);
        s.publishFrame = static_cast<long long>(2.0f * kFrameRate);
        // The callback runs later, so it takes the world as an argument and captures nothing from
        // this function.
        s.buildRoom = [](World& world) -> RoomModel& {
            return RoomModel::CreateRectangular(world, kRoomWidth, kRoomDepth, kRoomHeight);
        };
    });

    // The scanned room's mesh material, whose shader the horror effect swaps.
    Ref<Shader> unlit = Shader::Find(ShaderRegistry::kPipelineUnlit);
    Material& roomMaterial = AssetStore::Create<Material>(unlit);
    roomMaterial.SetName("RoomMesh");
    // One Material object is shared: the renderer below gets it, the switcher takes it as its
    // target, and Summarise reads the shader's name from it.
    handles_.roomMaterial = &roomMaterial;
    SceneObject& mesh = w.CreateObject("RoomMesh");
    mesh.AddComponent<MeshRenderer>([&](MeshRenderer& r) { r.SetMaterial(&roomMaterial); });
}

void DemoScene::BuildUser() {
    World& w = *world_;
    SceneObject& head = w.CreateObject("Head");
    head.SetTag("MainCamera");
    head.AddComponent<Camera>();
    const float h = kHeadHeight;
    head.AddComponent<ScriptedPath>([h](ScriptedPath& p) {
        // Each entry is a time in seconds and a head position. The height stays the same, so the
        // user walks level; after 60 s the head rests at the centre of the room.
        p.waypoints = {{0, {0, h, 0.2f}},       {8, {0.8f, h, 0.9f}},   {16, {-1.0f, h, 0.9f}},
                       {26, {-0.6f, h, -1.1f}}, {36, {1.4f, h, -0.9f}}, {45, {0.2f, h, 0.3f}},
                       {60, {0, h, 0}}};
    });
    handles_.head = &head;

    // The body the character's look-at volume notices.
    SceneObject& body = w.CreateObject("PlayerBody", &head.GetTransform());
    body.SetTag("Player");
    body.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 0.25f; });

    // The right hand, tracked, with its skeleton; tracking drops out from 20 s to 23 s.
    SceneObject& hand = w.CreateObject("RightHand", &head.GetTransform());
    // As a child of the head, the hand follows the walk and the turns. It rides at 1.6 - 0.35 =
    // 1.25 m, the height at which the reveal zone is centred.
    hand.GetTransform().SetLocalPosition({0.25f, -0.35f, 0.35f});
    // The reveal zone in BuildInteraction filters on this exact tag, so the two strings must
    // change together.
    hand.SetTag("PlayerHand");
    hand.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 0.08f; });
    auto& tracked = hand.AddComponent<TrackedHand>();
    tracked.ScheduleTracked(20.0f, false);
    tracked.ScheduleTracked(23.0f, true);
    // The virtual hand's model is built with the same side and bone naming. BuildInteraction also
    // reads the root bone and the index fingertip from this skeleton.
    HandSkeleton::Build(hand, HandSide::Right, BoneNaming::Bone);
    handles_.rightHand = &hand;
}

void DemoScene::BuildWallEyes() {
    World& w = *world_;
    // An eye: the socket turns it to face out of the wall, the bone gazes within its cone.
    SceneObject& eye = w.CreateTemplate("Eye");
    SceneObject& socket = w.CreateObject("Socket", &eye.GetTransform());
    // The half turn lets a placed eye's root point into the wall while the eye itself looks into
    // the room; AddGazingEyes relies on it.
    socket.GetTransform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
    SceneObject& bone = w.CreateObject("EyeBone", &socket.GetTransform());
    // The controller sits two levels below the eye's root, which is why BuildEffects searches the
    // children of a placed eye for it.
    bone.AddComponent<EyeGazeController>([](EyeGazeController& g) { g.maxAngle = 70.0f; });

    handles_.eyeTemplate = &eye;
    SceneObject& eyes = w.CreateObject("WallEyes");
    auto& spawner = eyes.AddComponent<WallEyeSpawner>([&](WallEyeSpawner& s) {
        s.eyePrefab = &eye;
        s.maxSpawnCount = 24;
        s.spawnInterval = 0.9f;
        s.spawnIntervalJitter = 0.5f;
    });
    // Kept as a list: Summarise goes through all entries, while BuildEffects takes the first and
    // so needs at least one.
    handles_.spawners = {&spawner};
}

void DemoScene::BuildEffects() {
    World& w = *world_;
    SceneObject& layerObject = w.CreateObject("Passthrough");
    layerObject.AddComponent<PassthroughLayer>();

    // The room material's alternate look: a shader of the scene's own, registered in the world.
    auto& veins = AssetStore::Create<Shader>(
        "Haunted/Veins",
        std::vector<ShaderProperty>{{"_BaseColor", ShaderPropertyType::Color, Color(0.4f, 0, 0)},
                                    {"_Pulse", ShaderPropertyType::Float, 1.0f}});
    // Registering makes the shader known to this world's registry; creating it in the asset store
    // is a separate step.
    w.GetSystem<ShaderRegistry>().Register(&veins);
    Material& alternate = AssetStore::Create<Material>(Ref<Shader>(&veins));
    alternate.SetName("RoomMeshVeins");
    SceneObject& switcherObject = w.CreateObject("RoomMaterialSwitcher");
    auto& switcher =
        switcherObject.AddComponent<RoomMeshMaterialSwitcher>([&](RoomMeshMaterialSwitcher& s) {
            s.targetMaterial = handles_.roomMaterial;
            s.alternateMaterial = &alternate;
        });

    // The floor GIF under the user, started when the effect completes.
    Ref<RawByteAsset> gif = RawByteAsset::LoadFromFile(std::string(HR_ASSET_DIR) + "/haunt.gif");
    SceneObject& gifObject = w.CreateObject("FloorGifPlayer");
    auto& floorGif = gifObject.AddComponent<FloorGifPlayer>([&](FloorGifPlayer& p) {
        p.gifData = gif;
        // Play is left to the effect's onComplete listener below; with true, the animation would
        // not wait for the effect.
        p.playOnStart = false;
        p.followPlayer = true;
        p.quadSize = 1.2f;
    });
    handles_.floorGif = &floorGif;

    SceneObject& effectObject = w.CreateObject("HorrorEffect");
    auto& effect =
        effectObject.AddComponent<PassthroughHorrorEffect>([&](PassthroughHorrorEffect& e) {
            e.playOnStart = true;
            // With the effect started at the beginning of the scene, three seconds leave room for
            // the scan, which is published at 2 s.
            e.startDelay = 3.0f;
            e.onEdgePeak.AddListener(switcher, &RoomMeshMaterialSwitcher::SwitchShader);
            e.onComplete.AddListener(floorGif, &FloorGifPlayer::Play);
            // As the room turns, every third wall eye rolls away and slowly finds the user again.
            Ref<WallEyeSpawner> spawner = handles_.spawners.front();
            // The reference is captured by value because the listener runs long after this
            // function has returned, and it is tested again then in case the spawner is gone.
            e.onEdgePeak.AddListener([spawner] {
                if (!spawner) return;
                const auto& placed = spawner->SpawnedObjects();
                // With seven eyes placed so far, entries 0, 3 and 6 are replayed. Eyes appear
                // gradually, so those placed after the event are not affected, and entries whose
                // eye no longer exists are skipped.
                for (std::size_t i = 0; i < placed.size(); i += 3)
                    if (placed[i])
                        if (auto* gaze = placed[i]->GetComponentInChildren<EyeGazeController>())
                            gaze->ReplayCreepyStart();
            });
        });
    handles_.effect = &effect;
}

void DemoScene::BuildCharacter() {
    World& w = *world_;
    // Two chairs facing into the room.
    auto chair = [&](const std::string& name, Vector3 at, float yaw) {
        SceneObject& c = w.CreateObject(name);
        c.GetTransform().SetPosition(at);
        c.GetTransform().SetEulerAngles({0, yaw, 0});
        c.AddComponent<Chair>([](Chair& ch) { ch.sitPositionOffset = {0, 0, 0.05f}; });
    };
    // The chairs stand in opposite corners, and their yaws differ by half a turn.
    chair("ChairByTheDoor", {-1.8f, 0, 1.3f}, 135.0f);
    chair("ChairByTheWindow", {1.9f, 0, -1.4f}, 315.0f);

    SceneObject& character = w.CreateObject("Character");
    character.GetTransform().SetPosition({-1.6f, 0, -1.3f});
    handles_.character = &character;

    // The animation state machine: idle and walk by speed, sitting down and standing up by the
    // sit flag.
    auto& animator = character.AddComponent<Animator>([](Animator& a) {
        // Parameters and states are linked by name only. The transitions below read speed and sit,
        // the state behaviours name Settle and Rise, and the reveal zone fires Startle, so a
        // rename must cover all these places.
        a.AddParameter("speed", AnimatorParameterType::Float);
        a.AddParameter("sit", AnimatorParameterType::Bool);
        a.AddParameter("Settle", AnimatorParameterType::Trigger);
        a.AddParameter("Rise", AnimatorParameterType::Trigger);
        a.AddParameter("Startle", AnimatorParameterType::Trigger);
        a.AddState("Idle", 2.0f);
        a.AddState("Walk", 1.0f);
        a.AddState("SitDown", 1.5f, 0, false);
        a.AddState("Sitting", 3.0f);
        a.AddState("StandUp", 1.2f, 0, false);
        using M = AnimatorConditionMode;
        // Blends last a share of the source state's length; an exit time waits for its end.
        const AnimatorCondition moving{.mode = M::Greater, .parameter = "speed", .threshold = 0.1f};
        const AnimatorCondition still{.mode = M::Less, .parameter = "speed", .threshold = 0.1f};
        const AnimatorCondition sit{.mode = M::If, .parameter = "sit"};
        const AnimatorCondition rise{.mode = M::IfNot, .parameter = "sit"};
        // By the share rule, this blend takes 0.2 of Idle's 2 s, or 0.4 s, while the way back
        // takes 0.2 of Walk's 1 s, or 0.2 s.
        a.AddTransition({.from = "Idle", .to = "Walk", .conditions = {moving}, .duration = 0.2f});
        a.AddTransition({.from = "Walk", .to = "Idle", .conditions = {still}, .duration = 0.2f});
        a.AddTransition({.from = "Idle", .to = "SitDown", .conditions = {sit}, .duration = 0.1f});
        a.AddTransition({.from = "Walk", .to = "SitDown", .conditions = {sit}, .duration = 0.1f});
        a.AddTransition(
            {.from = "SitDown", .to = "Sitting", .hasExitTime = true, .duration = 0.1f});
        // Sitting is the one state that tests for a cleared sit flag. If the flag drops during
        // SitDown, the character still finishes sitting down and gets up from Sitting.
        a.AddTransition(
            {.from = "Sitting", .to = "StandUp", .conditions = {rise}, .duration = 0.1f});
        a.AddTransition({.from = "StandUp", .to = "Idle", .hasExitTime = true, .duration = 0.1f});
    });
    character.AddComponent<NavigationAgent>([](NavigationAgent& a) {
        a.speed = 1.1f;
        a.acceleration = 4.0f;
        a.angularSpeed = 240.0f;
        a.stoppingDistance = 0.1f;
    });
    auto& walker = character.AddComponent<CharacterWalkController>();
    // BuildInteraction fetches this handler from the character to make it flinch, so it has to be
    // added here first.
    character.AddComponent<AnimatorEventHandler>();
    handles_.walker = &walker;

    // Sounds of its states, through one prioritised player.
    auto clip = [](const std::string& name, float length) {
        return Ref<AudioClip>(&AssetStore::Create<AudioClip>(name, length));
    };
    auto& source = character.AddComponent<AudioSource>();
    handles_.audioSource = &source;
    character.AddComponent<Murl::AnimatorAudioPlayer>(
        [&](Murl::AnimatorAudioPlayer& p) { p.audioSource = &source; });
    std::vector<Ref<AudioClip>> steps = {clip("Footstep_A", 0.45f), clip("Footstep_B", 0.45f),
                                         clip("Footstep_C", 0.5f)};
    animator.AddStateBehaviour<Murl::AnimatorStateAudio>("Walk", [&](Murl::AnimatorStateAudio& a) {
        a.audioClips = steps;
        a.loop = true;
        // The footsteps loop, so leaving Walk has to stop them.
        a.stopOnExit = true;
        a.volume = 0.6f;
    });
    animator.AddStateBehaviour<Murl::AnimatorStateAudio>(
        "SitDown", [&](Murl::AnimatorStateAudio& a) {
            a.audioClips = {clip("ChairCreak", 1.2f)};
            a.priority = 2;
        });
    animator.AddStateBehaviour<Murl::AnimatorStateAudio>(
        "StandUp", [&](Murl::AnimatorStateAudio& a) {
            a.audioClips = {clip("Groan_A", 1.0f), clip("Groan_B", 1.3f)};
            // Summarise counts one-shot sounds as well as ordinary plays, so the groans are part
            // of its total.
            a.useOneShot = true;
        });
    animator.AddStateBehaviour<Murl::AnimatorStateTrigger>(
        "SitDown", [](Murl::AnimatorStateTrigger& t) { t.triggerOnExit = "Settle"; });
    animator.AddStateBehaviour<Murl::AnimatorStateTrigger>(
        "StandUp", [](Murl::AnimatorStateTrigger& t) { t.triggerOnEnter = "Rise"; });

    // The head turns to the user who comes near.
    SceneObject& head = w.CreateObject("CharacterHead", &character.GetTransform());
    head.GetTransform().SetLocalPosition({0, 1.5f, 0});
    character.AddComponent<LookTargetController>(
        [&](LookTargetController& l) { l.head = &head.GetTransform(); });
    SceneObject& zone = w.CreateObject("LookZone", &character.GetTransform());
    zone.GetTransform().SetLocalPosition({0, 1.2f, 0});
    zone.AddComponent<SphereCollider>([](SphereCollider& c) {
        c.isTrigger = true;
        // The zone's centre is 0.4 m below the user's body sphere of 0.25 m radius. The two touch
        // when the centres are 1.85 m apart, which is about 1.8 m along the floor.
        c.radius = 1.6f;
    });
    zone.AddComponent<PlayerLookAtTrigger>();

    // Its ragdoll starts off and comes on, and its cloth collides with the scene's colliders.
    character.AddComponent<PuppetMasterInitializer>();
    SceneObject& skirt = w.CreateObject("Skirt", &character.GetTransform());
    skirt.AddComponent<MagicaColliderAutoAssigner>();
    SceneObject& colliders = w.CreateObject("ClothColliders");
    // Legs and hips are children of the character and move with it, while the ground plane belongs
    // to the world and stays put.
    auto& legs = w.CreateObject("Legs", &character.GetTransform())
                     .AddComponent<CapsuleClothCollider>([](CapsuleClothCollider& c) {
                         c.length = 0.8f;
                         c.radius = 0.12f;
                     });
    auto& hips =
        w.CreateObject("Hips", &character.GetTransform())
            .AddComponent<SphereClothCollider>([](SphereClothCollider& c) { c.radius = 0.2f; });
    auto& ground = w.CreateObject("Ground").AddComponent<PlaneClothCollider>();
    colliders.AddComponent<MagicaColliderRegistry>([&](MagicaColliderRegistry& r) {
        r.capsuleColliders = {&legs};
        r.sphereColliders = {&hips};
        r.planeColliders = {&ground};
    });

    // The script: to the nearest chair at once; up again and across the room at 27 s; to the
    // chair by the window at 38 s.
    Ref<CharacterWalkController> walk(&walker);
    Ref<Transform> body(&character.GetTransform());
    w.CreateObject("CharacterScript").AddComponent<Director>([walk, body](Director& d) {
        // From the start at (-1.6, -1.3) the chair by the door is nearer, about 2.6 m against 3.5
        // m. From (1.2, 0.9) it is the one by the window, 2.4 m against 3.0 m. Moving a chair or
        // the walking target can change which one is picked.
        d.cues = {{0.5f, [walk, body] { walk->WalkToNearestChair(body); }},
                  {27.0f, [walk] { walk->WalkTo(Vector3(1.2f, 0, 0.9f)); }},
                  {38.0f, [walk, body] { walk->WalkToNearestChair(body); }}};
    });
}

void DemoScene::BuildInteraction() {
    World& w = *world_;
    SceneObject& hand = *handles_.rightHand;

    // Eyes placed around the right hand, revealed one by one when the hand passes through a
    // volume by the window; the character flinches at the same moment.
    SceneObject& ring = w.CreateObject("HandEyes", &hand.GetTransform());
    for (int i = 0; i < 6; ++i) {
        SceneObject& e = w.CreateObject("HandEye" + std::to_string(i), &ring.GetTransform());
        // Six steps of 60 degrees close a ring of 7 cm radius, 3 cm above the hand's origin; eye 1
        // sits at x = 0.035, z = 0.061.
        float a = i * 60.0f * Deg2Rad;
        e.GetTransform().SetLocalPosition({0.07f * std::cos(a), 0.03f, 0.07f * std::sin(a)});
        e.GetTransform().SetLocalScale({0.02f, 0.02f, 0.02f});
    }
    auto& revealer = ring.AddComponent<HandEyeRevealer>([&](HandEyeRevealer& r) {
        r.debugLog = true;
        // The list is read from the ring's children, so the loop that creates them must come
        // first.
        for (int i = 0; i < ring.GetTransform().ChildCount(); ++i)
            r.eyeObjects.emplace_back(ring.GetTransform().GetChild(i));
    });
    handles_.handEyes = &revealer;
    auto* flinch = handles_.character->GetComponent<AnimatorEventHandler>();
    SceneObject& zone = w.CreateObject("RevealZone");
    zone.GetTransform().SetPosition({-0.3f, 1.25f, 1.3f});
    zone.AddComponent<BoxCollider>([](BoxCollider& c) {
        c.isTrigger = true;
        // The box spans heights from 0.95 to 1.55 m, so the hand at 1.25 m can enter it while the
        // head at 1.6 m passes above.
        c.size = {0.6f, 0.6f, 0.6f};
    });
    zone.AddComponent<ContactTriggerEvent>([&](ContactTriggerEvent& t) {
        t.targetTag = "PlayerHand";
        t.cooldownTime = 5.0f;
        t.onContactEnter.AddListener(revealer, &HandEyeRevealer::Reveal);
        // The handler is passed as a plain Object, and the cast back is valid only because flinch
        // is an AnimatorEventHandler.
        t.onContactEnter.AddListener(Ref<Object>(flinch), [](Object& o) {
            static_cast<AnimatorEventHandler&>(o).FireTrigger("Startle");
        });
    });

    // The virtual hand: a second hand model that mirrors the tracked hand's bones and is shown
    // only while the hand is tracked.
    SceneObject& model = w.CreateObject("VirtualHandModel");
    auto& modelSkeleton = HandSkeleton::Build(model, HandSide::Right, BoneNaming::Bone);
    auto& skin = model.AddComponent<SkinnedMesh>();
    model.AddComponent<CapsuleCollider>([](CapsuleCollider& c) {
        c.radius = 0.04f;
        c.height = 0.18f;
        c.direction = 2;
    });
    auto& body = model.AddComponent<RigidBody>();
    // This must not be null: the virtual hand reads its root bone here and the finger gun looks up
    // its fingertip through it.
    auto* sourceSkeleton = hand.GetComponent<HandSkeleton>();
    // The scripts sit on an object apart from the model they drive, so they do not depend on the
    // model being active.
    SceneObject& rig = w.CreateObject("VirtualHandRig");
    rig.AddComponent<VirtualHand>([&](VirtualHand& v) {
        v.sourceOculusHand = &hand.GetTransform();
        v.OculusHand = &model.GetTransform();
        v.rootSourceBone = sourceSkeleton->rootBone;
        v.rootBone = modelSkeleton.rootBone;
        v.OculusHandRB = &body;
        v.skinnedMeshRenderers = {&skin};
    });
    auto& activator = rig.AddComponent<HandTrackingActivator>([&](HandTrackingActivator& a) {
        a.ovrHand = hand.GetComponent<TrackedHand>();
        a.virtualHandRoot = &model;
    });
    // The call comes after the root has been set and after the model has received its mesh,
    // collider and body.
    activator.AutoCollectComponents();  // the editor menu command, as the scene author ran it

    // A lantern that appears in front of the user after a while.
    SceneObject& lantern = w.CreateObject("Lantern");
    // Until it is brought to the user, the lantern waits 1 m beyond the near wall, which is at z =
    // -2.
    lantern.GetTransform().SetPosition({0, 1.2f, -3.0f});
    lantern.AddComponent<ClosestObjectFinder>();
    handles_.lantern = &lantern;
    handles_.virtualHand = &model;
    w.CreateObject("LanternSpawner").AddComponent<ObjectSpawner>([&](ObjectSpawner& s) {
        s.objectToSpawn = &lantern;
        s.referenceObject = handles_.head;
        s.spawnDistance = 1.2f;
        s.spawnDelay = 4.0f;
    });

    // The finger gun on the index fingertip, fired by the debug key at 30, 30.5 and 31 s.
    SceneObject& bullet = w.CreateTemplate("Bullet");
    bullet.AddComponent<SphereCollider>([](SphereCollider& c) { c.radius = 0.01f; });
    bullet.AddComponent<RigidBody>();
    auto& gun = hand.AddComponent<FingerGunShooter>([&](FingerGunShooter& g) {
        g.fingerTip = sourceSkeleton->FindBone("b_r_index_tip");
        g.bulletPrefab = &bullet;
        g.bulletLifetime = 3.0f;
    });
    handles_.gun = &gun;
    Input* input = &w.GetInput();
    // This points into the DemoScene itself, so the scene must stay at the same address while its
    // world runs.
    int* fired = &bulletsFired_;
    auto press = [input, fired] {
        input->Press(KeyCode::P);
        // The counter goes up with each scripted key press; it does not look at whether a bullet
        // appeared.
        ++*fired;
    };
    w.CreateObject("GunScript").AddComponent<Director>([&](Director& d) {
        d.cues = {{30.0f, press}, {30.5f, press}, {31.0f, press}};
    });
}

// Spreads extra eyes evenly over the four walls. They come straight from the template and enter no
// spawner's list, so Summarise leaves them out of the eye count and the smallest gap.
void DemoScene::AddGazingEyes(int count) {
    World& w = *world_;
    if (count <= 0 || !handles_.eyeTemplate) return;
    SceneObject& group = w.CreateObject("ExtraEyes");
    // Walls in the order far (+Z), right (+X), near (-Z), left (-X); each eye faces into its wall.
    struct Wall {
        Vector3 origin, along, normal;
        float length;
    };
    const float hw = kRoomWidth / 2, hd = kRoomDepth / 2;
    const Wall walls[] = {
        {.origin = {-hw, 0, hd}, .along = {1, 0, 0}, .normal = {0, 0, -1}, .length = kRoomWidth},
        {.origin = {hw, 0, hd}, .along = {0, 0, -1}, .normal = {-1, 0, 0}, .length = kRoomDepth},
        {.origin = {hw, 0, -hd}, .along = {-1, 0, 0}, .normal = {0, 0, 1}, .length = kRoomWidth},
        {.origin = {-hw, 0, -hd}, .along = {0, 0, 1}, .normal = {1, 0, 0}, .length = kRoomDepth}};
    const float perimeter = 2 * (kRoomWidth + kRoomDepth);
    // Roughly square spacing needs sqrt(count * height / perimeter) rows. For 100 eyes that is
    // sqrt(100 * 2.5 / 18) = 3.7, cut to 3; for 5 eyes it is below 1 and is raised to one row.
    const int rows = std::max(1, static_cast<int>(std::sqrt(count * kRoomHeight / perimeter)));
    // Rounded up so that the rows hold all eyes: 100 eyes in 3 rows give 34 in each, and the last
    // row stops at 32.
    const int perRow = (count + rows - 1) / rows;
    int made = 0;
    for (int r = 0; r < rows && made < count; ++r) {
        float y = kRoomHeight * (r + 0.5f) / rows;
        for (int k = 0; k < perRow && made < count; ++k, ++made) {
            // The half step centres each eye in its share of the perimeter, which keeps the first
            // one away from the corner.
            float d = perimeter * (k + 0.5f) / perRow;
            int i = 0;
            while (i < 3 && d > walls[i].length) d -= walls[i++].length;
            // For d = 7 the far wall takes 5 m, leaving 2 m along the right wall, at x = 2.5, z =
            // 0. The limit of 3 in the loop keeps rounding from running past the last wall.
            const Wall& wall = walls[i];
            // The eye is set 1 cm into the room so that it does not lie in the wall's plane.
            Vector3 at = wall.origin + wall.along * d + Vector3(0, y, 0) + wall.normal * 0.01f;
            SceneObject& e = w.Instantiate(*handles_.eyeTemplate, &group.GetTransform());
            e.GetTransform().SetPositionAndRotation(at, Quaternion::LookRotation(-wall.normal));
            e.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
        }
    }
}

void DemoScene::StepFrame() {
    auto t0 = std::chrono::steady_clock::now();
    world_->Step(1.0f / kFrameRate);
    // Only the world's step is timed. Summarise divides this sum by the world's frame count, so
    // the mean holds as long as frames are advanced through here.
    frameSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The argument is a point in game time, not a duration: a second call with the same value does
// nothing. The half-frame margin keeps rounding in the accumulated time from adding one frame too
// many.
void DemoScene::Run(float seconds) {
    while (world_->GameTime() + 0.5f / kFrameRate < seconds) StepFrame();
}

Summary DemoScene::Summarise() const {
    Summary s;
    std::vector<std::pair<Vector3, float>> eyes;
    for (const auto& spawner : handles_.spawners) {
        if (!spawner) continue;
        const auto& objects = spawner->SpawnedObjects();
        // Objects, positions and radii are parallel lists sharing one index, so an eye that is
        // gone is skipped without shifting the others.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]) continue;
            ++s.wallEyes;
            eyes.emplace_back(spawner->SpawnedPositions()[i], spawner->SpawnedRadii()[i]);
        }
    }
    // The large start value lets the first pair set the minimum; with fewer than two eyes the gap
    // is reported as 0. Centres 0.5 m apart with radii 0.1 and 0.15 give 0.25, and an overlap
    // gives a negative gap.
    s.closestEyeGap = eyes.size() > 1 ? 1e9f : 0.0f;
    for (std::size_t i = 0; i < eyes.size(); ++i)
        for (std::size_t j = i + 1; j < eyes.size(); ++j)
            s.closestEyeGap =
                std::min(s.closestEyeGap, Vector3::Distance(eyes[i].first, eyes[j].first) -
                                              eyes[i].second - eyes[j].second);
    if (handles_.character) s.characterPosition = handles_.character->GetTransform().Position();
    if (auto w = handles_.walker.Get()) s.characterSitting = w->IsSitting();
    if (auto a = handles_.audioSource.Get()) {
        for (const AudioEvent& e : a->Record())
            if (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::OneShot)
                ++s.soundsPlayed;
    }
    s.effectCompleted = handles_.effect && handles_.effect->GetProgress() >= 1.0f;
    s.bulletsFired = bulletsFired_;
    for (RigidBody* b : world_->FindObjectsOfType<RigidBody>())
        if (b->GetSceneObject().Name() == "Bullet(Clone)") ++s.bulletsAlive;
    // An eye counts only if it and its parents are active, so hiding the whole ring brings the
    // number to zero.
    if (auto r = handles_.handEyes.Get())
        for (const auto& e : r->eyeObjects)
            if (e && e->GetSceneObject().ActiveInHierarchy()) ++s.handEyesShown;
    if (handles_.roomMaterial && handles_.roomMaterial->GetShader())
        s.roomShader = handles_.roomMaterial->GetShader()->Name();
    if (handles_.character) {
        if (auto* look = handles_.character->GetComponent<LookTargetController>())
            for (const auto& call : look->Calls())
                if (call.mode == LookTargetController::Mode::LookDirectlyAt) ++s.lookAtUser;
        if (auto* puppet = handles_.character->GetComponent<PhysicsPuppet>())
            s.puppetSwitches = static_cast<int>(puppet->ModeChanges().size());
    }
    // This reads whether the mesh is enabled, not whether the model object is active.
    if (handles_.virtualHand)
        if (auto* skin = handles_.virtualHand->GetComponent<SkinnedMesh>())
            s.virtualHandShown = skin->IsEnabled();
    // Measured at the moment of the call, so it also changes as the user walks on; before the
    // lantern is moved it is the distance to its waiting place.
    if (handles_.lantern && handles_.head)
        s.lanternDistance = Vector3::Distance(handles_.lantern->GetTransform().Position(),
                                              handles_.head->GetTransform().Position());
    if (auto gif = handles_.floorGif.Get()) {
        // The child is looked up by name, and when it is not found the GIF counts as not playing.
        Transform* quad = gif->GetTransform().Find("FloorGif");
        s.gifPlaying = quad && quad->GetSceneObject().ActiveInHierarchy();
    }
    s.frames = world_->FrameCount();
    // Before the first frame the result is 0 instead of a division by zero; 0.5 s over 1000 frames
    // gives 500.
    s.meanFrameMicroseconds = s.frames ? frameSeconds_ * 1e6 / static_cast<double>(s.frames) : 0.0;
    return s;
}

}  // namespace demo
