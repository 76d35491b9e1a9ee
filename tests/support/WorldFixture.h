#pragma once
// A world with a seeded random and a captured log, for tests that read like the system's
// behaviour: build a scene, step frames, look at the scene and the log.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace testing_support {

class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<platform::LogEntry>& Entries() const { return entries_; }
    // Texts only, optionally of one level.
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(platform::LogLevel level) const;
    bool Contains(const std::string& text) const;
    std::size_t Count(platform::LogLevel level) const;
    void Clear() { entries_.clear(); }

  private:
    std::vector<platform::LogEntry> entries_;
    int sink_;
};

class WorldTest : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kSeed = 12345;
    LogCapture log;

  private:
    std::unique_ptr<platform::World> worldOwner_ = std::make_unique<platform::World>(kSeed);

  protected:
    platform::World& world = *worldOwner_;

    // The world goes down here, while the derived fixture's members still live: components
    // may point at them until their last callbacks.
    void TearDown() override { worldOwner_.reset(); }

    // Runs `frames` frames of `dt` seconds each.
    void StepFrames(int frames, float dt) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }
};

}  // namespace testing_support
