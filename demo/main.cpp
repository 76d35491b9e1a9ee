// Runs the demo scene headless and prints what happens: every log line with its game time and
// level, then a summary.
//
// Usage: haunted_room_demo [--seconds S] [--seed N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoScene.h"

namespace {

void Usage() {
    std::fprintf(stderr, "usage: haunted_room_demo [--seconds S] [--seed N]\n");
}

// Succeeds only if strtof stops at the terminator, so "12x" fails at the x. The comparison of out
// with itself is false for NaN, which would otherwise slip past the caller's range tests. out is
// overwritten even on failure.
bool ParseFloat(const char* text, float& out) {
    char* end = nullptr;
    out = std::strtof(text, &end);
    return end && *end == '\0' && out == out;
}

}  // namespace

int main(int argc, char** argv) {
    float seconds = 45.0f;
    unsigned long seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, with no value after it, fails the i + 1 test and falls through to
        // the usage branch, which returns 2.
        if (arg == "--seconds" && i + 1 < argc) {
            // "inf" parses as a number, so it is the upper bound that turns it away.
            if (!ParseFloat(argv[++i], seconds) || seconds < 0.0f || seconds > 3600.0f) {
                std::fprintf(stderr, "--seconds takes a number of seconds from 0 to 3600\n");
                return 2;
            }
        } else if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            seed = std::strtoul(argv[++i], &end, 10);
            if (!end || *end != '\0') {
                std::fprintf(stderr, "--seed takes a whole number\n");
                return 2;
            }
        } else {
            Usage();
            // Asking for help is a success (0); an unknown argument shares exit code 2 with bad
            // values.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    // Registered before the scene exists and removed after its block closes, so lines logged while
    // it is built or torn down are printed too.
    int sink = platform::AddLogSink([](const platform::LogEntry& e) {
        std::printf("[%8.3f] %-7s %s\n", e.gameTime, platform::LevelName(e.level), e.text.c_str());
    });
    // Declared outside the block because it must outlive the scene; it holds plain values and a
    // string, no references into the world.
    demo::Summary s;
    {
        demo::DemoScene scene(static_cast<std::uint32_t>(seed));
        scene.Run(seconds);
        s = scene.Summarise();
    }
    platform::RemoveLogSink(sink);

    std::printf("\n== summary (seed %lu, %.1f s of game time)\n", seed, seconds);
    std::printf("eyes on the walls:   %d (closest rims %.2f m apart)\n", s.wallEyes,
                s.closestEyeGap);
    std::printf("eyes around the hand: %d shown\n", s.handEyesShown);
    std::printf("horror effect:       %s, room material now \"%s\"\n",
                s.effectCompleted ? "completed" : "not completed", s.roomShader.c_str());
    std::printf("floor GIF:           %s\n", s.gifPlaying ? "playing" : "not playing");
    std::printf("sounds played:       %d\n", s.soundsPlayed);
    std::printf("character ended at:  (%.2f, %.2f, %.2f), %s\n", s.characterPosition.x,
                s.characterPosition.y, s.characterPosition.z,
                s.characterSitting ? "seated" : "standing");
    std::printf("character:           looked at the user %d times, ragdoll switched %d times\n",
                s.lookAtUser, s.puppetSwitches);
    std::printf("virtual hand:        %s; lantern %.2f m from the user\n",
                s.virtualHandShown ? "shown" : "hidden", s.lanternDistance);
    std::printf("bullets:             %d fired, %d still flying\n", s.bulletsFired, s.bulletsAlive);
    // The cast makes the argument match %llu, since the type behind std::uint64_t differs between
    // platforms.
    std::printf("frames run:          %llu, mean frame cost %.1f us\n",
                static_cast<unsigned long long>(s.frames), s.meanFrameMicroseconds);
    return 0;
}
