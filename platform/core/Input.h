#pragma once
// Key presses. A scene presses a key before a frame; during that frame GetKeyDown is true (the
// key went down in this frame) and GetKey stays true until the key is released.

#include <set>

namespace platform {

enum class KeyCode {
    None,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Mouse0,
    Mouse1,
};

class Input {
  public:
    // The key goes down at the start of the next frame.
    void Press(KeyCode key) { queued_.insert(key); }
    void Release(KeyCode key) { held_.erase(key); }

    bool GetKeyDown(KeyCode key) const { return down_.count(key) != 0; }
    bool GetKey(KeyCode key) const { return held_.count(key) != 0; }

    void BeginFrame() {
        down_.swap(queued_);
        queued_.clear();
        held_.insert(down_.begin(), down_.end());
    }
    void EndFrame() { down_.clear(); }

  private:
    std::set<KeyCode> queued_, down_, held_;
};

}  // namespace platform
