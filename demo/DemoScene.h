#pragma once
// The demo scene: every component of the system in one haunted room, wired the way a scene
// author would wire them in the editor, and a scripted user who walks through it.
//
// The room is 5 m wide (X) and 4 m deep (Z) with its floor at y = 0. The user's head (the main
// camera) walks a loop through it; the right hand is tracked, loses tracking for a while and is
// found again. What happens, in order:
//   - the room kit appears, initialises and publishes the scanned room within the first 2 s;
//     the WallEyeSpawner covers the walls one eye at a time, and every wall eye gazes at the
//     user's head with saccades;
//   - the passthrough horror effect plays from 3 s; its edge peak swaps the room material and
//     sends every third wall eye into the creepy start, and its completion starts the floor GIF
//     under the user;
//   - a character walks over the navigation mesh to the nearest chair and sits, looks at the
//     user who comes near, stands up and walks on; its animation states play sounds and set
//     triggers, its puppet switches off and on, its cloth gets the scene's colliders;
//   - the right hand reveals the eyes around it when it passes through a trigger volume, a
//     lantern is moved in front of the user, and a finger gun fires on scripted key presses.
//
// The same seed gives the same run, frame for frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

class CharacterWalkController;
class FingerGunShooter;
class FloorGifPlayer;
class HandEyeRevealer;
class PassthroughHorrorEffect;
class WallEyeSpawner;
namespace platform {
class AudioSource;
class Material;
}  // namespace platform

namespace demo {

constexpr float kFrameRate = 72.0f;  // frames per second of the headset

struct Summary {
    int wallEyes = 0;         // eyes standing on the walls at the end
    float closestEyeGap = 0;  // metres, least gap between the rims of two wall eyes
    int soundsPlayed = 0;     // clips and one-shots started by the character's audio
    platform::Vector3 characterPosition;
    bool characterSitting = false;
    bool effectCompleted = false;
    bool gifPlaying = false;
    int handEyesShown = 0;   // eyes around the hand that are active
    std::string roomShader;  // the room material's shader at the end
    int lookAtUser = 0;      // times the character's head was sent to look at the user
    int puppetSwitches = 0;  // mode changes of the character's ragdoll
    bool virtualHandShown = false;
    float lanternDistance = 0;  // metres from the user's head to the lantern
    int bulletsFired = 0;
    int bulletsAlive = 0;
    std::uint64_t frames = 0;
    double meanFrameMicroseconds = 0.0;
};

class DemoScene {
  public:
    explicit DemoScene(std::uint32_t seed);
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    // Runs frames at kFrameRate until `seconds` of game time have passed.
    void Run(float seconds);
    void StepFrame();

    platform::World& GetWorld() { return *world_; }
    // Hangs `count` more gazing, saccading eyes (copies of the wall-eye template) on the walls,
    // in a grid; for measuring how the frame cost grows with the number of eyes.
    void AddGazingEyes(int count);
    Summary Summarise() const;

    // The scene's notable objects, for the end-to-end test.
    struct Handles {
        std::vector<platform::Ref<WallEyeSpawner>> spawners;
        platform::Ref<PassthroughHorrorEffect> effect;
        platform::Ref<platform::SceneObject> head;
        platform::Ref<platform::SceneObject> character;
        platform::Ref<platform::SceneObject> lantern;
        platform::Ref<platform::SceneObject> virtualHand;
        platform::Ref<platform::SceneObject> rightHand;
        platform::Ref<FloorGifPlayer> floorGif;
        platform::Ref<CharacterWalkController> walker;
        platform::Ref<FingerGunShooter> gun;
        platform::Ref<platform::AudioSource> audioSource;
        platform::Ref<HandEyeRevealer> handEyes;
        platform::Ref<platform::Material> roomMaterial;
        platform::Ref<platform::SceneObject> eyeTemplate;
    };
    const Handles& Objects() const { return handles_; }

  private:
    void BuildRoom();
    void BuildUser();
    void BuildWallEyes();
    void BuildEffects();
    void BuildCharacter();
    void BuildInteraction();

    std::unique_ptr<platform::World> world_;
    Handles handles_;
    double frameSeconds_ = 0.0;  // wall-clock time spent in World::Step
    int bulletsFired_ = 0;
};

}  // namespace demo
