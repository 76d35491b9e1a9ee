// Randomized stress test of the engine core under reentrant callbacks.
//
// Each case is a seeded sequence of the core's public operations: create objects and templates,
// add components, set active, set parent (to nullptr, into templates, into another world), copy
// (as a child and at a pose), destroy now / after a delay / immediately, destroy components and
// Transforms, start and stop routines (frame waits, timed waits of 0, negative and NaN seconds,
// through another behaviour), enable and disable, step with frame times including 0 and negative
// (also from inside the same world's step), nested worlds made, stepped and torn down inside
// callbacks, and assets made, copied and destroyed. Every callback of the test's own behaviours
// (creation, enable, start-up, physics step, update, late update, disable, destroy, application
// quit) and every routine step performs a few operations of its own, drawn from the same seeded
// generator. A model follows what should exist (worlds, objects, components, routines, assets;
// parents, active flags, editor references, which references must read missing, destruction
// queues) and which callbacks each component instance has had, and after every operation the
// rules of the headers (World.h, Component.h, SceneObject.h, Transform.h, Object.h, Asset.h,
// Routine.h) are checked:
//   - creation once, before enable, only on an object active in the scene; enable and disable
//     alternate; start-up once, before the first update, only while enabled; no callback after
//     destroy; destroy only when created, never while still enabled; a component is never freed
//     without its destroy callback; a component added to an object being destroyed has none;
//   - every component enabled through a frame starts and gets one update and one late update;
//     the phases of a frame come in order (physics, start-up, update, routines, late update);
//   - a destroyed object reads missing and never again live; deferred and timed destruction at
//     the frame the model expects, through any world; children go with, and before, their parent,
//     except those moved out before their turn, those given to it while it is being destroyed
//     (after its destroy callbacks), and those the world may not destroy at once when their turn
//     comes, which leave for the scene root and go at the end of the frame; no destruction begins
//     that nothing asked for, and each that begins ends; no live object keeps a freed parent or
//     child;
//   - DestroyImmediate is refused (one error, no callbacks, a destruction at the end of the frame)
//     exactly when the world's lock says so, and does nothing more to what is being destroyed; a
//     Step from inside the same world's step or callbacks is refused with one error; so are a
//     parent of another world and the destruction of a Transform;
//   - a reference never resolves to an object of another type, and a copy's references point
//     into the copy only where the original's point into the copied hierarchy;
//   - routines run their first step inside StartRoutine (nothing starts, with a warning, on an
//     inactive object or a behaviour being destroyed), resume when their wait is over (not before,
//     not later, a disabled behaviour's too), in the order they suspended, never into a destroyed
//     or inactive behaviour; a stopped routine runs no further step; deactivation stops them all;
//     another behaviour's StopRoutine does nothing;
//   - copies are fresh components with callbacks of their own;
//   - World::Current() is the innermost world whose step or tear-down runs, else the latest live
//     one; a world's tear-down leaves no live object or component of its own, frees its own assets
//     and leaves other worlds' objects and assets alone;
//   - when everything is torn down, Object::LiveCount() and the asset count are back where they
//     started (and, under the sanitizers, nothing leaked).
// The model leaves open what the headers leave open, whether a timed destruction due on a frame's
// edge (within rounding) comes in that frame or the next; and two outcomes that hang on the exact
// moment of a turn inside the world's delivery, which it does not follow: which routines a
// deactivation stopped when one of its callbacks changed the same active flags again, and whether
// a child of an object being destroyed, locked at some moment of that destruction, was still
// locked at its turn. For those it takes the engine's outcome and checks what follows from it.
// Everything else it foresees.
// A case runs in a child process (a crash or a sanitizer report is a failure too). A failing case
// is shrunk by delta debugging over its operations and printed as C++-like lines to paste into a
// regression test.
//
// Environment:
//   HR_STRESS_SECONDS         seconds per shard (default 15; CTest runs four shards)
//   HR_STRESS_SEED            first seed (default 1); shard s runs seed + s, seed + s + 4, ...
//   HR_STRESS_RUNS            at most this many cases per shard (default: until time is up)
//   HR_STRESS_OPS             at most this many operations per case (default 240)
//   HR_STRESS_SHRINK_SECONDS  time for shrinking a failure (default 60)
//   HR_STRESS_FORK            0 runs the cases in the test process (for a debugger; no shrinking
//                             of crashes)
// A failing case again (the failure prints its seed and its shrunk program):
//   HR_STRESS_SEED=N HR_STRESS_RUNS=1 build-asan/tests/test_platform_core
//       --gtest_filter='Shards/WorldStress.*/0'
// A long run: scripts/stress [seconds, default 1800] [parallel jobs].

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "StressRunner.h"
#include "platform/core/Engine.h"

#if defined(__SANITIZE_ADDRESS__)
#define HR_STRESS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HR_STRESS_LSAN 1
#endif
#endif
#ifdef HR_STRESS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace platform;

namespace {

// ---- generator, keys, operations ---------------------------------------------------------------

// splitmix64: the same sequence with every compiler and library.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
    template <class T>
    T Pick(std::initializer_list<T> values) {
        return *(values.begin() + Below(static_cast<int>(values.size())));
    }

  private:
    std::uint64_t s_;
};

// An entity of the model: the operation that made it, and its place within that operation's
// copy. Kinds: 'w' world, 'o' object, 't' template, 'c' component, 'r' routine, 'a' asset.
struct Key {
    char kind = 0;
    int op = -1;
    int sub = 0;
    bool Valid() const { return op >= 0; }
    auto operator<=>(const Key&) const = default;
};

std::string Name(Key k) {
    if (!k.Valid()) return "nullptr";
    std::string s(1, k.kind);
    s += std::to_string(k.op);
    if (k.sub > 0) s += "_" + std::to_string(k.sub);
    return s;
}

bool IsObject(Key k) {
    return k.kind == 'o' || k.kind == 't';
}

enum class OpKind : int {
    CreateObject,      // a world, b parent (optional)
    CreateTemplate,    // a world
    AddComponent,      // a object; i: 1 disabled, 2 quiet type, 4 set target b, 8 set peer c
    SetActive,         // a object, i value
    SetParent,         // a object, b parent (optional), i world position stays
    Instantiate,       // a world, b original, c parent (optional), i 1: at a pose
    Destroy,           // a target, b through this world, f delay, i 1: the free function
    DestroyImmediate,  // a target, b through this world
    SetEnabled,        // a component, i value
    StartRoutine,      // a component, plan
    StopRoutine,       // a routine
    StopAllRoutines,   // a component
    SetReference,      // a component, b referenced entity (optional), i 0 target 1 peer 2 asset
    Step,              // a world, f frame time
    CreateWorld,       //
    DestroyWorld,      // a world
    CreateAsset,       //
    CopyAsset,         // a asset
    DestroyAsset,      // a asset
    DestroyTransform,  // a object
    Count
};

struct Wait {
    char kind = 'e';  // 'f' frame, 's' seconds, 'e' end of the routine
    float seconds = 0.0f;
};

// Where an operation runs: at the top of the sequence, in the n-th callback of a kind of a
// component, or in a routine's step.
struct Trigger {
    char kind = 'T';  // 'T' top, 'C' callback, 'R' routine step
    Key ent;
    int which = 0;       // callback kind
    int occurrence = 0;  // n-th callback of that kind (from 1), or the routine's step (from 0)
    auto operator<=>(const Trigger&) const = default;
};

struct Op {
    int id = 0;
    Trigger at;
    OpKind kind = OpKind::Step;
    Key a, b, c;
    int i = 0;
    float f = 0.0f;
    std::vector<Wait> plan;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float FromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

std::string Serialize(const Op& op) {
    std::ostringstream s;
    auto key = [&](Key k) { s << ' ' << int(k.kind) << ' ' << k.op << ' ' << k.sub; };
    s << op.id << ' ' << int(op.at.kind);
    key(op.at.ent);
    s << ' ' << op.at.which << ' ' << op.at.occurrence << ' ' << int(op.kind);
    key(op.a);
    key(op.b);
    key(op.c);
    s << ' ' << op.i << ' ' << Bits(op.f) << ' ' << op.plan.size();
    for (const Wait& w : op.plan) s << ' ' << int(w.kind) << ' ' << Bits(w.seconds);
    return s.str();
}

Op Deserialize(const std::string& text) {
    std::istringstream s(text);
    Op op;
    auto key = [&](Key& k) {
        int kind;
        s >> kind >> k.op >> k.sub;
        k.kind = static_cast<char>(kind);
    };
    int atKind, kind;
    std::uint32_t fbits;
    std::size_t n;
    s >> op.id >> atKind;
    op.at.kind = static_cast<char>(atKind);
    key(op.at.ent);
    s >> op.at.which >> op.at.occurrence >> kind;
    op.kind = static_cast<OpKind>(kind);
    key(op.a);
    key(op.b);
    key(op.c);
    s >> op.i >> fbits >> n;
    op.f = FromBits(fbits);
    for (std::size_t j = 0; j < n && s; ++j) {
        int wk;
        std::uint32_t wb;
        s >> wk >> wb;
        op.plan.push_back({static_cast<char>(wk), FromBits(wb)});
    }
    return op;
}

std::string F(float v) {
    if (std::isnan(v)) return "std::nanf(\"\")";
    if (std::isinf(v)) return v > 0 ? "kInfinity" : "-kInfinity";
    std::string t = ToText(v);
    if (t.find('.') == std::string::npos && t.find('e') == std::string::npos) t += ".0";
    return t + "f";
}

// ---- the test's own types ----------------------------------------------------------------------

class StressAsset : public Asset {
  public:
    int payload = 7;
};

enum Cb { kCreate, kEnable, kStart, kPhysics, kUpdate, kLate, kDisable, kDestroy, kQuit, kCbCount };
const char* const kCbNames[kCbCount] = {"OnCreate",      "OnEnable",  "OnStart",
                                        "OnPhysicsStep", "OnUpdate",  "OnLateUpdate",
                                        "OnDisable",     "OnDestroy", "OnApplicationQuit"};

struct Harness;
Harness* gHarness = nullptr;

// Reports every callback and routine step to the harness. The references are editor settings:
// the model follows them through copies.
class ProbeBase;

// The editor references of a probe: copied with it, pointed into a copied hierarchy.
struct ProbeSettings {
    Ref<SceneObject> target;
    Ref<ProbeBase> peer;
    Ref<StressAsset> asset;
};

class ProbeBase : public Behaviour, public ProbeSettings {
  public:
    using Settings = ProbeSettings;
    static std::span<const SettingInfo> EditorSettings() {
        using S = ProbeSettings;
        static constexpr auto kTable = SettingsTable<S>(
            Setting<&S::target>("target"), Setting<&S::peer>("peer"), Setting<&S::asset>("asset"));
        return kTable;
    }

    ProbeBase();
    ~ProbeBase() override;

    Routine Run(Key routine);

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
};

// Every callback, the per-frame ones included.
class Probe final : public ProbeBase {
  protected:
    void OnPhysicsStep() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
};

// Life-cycle callbacks only: the world never calls its per-frame callbacks.
class QuietProbe final : public ProbeBase {};

// ---- the harness -------------------------------------------------------------------------------

struct Harness {
    struct Options {
        bool record = true;
        std::uint64_t seed = 1;
        int maxOps = 240;
        bool print = false;
    };

    // Callback history of one component instance.
    struct Life {
        std::uint64_t serial = 0;
        Key key;  // model component, once known
        Key world;
        bool quiet = false;
        bool created = false, enabled = false, started = false, destroyed = false, quit = false;
        int count[kCbCount] = {};
        std::uint64_t lastUpdate = 0, lastLate = 0, lastDisable = 0;  // frame numbers
    };

    struct Request {
        Key target;
        double due;         // game time, negative for "this frame"
        bool edge = false;  // due on the last frame's edge: that frame or the next, either is right
    };

    struct WorldEnt {
        Key key;
        std::unique_ptr<World> world;
        World* ptr = nullptr;  // null once torn down
        bool tearingDown = false;
        int order = 0;
        std::vector<Request> queue;  // mirror of the world's destruction queue
        std::uint64_t seq = 0;       // routine suspensions, in order
    };

    struct Obj {
        Key key, world, parent;
        Handle handle;
        bool templateRoot = false;
        bool activeSelf = true;
        std::vector<Key> comps;
        bool dead = false, seenMissing = false;
        // Its destruction under way, as IsBeingDestroyed() first showed it: the model's clock at
        // that moment (0: not seen). Everything running since then runs inside that destruction.
        std::uint64_t dyingSince = 0;
        // Destructions under way at one time run one inside the other; this counts them in that
        // order (those first seen together began from the outermost object down).
        std::uint64_t dyingSeq = 0;
        bool ownTeardown = false;  // its own components' disable and destroy callbacks began
        // Its active flags were derived again while its destruction was under way: from then on it
        // reads inactive, and so does what is below it.
        bool inactiveWhileDying = false;
        // Given to an object whose destruction was under way after that object's own callbacks
        // began: it goes after them (callbacks before its destroy callbacks may still see it).
        bool givenLate = false;
        // While a child of a dying object, it could not be destroyed at once (a callback of it
        // or below it ran further out, a copy being made was in it, or a destruction below it
        // ran further out): the dying object's turn may leave it at the scene root.
        bool mayLeave = false;
    };

    struct Comp {
        Key key, owner;
        Handle handle;
        bool enabledFlag = true;
        Handle target, peer, asset;  // expected editor references
        bool dead = false, seenMissing = false;
        bool neverCreated = false;  // added to an object whose destruction was under way
    };

    struct Rout {
        enum State { Starting, Waiting, Stopped, Ended };
        Key key, owner, world;
        std::vector<Wait> plan;
        State state = Starting;
        RoutineHandle handle;
        int nextStep = 0;
        std::uint64_t suspendFrame = 0, lastStepFrame = 0, seq = 0;
        double suspendTime = 0.0;
        Wait wait;
        // Stopped or not, as the engine's order of delivery went (an activation change from a
        // callback in the middle of a deactivation): the model takes the engine's word once.
        bool fuzzy = false;
    };

    struct AssetEnt {
        Key key, owner;
        Handle handle;
        bool dead = false, seenMissing = false;
    };

    struct StepInfo {
        Key world;
        std::uint64_t frame = 0;
        double gameTime = 0.0;
        int phase = 0;
        std::uint64_t lastResumeSeq = 0;
        std::size_t depth = 0;  // callbacks running when the step began
        std::vector<std::pair<const ProbeBase*, std::uint64_t>> steady;  // enabled at the start
    };

    struct OpFrame {
        const Op* op;
        Key world;
        std::uint64_t start = 0;    // the model's clock when it began
        std::vector<Key> walk;      // objects whose active flags this operation refreshes
        bool touched = false;       // an inner operation refreshed some of them again
        Key immediate;              // target of a DestroyImmediate
        bool immediateNow = false;  // ... which destroys it at once
        Key copyRoot;               // an Instantiate's copy, once its callbacks began
        bool refused = false;       // a Step the world refuses
    };

    struct CbFrame {
        const ProbeBase* probe;
        Key comp, obj, world, routine;
        int cb;    // callback kind, or -1 for a routine step
        int step;  // routine step
        std::uint64_t start = 0;
        bool destroying = false;  // a disable or destroy callback of the component's destruction
    };

    struct PendingCopy {
        int op;
        Key world, parent;
        Handle original;
        bool mapped = false;
        std::vector<Key> copies;
        std::size_t errorsAtStart = 0, errorsExpected = 0;  // before its first callback
    };

    struct Ctx {
        std::string header;
        bool printed = false;
    };

    Options opt;
    Rng rng;
    std::vector<Op> program;  // record: filled while running; replay: given
    std::map<Trigger, std::vector<const Op*>> byTrigger;
    std::vector<const Op*> topLevel;

    std::map<Key, WorldEnt> worlds;
    std::unordered_map<const World*, Key> worldByPtr;
    std::map<Key, Obj> objs;
    std::map<Key, Comp> comps;
    std::map<Key, Rout> routs;
    std::map<Key, AssetEnt> assets;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Key> objByHandle;
    std::unordered_map<const ProbeBase*, Life> lives;
    std::uint64_t nextSerial = 1;

    std::vector<OpFrame> opStack;
    std::vector<CbFrame> cbStack;
    std::vector<StepInfo> stepStack;
    std::vector<PendingCopy> pendingCopies;
    std::vector<Ctx> ctx;
    // Counts the moments the model sees: operations begun and callbacks entered. An object's
    // destruction that was first seen at moment t runs inside everything begun before t.
    std::uint64_t clock = 0;
    std::vector<Key> dying;  // objects seen with their destruction under way, not yet settled
    int entering = -2;       // the callback kind being entered while the model looks
    std::uint64_t dyingCount = 0;
    std::size_t errors = 0, warnings = 0;  // logged by the engine

    int nextId = 1;
    int worldOrder = 0;
    bool failed = false;
    std::size_t startLive = 0, startAssets = 0;
    int logSink = 0;

    Harness(Options o, std::vector<Op> given) : opt(o), rng(o.seed) {
        if (!opt.record) {
            program = std::move(given);
            for (const Op& op : program) {
                if (op.at.kind == 'T')
                    topLevel.push_back(&op);
                else
                    byTrigger[op.at].push_back(&op);
            }
        } else {
            program.reserve(static_cast<std::size_t>(opt.maxOps) + 8);
        }
    }

    // ---- reporting --------------------------------------------------------------------------

    void Violation(const std::string& rule, const std::string& message) {
        if (failed) return;
        failed = true;
        stress::Channel::Get().Emit("fail", rule + " " + message);
        if (stress::Channel::Get().InChild()) ::_exit(stress::kViolationExit);
    }

    void Print(const std::string& text) {
        if (!opt.print) return;
        for (std::size_t d = 0; d < ctx.size(); ++d) {
            if (ctx[d].printed) continue;
            ctx[d].printed = true;
            stress::Channel::Get().Emit("line", std::string(4 * d, ' ') + ctx[d].header);
        }
        stress::Channel::Get().Emit("line", std::string(4 * ctx.size(), ' ') + text);
    }

    // A reference as the printed program sets it: the object, or a reference kept from it
    // before it was destroyed.
    std::string RefText(Key k) {
        Handle h = HandleOf(k);
        if (h.index == 0) return "nullptr";
        return Live(h) ? "&" + Name(k) : "ref(" + Name(k) + ") /* destroyed */";
    }
    std::string Tr(Key k) const {
        return k.Valid() ? "&" + Name(k) + ".GetTransform()" : "nullptr";
    }
    std::string W(Key k) const { return Name(k); }

    // ---- resolution -------------------------------------------------------------------------

    static Object* Live(Handle h) { return Ref<Object>::FromHandle(h).Get(); }

    template <class T>
    T* Typed(Handle h, const std::string& what) {
        Object* o = Live(h);
        if (!o) return nullptr;
        T* t = dynamic_cast<T*>(o);
        if (!t) {
            Violation("reference-of-another-type", what +
                                                       " resolves to an object of another type (" +
                                                       std::string(typeid(*o).name()) + ")");
            return nullptr;
        }
        if (!(o->GetHandle() == h)) Violation("handle-mismatch", what + " resolves to a stranger");
        return t;
    }

    template <class M>
    static typename M::mapped_type* FindIn(M& map, Key k) {
        auto it = map.find(k);
        return it == map.end() ? nullptr : &it->second;
    }
    Obj* FindObj(Key k) { return FindIn(objs, k); }
    Comp* FindComp(Key k) { return FindIn(comps, k); }
    Rout* FindRout(Key k) { return FindIn(routs, k); }
    AssetEnt* FindAsset(Key k) { return FindIn(assets, k); }
    WorldEnt* FindWorld(Key k) {
        WorldEnt* w = FindIn(worlds, k);
        return w && w->ptr ? w : nullptr;
    }

    // The engine object of a model entity the model holds live, or nullptr.
    template <class T, class E>
    T* GetLive(E* e, Key k) {
        if (!e || e->dead) return nullptr;
        return Typed<T>(e->handle, Name(k));
    }
    SceneObject* GetObj(Key k) { return GetLive<SceneObject>(FindObj(k), k); }
    ProbeBase* GetComp(Key k) { return GetLive<ProbeBase>(FindComp(k), k); }
    StressAsset* GetAsset(Key k) { return GetLive<StressAsset>(FindAsset(k), k); }

    Obj& AddObj(Key key, Key world, const SceneObject& o, Key parent) {
        Obj& obj = objs[key];
        obj.key = key;
        obj.world = world;
        obj.handle = o.GetHandle();
        obj.parent = parent;
        objByHandle[{obj.handle.index, obj.handle.generation}] = key;
        return obj;
    }

    // ---- model tree ---------------------------------------------------------------------------

    bool IsAncestorOrSelf(Key ancestor, Key k) {
        for (int guard = 0; k.Valid() && guard < 10000; ++guard) {
            if (k == ancestor) return true;
            Obj* o = FindObj(k);
            if (!o) return false;
            k = o->parent;
        }
        return false;
    }

    std::vector<Key> Subtree(Key root) {
        std::vector<Key> out;
        for (auto& [k, o] : objs)
            if (!o.dead && IsAncestorOrSelf(root, k)) out.push_back(k);
        return out;
    }

    bool ExpectedTemplate(const Obj& o) {
        int guard = 0;
        const Obj* p = &o;
        while (p->parent.Valid() && guard++ < 10000) {
            Obj* q = FindObj(p->parent);
            if (!q) break;
            p = q;
        }
        return p->templateRoot;
    }

    bool ExpectedActive(const Obj& o) {
        if (ExpectedTemplate(o)) return false;
        int guard = 0;
        for (const Obj* p = &o; p && guard++ < 10000;
             p = p->parent.Valid() ? FindObj(p->parent) : nullptr)
            if (!p->activeSelf || p->inactiveWhileDying) return false;
        return true;
    }

    // The world derives the active flags of a subtree again: objects in it whose destruction is
    // under way read inactive from now on.
    void Refreshed(const std::vector<Key>& walk) {
        for (Key k : walk)
            if (objs[k].dyingSince) objs[k].inactiveWhileDying = true;
    }
    void Refreshed(Key root) { Refreshed(Subtree(root)); }

    StepInfo* Stepping(Key world) {
        for (auto& s : stepStack)
            if (s.world == world) return &s;
        return nullptr;
    }

    // A world refuses a Step from inside its own step, and from inside one of its callbacks or
    // routine steps.
    bool StepRefused(Key world) {
        if (Stepping(world)) return true;
        for (auto& c : cbStack)
            if (c.world == world) return true;
        return false;
    }

    // An operation on the world runs further out: the generator tears such a world down never,
    // and steps it only now and then (to see the refusal).
    bool Busy(Key world) {
        for (auto& f : opStack)
            if (f.world == world) return true;
        for (auto& c : cbStack)
            if (c.world == world) return true;
        WorldEnt* w = FindWorld(world);
        return Stepping(world) != nullptr || !w || w->tearingDown;
    }

    // What World::Current() names: the innermost world whose step or tear-down runs, else the
    // latest one made that still lives.
    // Reports a World::Current() other than the one the rules make current; `when` says where.
    bool CurrentAsExpected(const std::string& when) {
        if (World::Current() == ExpectedCurrent()) return true;
        Violation("current-world", when +
                                       ": World::Current() is not the innermost running world, "
                                       "nor the latest live one");
        return false;
    }

    World* ExpectedCurrent() {
        for (auto it = opStack.rbegin(); it != opStack.rend(); ++it) {
            bool running = (it->op->kind == OpKind::Step && !it->refused) ||
                           it->op->kind == OpKind::DestroyWorld;
            auto w = worlds.find(it->world);
            if (running && w != worlds.end() && w->second.ptr) return w->second.ptr;
        }
        Key latest = LatestWorld(true);
        return latest.Valid() ? worlds[latest].ptr : nullptr;
    }

    // Frame step 7 of a step has begun: the outermost callback inside the step is a disable or
    // destroy callback (steps 2 to 6 deliver none from the step itself).
    bool InDestructions(const StepInfo& s) const {
        int cb = cbStack.size() > s.depth    ? cbStack[s.depth].cb
                 : cbStack.size() == s.depth ? entering
                                             : -2;
        return cb == kDisable || cb == kDestroy;
    }

    bool DueNow(const WorldEnt& w, const Request& r) {
        const StepInfo* s = Stepping(w.key);
        if (!s || !InDestructions(*s)) return false;
        return r.due < 0.0 || r.due <= s->gameTime + 1e-6;
    }

    // Whether the destruction of an object may begin now: a DestroyImmediate of it or of one
    // above it runs, one above it is being destroyed, its world is being torn down, or its world
    // destroys what is due and it or one above it is.
    bool MayBeginDying(Key k) {
        const Key self = k;
        for (int guard = 0; k.Valid() && guard < 10000; ++guard) {
            Obj* o = FindObj(k);
            if (!o) return false;
            if (k != self && o->dyingSince) return true;
            for (auto& f : opStack)
                if (f.op->kind == OpKind::DestroyImmediate && f.immediate == k) return true;
            WorldEnt* w = FindWorld(o->world);
            if (!w || w->tearingDown) return true;
            for (const Request& r : w->queue)
                if (r.target == k && DueNow(*w, r)) return true;
            k = o->parent;
        }
        return false;
    }

    // Some destruction of objects may be running: only then can one begin.
    bool DestructionRunning() {
        for (auto& f : opStack)
            if (f.op->kind == OpKind::DestroyImmediate || f.op->kind == OpKind::DestroyWorld)
                return true;
        for (auto& s : stepStack)
            if (InDestructions(s)) return true;
        return false;
    }

    // A component's destruction is under way: its object's, or its own (inside its own disable or
    // destroy callback of that destruction).
    bool CompDestroying(Key k) {
        Comp* c = FindComp(k);
        if (!c) return false;
        if (Obj* o = FindObj(c->owner); o && o->dyingSince) return true;
        for (auto& f : cbStack)
            if (f.comp == k && f.destroying) return true;
        return false;
    }

    // The disable callback being entered is of the component's own destruction: a DestroyImmediate
    // of it runs, or its world's step destroys it from its queue.
    bool OwnDestruction(Key comp) {
        for (auto& f : opStack)
            if (f.op->kind == OpKind::DestroyImmediate && f.immediate == comp && f.immediateNow)
                return true;
        for (auto& s : stepStack)
            if (s.depth == cbStack.size() && FindIn(worlds, s.world)) {
                for (const Request& r : worlds[s.world].queue)
                    if (r.target == comp) return true;
            }
        return false;
    }

    // The world's lock on destroying an object at once: a callback (or routine step) of a
    // component in its subtree runs, a copy that Instantiate is making is in its subtree, or the
    // destruction of an object below it is under way. Only what began before the destruction of
    // `dyingOne` counts (what runs further out than it); with none, everything.
    bool LockedBefore(Key x, const Obj* dyingOne) {
        const std::uint64_t since = dyingOne ? dyingOne->dyingSince : ~std::uint64_t{0};
        const std::uint64_t seq = dyingOne ? dyingOne->dyingSeq : ~std::uint64_t{0};
        for (auto& f : cbStack)
            if (f.start < since && IsAncestorOrSelf(x, f.obj)) return true;
        for (auto& f : opStack)
            if (f.op->kind == OpKind::Instantiate && f.copyRoot.Valid() && f.start < since &&
                IsAncestorOrSelf(x, f.copyRoot))
                return true;
        for (Key z : dying) {
            Obj* o = FindObj(z);
            if (z != x && o && !o->dead && Live(o->handle) && o->dyingSeq < seq &&
                IsAncestorOrSelf(x, z))
                return true;
        }
        return false;
    }
    bool LockedNow(Key x) { return LockedBefore(x, nullptr); }

    // A child of a dying object that is locked (by what runs further out than that destruction)
    // when the dying object's turn comes is unlinked to the scene root instead and destroyed at the
    // end of the frame. The model looks at every moment it sees; the turn comes after one of them.
    void UpdateMayLeave() {
        for (Key r : dying) {
            Obj* ro = FindObj(r);
            if (!ro || ro->dead) continue;
            for (auto& [k, o] : objs)
                if (!o.dead && o.parent == r && !o.dyingSince && LockedBefore(k, ro))
                    o.mayLeave = true;
        }
    }

    // Notes the objects whose destruction began since the last look, and checks that each may.
    void Sample() {
        if (failed) return;
        Settle();
        if (DestructionRunning()) {
            std::vector<Key> fresh;
            for (auto& [k, o] : objs) {
                if (o.dead || o.dyingSince) continue;
                SceneObject* so = GetObj(k);
                if (so && so->IsBeingDestroyed()) fresh.push_back(k);
            }
            auto depth = [&](Key k) {
                int d = 0;
                for (Key p = objs[k].parent; p.Valid() && d < 10000; p = objs[p].parent) ++d;
                return d;
            };
            std::stable_sort(fresh.begin(), fresh.end(),
                             [&](Key a, Key b) { return depth(a) < depth(b); });
            for (Key k : fresh) {
                objs[k].dyingSince = clock;
                objs[k].dyingSeq = ++dyingCount;
                dying.push_back(k);
            }
            for (Key k : fresh)
                if (!MayBeginDying(k))
                    return Violation("destroyed-unasked",
                                     Name(k) + " is being destroyed though nothing asked for it");
        }
        if (!dying.empty()) {
            SyncLeavers();
            UpdateMayLeave();
        }
    }

    // Children that the engine unlinked to the scene root in the middle of a destruction: one that
    // could not be destroyed at once (destroyed at the end of the frame instead), and one whose
    // own destruction runs further out than its parent's, which ended.
    void SyncLeavers() {
        for (auto& [k, o] : objs) {
            if (o.dead || !o.parent.Valid() || (!o.mayLeave && !o.dyingSince)) continue;
            SceneObject* so = GetObj(k);
            if (!so || so->GetTransform().Parent()) continue;
            o.parent = {};
            o.mayLeave = false;
            if (!o.dyingSince) {
                worlds[o.world].queue.push_back({k, -1.0});
                Refreshed(k);
            }
        }
    }

    // What went with a destroyed object: its subtree in the model, less what left it for the
    // scene root on the way (a child that could not be destroyed at once, which its world then
    // destroys at the end of the frame, or one whose own destruction runs further out).
    void KillSubtree(Key root) {
        std::vector<Key> stack{root};
        while (!stack.empty()) {
            Key k = stack.back();
            stack.pop_back();
            Obj* o = FindObj(k);
            if (!o || o->dead) continue;
            if (k != root && (o->dyingSince || o->mayLeave)) {
                SceneObject* so = GetObj(k);
                if (so && !so->GetTransform().Parent()) {
                    o->parent = {};
                    if (!o->dyingSince) {
                        worlds[o->world].queue.push_back({k, -1.0});
                        Refreshed(k);
                    }
                    continue;
                }
            }
            o->dead = true;
            for (Key c : o->comps) MarkCompDead(c);
            for (auto& [ck, co] : objs)
                if (!co.dead && co.parent == k) stack.push_back(ck);
        }
    }

    // Destructions that ended since the last look: what went with each.
    void Settle() {
        for (std::size_t i = 0; i < dying.size();) {
            Obj* o = FindObj(dying[i]);
            if (o && !o->dead && !Live(o->handle)) KillSubtree(dying[i]);
            if (!o || o->dead)
                dying.erase(dying.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }

    // Whether a timed destruction on the last frame's edge may have taken this entity.
    bool OnEdge(Key k) {
        Key object = IsObject(k) ? k : k.kind == 'c' && FindComp(k) ? comps[k].owner : Key{};
        for (auto& [wk, w] : worlds) {
            if (!w.ptr) continue;
            for (const Request& r : w.queue) {
                if (!r.edge) continue;
                if (r.target == k) return true;
                if (object.Valid() && IsObject(r.target) && IsAncestorOrSelf(r.target, object))
                    return true;
            }
        }
        return false;
    }

    void EndRoutinesOf(Key comp, Rout::State state) {
        for (auto& [k, r] : routs)
            if (r.owner == comp && (r.state == Rout::Starting || r.state == Rout::Waiting))
                r.state = state;
    }

    void MarkCompDead(Key k) {
        Comp* c = FindComp(k);
        if (!c) return;
        c->dead = true;
        EndRoutinesOf(k, Rout::Ended);
    }

    // The active flags this operation refreshes (when it does), and whether each object was
    // active before, which the engine's flags must show. An outer operation refreshing some of
    // them learns that their callbacks came in another order.
    std::vector<bool> BeginWalk(OpFrame& frame, Key root, bool refreshes) {
        std::vector<Key> walk = Subtree(root);
        std::vector<bool> wasActive;
        for (Key k : walk) {
            wasActive.push_back(ExpectedActive(objs[k]));
            SceneObject* so = GetObj(k);
            if (so && so->ActiveInHierarchy() != wasActive.back()) {
                Violation("active-in-hierarchy", Name(k) + " ActiveInHierarchy() is " +
                                                     (wasActive.back() ? "false" : "true"));
                return wasActive;
            }
        }
        if (!refreshes) return wasActive;
        for (auto& f : opStack)
            if (&f != &frame)
                for (Key k : walk)
                    if (std::find(f.walk.begin(), f.walk.end(), k) != f.walk.end())
                        f.touched = true;
        frame.walk = std::move(walk);
        Refreshed(frame.walk);
        return wasActive;
    }

    // An object gets a new parent (or none): what the model knows of it as a child of a dying one
    // starts again.
    void Given(Obj& o) {
        o.mayLeave = false;
        Obj* parent = FindObj(o.parent);
        o.givenLate = parent && parent->dyingSince && parent->ownTeardown;
    }

    // An operation the engine refuses, or whose refusal it reports, logs that many errors.
    void ExpectLogged(const std::string& what, std::size_t errorsBefore, std::size_t expected) {
        if (!failed && errors - errorsBefore != expected)
            Violation("error-log", what + " logged " + std::to_string(errors - errorsBefore) +
                                       " errors, expected " + std::to_string(expected));
    }

    // After an activation change: the routines of behaviours whose object went inactive are
    // stopped, whether or not they got a disable callback. Where an inner operation changed the
    // same flags again, which of them were stopped depends on the order of delivery.
    void StopRoutinesOfDeactivated(const OpFrame& frame, const std::vector<bool>& wasActive) {
        for (std::size_t i = 0; i < frame.walk.size(); ++i) {
            Obj* o = FindObj(frame.walk[i]);
            if (!o || o->dead) continue;
            if (frame.touched) {
                for (auto& [k, r] : routs)
                    if ((r.state == Rout::Waiting || r.state == Rout::Starting) &&
                        std::find(o->comps.begin(), o->comps.end(), r.owner) != o->comps.end())
                        r.fuzzy = true;
            } else if (wasActive[i] && !ExpectedActive(*o)) {
                for (Key c : o->comps) EndRoutinesOf(c, Rout::Stopped);
            }
        }
    }

    // ---- life of component instances ---------------------------------------------------------

    // A component the model expects from now on, and the instance that is it.
    void AddComp(const Comp& comp, const ProbeBase& p, Key world, bool quiet) {
        comps[comp.key] = comp;
        objs[comp.owner].comps.push_back(comp.key);
        Life& l = lives[&p];
        l.key = comp.key;
        l.world = world;
        l.quiet = quiet;
    }

    void Constructed(const ProbeBase& p) {
        Life& l = lives[&p];
        l = Life{};
        l.serial = nextSerial++;
    }

    void Freed(const ProbeBase& p) {
        auto it = lives.find(&p);
        if (it == lives.end()) return;
        Life l = it->second;
        lives.erase(it);
        if (failed) return;
        if (l.created && !l.destroyed)
            Violation("freed-without-destroy", Name(l.key) + " was freed without OnDestroy");
        else if (l.enabled)
            Violation("freed-while-enabled", Name(l.key) + " was freed while enabled");
    }

    // Gives every component of a copy that has not been mapped yet its model entity.
    void MapPendingCopyFor(const ProbeBase& p) {
        PendingCopy* pending = nullptr;
        for (auto it = pendingCopies.rbegin(); it != pendingCopies.rend(); ++it)
            if (!it->mapped) {
                pending = &*it;
                break;
            }
        if (!pending) return;
        SceneObject* root = &p.GetSceneObject();
        for (int guard = 0; guard < 10000; ++guard) {
            Transform* parent = root->GetTransform().Parent();
            if (!parent) break;
            SceneObject& po = parent->GetSceneObject();
            Handle h = po.GetHandle();
            if (objByHandle.count({h.index, h.generation})) break;
            root = &po;
        }
        MapCopy(*pending, *root);
    }

    void MapCopy(PendingCopy& pending, SceneObject& copyRoot) {
        pending.mapped = true;
        ExpectLogged("Instantiate", pending.errorsAtStart, pending.errorsExpected);
        SceneObject* original = Typed<SceneObject>(pending.original, "the original");
        if (!original) {
            Violation("copy-original-gone", "the original of a copy was freed during the copy");
            return;
        }
        int k = 0;
        std::vector<std::pair<Handle, Handle>> remap;
        std::vector<std::pair<const ProbeBase*, Key>> probes;  // original, its copy's key
        std::unordered_map<const SceneObject*, Key> copyKeyOf;
        std::vector<std::pair<const SceneObject*, SceneObject*>> stack{{original, &copyRoot}};
        while (!stack.empty() && !failed) {
            auto [o, c] = stack.back();
            stack.pop_back();
            Key key{'o', pending.op, k++};
            Key parent = pending.parent;
            if (o != original) {
                auto it = copyKeyOf.find(&o->GetTransform().Parent()->GetSceneObject());
                parent = it != copyKeyOf.end() ? it->second : Key{};
            }
            Obj& obj = AddObj(key, pending.world, *c, parent);
            obj.activeSelf = o->ActiveSelf();
            copyKeyOf[o] = key;
            remap.push_back({o->GetHandle(), c->GetHandle()});
            for (std::size_t i = 0; i < o->Components().size() && i < c->Components().size(); ++i)
                remap.push_back({o->Components()[i]->GetHandle(), c->Components()[i]->GetHandle()});
            auto op = o->GetComponents<ProbeBase>();
            auto cp = c->GetComponents<ProbeBase>();
            if (op.size() != cp.size() || o->Components().size() != c->Components().size()) {
                Violation("copy-shape", "a copy of " + o->Name() + " has other components");
                return;
            }
            for (std::size_t i = 0; i < op.size(); ++i) {
                Comp comp;
                comp.key = Key{'c', pending.op, k++};
                comp.owner = key;
                comp.handle = cp[i]->GetHandle();
                comp.enabledFlag = op[i]->IsEnabled();
                AddComp(comp, *cp[i], pending.world, dynamic_cast<QuietProbe*>(cp[i]) != nullptr);
                probes.push_back({op[i], comp.key});
            }
            pending.copies.push_back(key);
            // A copy made under its own original sits among the original's children by now.
            std::vector<Transform*> oc = o->GetTransform().Children();
            std::erase(oc, &copyRoot.GetTransform());
            const auto& cc = c->GetTransform().Children();
            if (oc.size() != cc.size()) {
                Violation("copy-shape", "a copy of " + o->Name() + " has other children");
                return;
            }
            for (std::size_t i = oc.size(); i-- > 0;)
                stack.push_back({&oc[i]->GetSceneObject(), &cc[i]->GetSceneObject()});
        }
        auto mapped = [&](Handle h) {
            for (auto& [from, to] : remap)
                if (from == h) return to;
            return h;
        };
        for (auto& [o, ck] : probes) {
            Comp& comp = comps[ck];
            comp.target = mapped(o->target.GetHandle());
            comp.peer = mapped(o->peer.GetHandle());
            comp.asset = o->asset.GetHandle();
        }
        if (pending.copies.empty()) return;
        for (auto& f : opStack)
            if (f.op->id == pending.op) f.copyRoot = pending.copies.front();
        // The copy was given to its parent when it was made.
        if (Obj* parent = FindObj(pending.parent); parent && parent->dyingSince)
            objs[pending.copies.front()].givenLate = parent->ownTeardown;
    }

    // ---- callbacks ----------------------------------------------------------------------------

    void CheckFlags(const ProbeBase& p, const Life& l, const std::string& when) {
        if (p.HasStarted() != l.started)
            Violation("started-flag",
                      Name(l.key) + " HasStarted() disagrees with its callbacks " + when);
        if (p.IsActiveAndEnabled() != l.enabled)
            Violation("enabled-flag",
                      Name(l.key) + " IsActiveAndEnabled() disagrees with its callbacks " + when);
    }

    void Callback(ProbeBase& p, Cb cb) {
        if (failed) return;
        auto it = lives.find(&p);
        if (it == lives.end()) {
            Violation("unknown-component", std::string(kCbNames[cb]) + " on a freed component");
            return;
        }
        if (!it->second.key.Valid()) MapPendingCopyFor(p);
        if (failed) return;
        Life& l = it->second;
        const std::string who = Name(l.key) + "." + kCbNames[cb];
        if (!l.key.Valid()) {
            Violation("unknown-component", who + " on a component the model does not know");
            return;
        }
        if (l.destroyed) return Violation("callback-after-destroy", who + " after OnDestroy");
        SceneObject& owner = p.GetSceneObject();
        auto wit = worldByPtr.find(&owner.GetWorld());
        if (wit == worldByPtr.end() || wit->second != l.world)
            return Violation("component-world", who + " from a component of another world");
        ++clock;
        entering = cb;
        Sample();
        entering = -2;
        if (failed) return;
        Comp* comp = FindComp(l.key);
        if (comp && comp->neverCreated)
            return Violation("created-while-dying",
                             who + " on a component added to an object being destroyed");
        if (!CurrentAsExpected(who)) return;
        StepInfo* top = stepStack.empty() ? nullptr : &stepStack.back();
        // A per-frame callback: in a frame of its own world, in phase order, once a frame.
        auto frameCallback = [&](int phase, std::uint64_t* last) {
            if (!top || top->world != l.world)
                return Violation("frame-callback-outside-frame",
                                 who + " outside a frame of its own world");
            if (!l.started || !l.enabled)
                return Violation("frame-callback-state",
                                 who + (l.started ? " while disabled" : " before OnStart"));
            if (top->phase > phase)
                return Violation("frame-order", who + " after a later phase of the frame");
            top->phase = phase;
            if (!last) return;
            if (*last == top->frame)
                return Violation("frame-callback-twice", who + " twice in a frame");
            *last = top->frame;
        };
        switch (cb) {
            case kCreate:
                if (l.created) return Violation("create-twice", who + " a second time");
                if (!owner.ActiveInHierarchy() || owner.IsTemplate())
                    return Violation("create-inactive", who + " on an inactive object");
                l.created = true;
                break;
            case kEnable:
                if (!l.created) return Violation("enable-before-create", who + " before OnCreate");
                if (l.enabled) return Violation("enable-twice", who + " while enabled");
                if (!p.IsEnabled() || !owner.ActiveInHierarchy())
                    return Violation("enable-inactive", who + " while disabled or inactive");
                l.enabled = true;
                break;
            case kStart:
                if (l.started) return Violation("start-twice", who + " a second time");
                if (!l.enabled) return Violation("start-disabled", who + " while disabled");
                if (!top || top->world != l.world)
                    return Violation("start-outside-frame", who + " outside a frame");
                if (top->phase > 3)
                    return Violation("frame-order", who + " after the frame updates began");
                top->phase = 3;
                l.started = true;
                break;
            case kPhysics:
                frameCallback(2, nullptr);
                break;
            case kUpdate:
                frameCallback(4, &l.lastUpdate);
                break;
            case kLate:
                frameCallback(6, &l.lastLate);
                break;
            case kDisable:
                if (!l.enabled) return Violation("disable-unpaired", who + " while not enabled");
                l.enabled = false;
                if (WorldEnt* w = FindWorld(l.world)) l.lastDisable = w->ptr->FrameCount();
                break;
            case kDestroy:
                if (!l.created) return Violation("destroy-uncreated", who + " never created");
                if (l.enabled)
                    return Violation("destroy-while-enabled", who + " without OnDisable first");
                l.destroyed = true;
                CheckChildrenGone(l.key, who);
                break;
            case kQuit:
                if (l.quit) return Violation("quit-twice", who + " a second time");
                if (!l.enabled) return Violation("quit-disabled", who + " while disabled");
                l.quit = true;
                break;
            default:
                break;
        }
        if (failed) return;
        CheckFlags(p, l, std::string("in ") + kCbNames[cb]);
        if (failed) return;
        const Key key = l.key;
        const Key world = l.world;
        int occurrence = ++l.count[cb];
        // A disable callback of a behaviour still enabled comes from a deactivation or a
        // destruction (SetEnabled(false) clears the flag first); the routines stop after either.
        const bool stopsRoutines = cb == kDisable && p.IsEnabled();
        // It is the destruction's when its object is being destroyed (which may read inactive
        // once something refreshed it), or is active, or the component is being destroyed.
        Key obj = comp ? comp->owner : Key{};
        Obj* ownerObj = FindObj(obj);
        const bool ownerDying = ownerObj && ownerObj->dyingSince;
        bool destroying =
            cb == kDestroy ||
            (stopsRoutines && (ownerDying || owner.ActiveInHierarchy() || OwnDestruction(key)));
        if (ownerDying && destroying) ownerObj->ownTeardown = true;
        cbStack.push_back({&p, key, obj, world, {}, cb, 0, clock, destroying});
        ctx.push_back(
            {"// in " + Name(key) + "." + kCbNames[cb] + " #" + std::to_string(occurrence) + ":"});
        RunTriggered({'C', key, cb, occurrence}, world, obj, cb);
        ctx.pop_back();
        cbStack.pop_back();
        if (stopsRoutines) EndRoutinesOf(key, Rout::Stopped);
        if (cb == kDestroy) EndRoutinesOf(key, Rout::Ended);
    }

    // At OnDestroy of a component whose object is being destroyed: the object's children went
    // first, except those given to it after its own callbacks began (they go after them), those
    // that may leave for the scene root, and those whose own destruction runs further out.
    void CheckChildrenGone(Key comp, const std::string& who) {
        Comp* c = FindComp(comp);
        Obj* owner = c ? FindObj(c->owner) : nullptr;
        if (!owner || !owner->dyingSince) return;
        std::vector<Key> stack;
        for (auto& [k, o] : objs)
            if (!o.dead && o.parent == c->owner) stack.push_back(k);
        while (!stack.empty()) {
            Key k = stack.back();
            stack.pop_back();
            Obj& o = objs[k];
            if (o.dead || o.givenLate || o.mayLeave || o.dyingSince) continue;
            for (Key ck : o.comps) {
                ProbeBase* q =
                    comps[ck].dead ? nullptr : static_cast<ProbeBase*>(Live(comps[ck].handle));
                if (!q) continue;
                auto it = lives.find(q);
                if (it != lives.end() && it->second.created && !it->second.destroyed)
                    return Violation("child-destroyed-after-parent",
                                     who + " before " + Name(ck) + " of its child " + Name(k));
            }
            for (auto& [ck, co] : objs)
                if (!co.dead && co.parent == k) stack.push_back(ck);
        }
    }

    Wait RoutineStep(ProbeBase& p, Key rkey, int step) {
        if (failed) return {};
        Rout* r = FindRout(rkey);
        auto it = lives.find(&p);
        const std::string who = Name(rkey) + " step " + std::to_string(step);
        if (!r || it == lives.end()) {
            Violation("unknown-routine", who + " of a component the model does not know");
            return {};
        }
        Life& l = it->second;
        if (l.destroyed) {
            Violation("routine-after-destroy", who + " resumed into a destroyed behaviour");
            return {};
        }
        if (r->owner != l.key || step != r->nextStep) {
            Violation("routine-step-order", who + " out of order");
            return {};
        }
        WorldEnt* w = FindWorld(r->world);
        if (!w) {
            Violation("routine-world", who + " after its world was torn down");
            return {};
        }
        if (step == 0) {
            if (r->state != Rout::Starting) {
                Violation("routine-first-step", who + " outside StartRoutine");
                return {};
            }
        } else {
            if (r->state == Rout::Stopped) {
                Violation("stopped-routine-resumed", who + " ran after the routine was stopped");
                return {};
            }
            if (r->state != Rout::Waiting) {
                Violation("ended-routine-resumed", who + " ran after the routine ended");
                return {};
            }
            if (!p.GetSceneObject().ActiveInHierarchy()) {
                Violation("routine-resumed-inactive", who + " resumed into an inactive behaviour");
                return {};
            }
            StepInfo* top = stepStack.empty() ? nullptr : &stepStack.back();
            if (!top || top->world != r->world) {
                Violation("routine-outside-frame", who + " resumed outside a frame of its world");
                return {};
            }
            if (top->phase > 5) {
                Violation("frame-order", who + " resumed after the late updates began");
                return {};
            }
            top->phase = 5;
            double now = w->ptr->GameTimeAsDouble();
            double s = std::isnan(r->wait.seconds) ? 0.0 : static_cast<double>(r->wait.seconds);
            if (top->frame <= r->suspendFrame ||
                (r->wait.kind == 's' && now + 1e-6 < r->suspendTime + s)) {
                Violation("routine-resumed-early", who + " resumed before its wait was over");
                return {};
            }
            if (r->seq <= top->lastResumeSeq) {
                Violation("routine-resume-order", who + " resumed out of suspension order");
                return {};
            }
            top->lastResumeSeq = r->seq;
        }
        r->lastStepFrame = w->ptr->FrameCount();
        ++clock;
        Sample();
        if (failed) return {};
        if (!CurrentAsExpected(who)) return {};
        Comp* comp = FindComp(l.key);
        Key obj = comp ? comp->owner : Key{};
        const Key owner = l.key;
        cbStack.push_back({&p, owner, obj, r->world, rkey, -1, step, clock, false});
        ctx.push_back({"// in " + Name(rkey) + " step " + std::to_string(step) + " (routine of " +
                       Name(owner) + "):"});
        RunTriggered({'R', rkey, 0, step}, r->world, obj, -1);
        ctx.pop_back();
        cbStack.pop_back();
        r = FindRout(rkey);
        w = FindWorld(r->world);
        if (failed || !r || !w) return {};
        r->nextStep = step + 1;
        if (static_cast<std::size_t>(step) >= r->plan.size()) {
            if (r->state != Rout::Stopped) r->state = Rout::Ended;
            return {};
        }
        if (r->state == Rout::Starting) r->state = Rout::Waiting;
        r->wait = r->plan[static_cast<std::size_t>(step)];
        r->suspendFrame = w->ptr->FrameCount();
        r->suspendTime = w->ptr->GameTimeAsDouble();
        r->seq = ++w->seq;
        return r->wait;
    }

    // ---- operations ---------------------------------------------------------------------------

    void RunTriggered(const Trigger& at, Key homeWorld, Key near, int cb) {
        if (failed) return;
        if (!opt.record) {
            auto it = byTrigger.find(at);
            if (it == byTrigger.end()) return;
            for (const Op* op : it->second) {
                if (failed) return;
                Execute(*op);
            }
            return;
        }
        if (cbStack.size() > 5 || static_cast<int>(program.size()) >= opt.maxOps) return;
        double p = 0.3;
        switch (cb) {
            case kPhysics:
                p = 0.02;
                break;
            case kUpdate:
            case kLate:
                p = 0.06;
                break;
            case kDisable:
            case kDestroy:
                p = 0.45;
                break;
            case -1:
                p = 0.4;
                break;
            default:
                break;
        }
        if (!rng.Chance(p)) return;
        int n = 1 + (rng.Chance(0.35) ? 1 + rng.Below(2) : 0);
        for (int j = 0; j < n && !failed && static_cast<int>(program.size()) < opt.maxOps; ++j) {
            std::optional<Op> op = Generate(at, homeWorld, near);
            if (!op) continue;
            program.push_back(*op);
            stress::Channel::Get().Emit("op", Serialize(program.back()));
            Execute(program.back());
        }
    }

    struct Frame {
        Harness& h;
        Frame(Harness& harness, const Op& op, Key world) : h(harness) {
            h.opStack.push_back({&op, world, h.clock, {}, false, {}, false, {}, false});
        }
        ~Frame() { h.opStack.pop_back(); }
        OpFrame& Get() { return h.opStack.back(); }
    };

    void Executed(const Op& op) { stress::Channel::Get().Emit("exec", std::to_string(op.id)); }

    Key WorldOf(Key k) {
        if (IsObject(k)) {
            Obj* o = FindObj(k);
            return o ? o->world : Key{};
        }
        if (k.kind == 'c') {
            Comp* c = FindComp(k);
            return c ? WorldOf(c->owner) : Key{};
        }
        if (k.kind == 'a') {
            AssetEnt* a = FindAsset(k);
            return a ? a->owner : Key{};
        }
        return {};
    }

    Handle HandleOf(Key k) {
        if (IsObject(k)) {
            Obj* o = FindObj(k);
            return o ? o->handle : Handle{};
        }
        if (k.kind == 'c') {
            Comp* c = FindComp(k);
            return c ? c->handle : Handle{};
        }
        if (k.kind == 'a') {
            AssetEnt* a = FindAsset(k);
            return a ? a->handle : Handle{};
        }
        return {};
    }

    bool ExecuteOp(const Op& op);

    void Execute(const Op& op) {
        if (failed) return;
        ++clock;
        Sample();
        if (failed) return;
        if (!ExecuteOp(op) || failed) return;
        ++clock;
        Sample();
        if (!failed) CurrentAsExpected("after " + std::to_string(op.id));
    }

    void AddWorld(Key key, std::uint32_t seed) {
        WorldEnt w;
        w.key = key;
        w.world = std::make_unique<World>(seed);
        w.ptr = w.world.get();
        w.order = ++worldOrder;
        worldByPtr[w.ptr] = key;
        worlds[key] = std::move(w);
    }

    void CreateRootWorld() {
        AddWorld(Key{'w', 0, 0}, 1234);
        Print("World w0;");
    }

    void TearDown(Key key) {
        WorldEnt* w = FindWorld(key);
        if (!w) return;
        w->tearingDown = true;
        Print(key.op == 0 ? "// w0 goes out of scope" : Name(key) + ".reset();");
        World* ptr = w->ptr;
        {
            Op fake;
            fake.kind = OpKind::DestroyWorld;
            Frame frame(*this, fake, key);
            std::unique_ptr<World> doomed = std::move(w->world);
            doomed.reset();
        }
        w = &worlds[key];
        w->ptr = nullptr;
        // Its queue goes with it: an asset of another store that a destruction on the last
        // frame's edge took stays gone, and one it did not take stays.
        for (const Request& r : w->queue)
            if (r.edge && r.target.kind == 'a' && !Live(assets[r.target].handle))
                assets[r.target].dead = true;
        w->queue.clear();
        worldByPtr.erase(ptr);
        if (failed) return;
        for (auto& [k, o] : objs) {
            if (o.world != key) continue;
            if (!o.dead && Live(o.handle))
                return Violation("tear-down-left-object",
                                 "tearing " + Name(key) + " down left " + Name(k) + " live");
            o.dead = true;
            for (Key c : o.comps) MarkCompDead(c);
        }
        for (auto& [k, r] : routs)
            if (r.world == key && (r.state == Rout::Waiting || r.state == Rout::Starting))
                r.state = Rout::Ended;
        for (auto& [p, l] : lives)
            if (l.world == key)
                return Violation("tear-down-left-component",
                                 "tearing " + Name(key) + " down left " + Name(l.key) + " unfreed");
        // Its own assets go with it, and only those.
        for (auto& [k, a] : assets)
            if (a.owner == key) a.dead = true;
        Settle();
    }

    bool OtherWorldsLive() const {
        for (const auto& [k, w] : worlds)
            if (w.ptr && k.op != 0) return true;
        return false;
    }

    Key LatestWorld(bool includeTearingDown = false) {
        Key best;
        int order = -1;
        for (auto& [k, w] : worlds)
            if (w.ptr && (includeTearingDown || !w.tearingDown) && w.order > order) {
                order = w.order;
                best = k;
            }
        return best;
    }

    // ---- generation ---------------------------------------------------------------------------

    std::vector<Key> LiveObjects(Key world = {}) {
        std::vector<Key> out;
        for (auto& [k, o] : objs)
            if (!o.dead && (!world.Valid() || o.world == world) && Live(o.handle)) out.push_back(k);
        return out;
    }

    Key PickObject(Key world, Key near, bool allowDead = false) {
        if (allowDead && rng.Chance(0.1)) {
            std::vector<Key> dead;
            for (auto& [k, o] : objs)
                if (o.dead) dead.push_back(k);
            if (!dead.empty()) return dead[static_cast<std::size_t>(rng.Below(int(dead.size())))];
        }
        if (near.Valid() && rng.Chance(0.5)) {
            std::vector<Key> close;
            Obj* n = FindObj(near);
            if (n && !n->dead) {
                close.push_back(near);
                if (n->parent.Valid()) close.push_back(n->parent);
                for (auto& [k, o] : objs)
                    if (!o.dead &&
                        (o.parent == near || (n->parent.Valid() && o.parent == n->parent)))
                        close.push_back(k);
            }
            std::erase_if(close, [&](Key k) {
                Obj* o = FindObj(k);
                return !o || o->dead || (world.Valid() && o->world != world) || !Live(o->handle);
            });
            if (!close.empty())
                return close[static_cast<std::size_t>(rng.Below(int(close.size())))];
        }
        auto all = LiveObjects(world);
        if (all.empty()) return {};
        return all[static_cast<std::size_t>(rng.Below(int(all.size())))];
    }

    Key PickComp(Key near, bool allowDead = false) {
        std::vector<Key> out;
        if (allowDead && rng.Chance(0.1)) {
            for (auto& [k, c] : comps)
                if (c.dead) out.push_back(k);
            if (!out.empty()) return out[static_cast<std::size_t>(rng.Below(int(out.size())))];
        }
        if (near.Valid() && rng.Chance(0.5)) {
            Obj* n = FindObj(near);
            if (n)
                for (Key c : n->comps)
                    if (!comps[c].dead && Live(comps[c].handle)) out.push_back(c);
            if (!out.empty()) return out[static_cast<std::size_t>(rng.Below(int(out.size())))];
        }
        for (auto& [k, c] : comps)
            if (!c.dead && Live(c.handle)) out.push_back(k);
        if (out.empty()) return {};
        return out[static_cast<std::size_t>(rng.Below(int(out.size())))];
    }

    Key PickAsset(bool allowDead) {
        std::vector<Key> out;
        for (auto& [k, a] : assets)
            if ((allowDead || !a.dead) && (allowDead || Live(a.handle))) out.push_back(k);
        if (out.empty()) return {};
        return out[static_cast<std::size_t>(rng.Below(int(out.size())))];
    }

    Key PickWorld(Key home) {
        if (home.Valid() && FindWorld(home) && rng.Chance(0.75)) return home;
        std::vector<Key> out;
        for (auto& [k, w] : worlds)
            if (w.ptr && !w.tearingDown) out.push_back(k);
        if (out.empty()) return {};
        return out[static_cast<std::size_t>(rng.Below(int(out.size())))];
    }

    std::optional<Op> Generate(const Trigger& at, Key home, Key near) {
        static const int kTopWeights[int(OpKind::Count)] = {20, 5, 24, 16, 16, 12, 14, 8, 10, 14,
                                                            4,  4, 8,  44, 3,  3,  4,  2, 2,  1};
        static const int kInnerWeights[int(OpKind::Count)] = {20, 4, 24, 16, 16, 10, 16, 10, 10, 14,
                                                              4,  4, 8,  3,  2,  2,  4,  2,  2,  1};
        const int* weights = at.kind == 'T' ? kTopWeights : kInnerWeights;
        int total = 0;
        for (int k = 0; k < int(OpKind::Count); ++k) total += weights[k];
        if (!home.Valid()) home = LatestWorld();
        for (int attempt = 0; attempt < 8; ++attempt) {
            int pick = rng.Below(total);
            int kind = 0;
            while (pick >= weights[kind]) pick -= weights[kind++];
            Op op;
            op.id = nextId;
            op.at = at;
            op.kind = static_cast<OpKind>(kind);
            if (!Fill(op, home, near)) continue;
            ++nextId;
            return op;
        }
        return std::nullopt;
    }

    bool Fill(Op& op, Key home, Key near) {
        switch (op.kind) {
            case OpKind::CreateObject:
                op.a = PickWorld(home);
                if (!op.a.Valid()) return false;
                // Now and then a parent of another world, which is refused.
                if (rng.Chance(0.6)) op.b = PickObject(rng.Chance(0.05) ? Key{} : op.a, near);
                return true;
            case OpKind::CreateTemplate:
                op.a = PickWorld(home);
                return op.a.Valid();
            case OpKind::AddComponent:
                op.a = PickObject({}, near);
                if (!op.a.Valid()) return false;
                op.i = (rng.Chance(0.15) ? 1 : 0) | (rng.Chance(0.25) ? 2 : 0);
                if (rng.Chance(0.3)) {
                    op.b = PickObject({}, near, true);
                    if (op.b.Valid()) op.i |= 4;
                }
                if (rng.Chance(0.2)) {
                    op.c = PickComp(near, true);
                    if (op.c.Valid()) op.i |= 8;
                }
                return true;
            case OpKind::SetActive:
                op.a = PickObject({}, near);
                op.i = rng.Chance(0.5);
                return op.a.Valid();
            case OpKind::SetParent: {
                op.a = PickObject({}, near);
                if (!op.a.Valid()) return false;
                if (rng.Chance(0.75))
                    op.b = PickObject(rng.Chance(0.05) ? Key{} : objs[op.a].world, near);
                op.i = rng.Chance(0.7);
                return true;
            }
            case OpKind::Instantiate:
                op.a = PickWorld(home);
                if (!op.a.Valid()) return false;
                op.b = PickObject(rng.Chance(0.9) ? op.a : Key{}, near);
                if (!op.b.Valid()) return false;
                if (rng.Chance(0.5)) op.c = PickObject(rng.Chance(0.05) ? Key{} : op.a, near);
                op.i = !op.c.Valid() && rng.Chance(0.5);
                return true;
            case OpKind::Destroy:
            case OpKind::DestroyImmediate: {
                int what = rng.Below(10);
                if (what < 6)
                    op.a = PickObject({}, near, true);
                else if (what < 9)
                    op.a = PickComp(near, true);
                else
                    op.a = PickAsset(true);
                if (!op.a.Valid()) return false;
                op.b = op.a.kind == 'a' ? PickWorld(home) : WorldOf(op.a);
                if (op.a.kind != 'a' && rng.Chance(0.05)) op.b = PickWorld(home);
                if (op.kind == OpKind::Destroy) {
                    op.f = rng.Chance(0.5)    ? 0.0f
                           : rng.Chance(0.02) ? rng.Pick({std::nanf(""), kInfinity})
                                              : rng.Pick({0.01f, 0.02f, 0.05f, 0.1f, 0.3f, -0.5f});
                    op.i = rng.Chance(0.2);
                }
                return op.b.Valid();
            }
            case OpKind::SetEnabled:
                op.a = PickComp(near);
                op.i = rng.Chance(0.5);
                return op.a.Valid();
            case OpKind::StartRoutine: {
                op.a = PickComp(near);
                int n = rng.Below(4);
                for (int j = 0; j < n; ++j) {
                    if (rng.Chance(0.45))
                        op.plan.push_back({'f', 0.0f});
                    else
                        op.plan.push_back(
                            {'s', rng.Chance(0.03)
                                      ? rng.Pick({std::nanf(""), kInfinity})
                                      : rng.Pick({0.0f, -0.25f, 0.01f, 0.02f, 0.05f, 0.1f, 0.3f})});
                }
                return op.a.Valid();
            }
            case OpKind::StopRoutine: {
                std::vector<Key> out;
                // Mostly a waiting one; now and then one that ended or was stopped already.
                const bool any = rng.Chance(0.15);
                for (auto& [k, r] : routs)
                    if (r.handle.IsSet() && (any || r.state == Rout::Waiting)) out.push_back(k);
                if (out.empty()) return false;
                op.a = out[static_cast<std::size_t>(rng.Below(int(out.size())))];
                // Now and then through another behaviour, which ignores it.
                if (rng.Chance(0.15)) op.b = PickComp(near);
                return true;
            }
            case OpKind::StopAllRoutines:
                op.a = PickComp(near);
                return op.a.Valid();
            case OpKind::SetReference:
                op.a = PickComp(near);
                op.i = rng.Below(3);
                if (rng.Chance(0.85)) {
                    if (op.i == 0) op.b = PickObject({}, near, true);
                    if (op.i == 1) op.b = PickComp(near, true);
                    if (op.i == 2) op.b = PickAsset(true);
                }
                return op.a.Valid();
            case OpKind::Step:
                op.a = PickWorld(home);
                if (op.a.Valid() && Busy(op.a) && !rng.Chance(0.1)) {
                    op.a = {};
                    for (auto& [k, w] : worlds)
                        if (w.ptr && !Busy(k)) op.a = k;
                }
                // Now and then a frame time that is not a number, or very rarely endless.
                op.f = rng.Chance(0.01)    ? std::nanf("")
                       : rng.Chance(0.002) ? kInfinity
                                           : rng.Pick({0.0f, 0.005f, 0.01f, 1.0f / 72.0f, 0.02f,
                                                       0.05f, 0.1f, 0.1f, 0.25f, -0.1f});
                return op.a.Valid();
            case OpKind::CreateWorld: {
                int alive = 0;
                for (auto& [k, w] : worlds) alive += w.ptr != nullptr;
                return alive < 3;
            }
            case OpKind::DestroyWorld: {
                std::vector<Key> out;
                for (auto& [k, w] : worlds)
                    if (w.ptr && k.op != 0 && !Busy(k)) out.push_back(k);
                if (out.empty()) return false;
                op.a = out[static_cast<std::size_t>(rng.Below(int(out.size())))];
                return true;
            }
            case OpKind::CreateAsset:
                return true;
            case OpKind::CopyAsset:
            case OpKind::DestroyAsset:
                op.a = PickAsset(false);
                return op.a.Valid();
            case OpKind::DestroyTransform:
                op.a = PickObject({}, near);
                return op.a.Valid();
            default:
                return false;
        }
    }

    // ---- checks between operations -------------------------------------------------------------

    void CheckAll();
    void AfterStep(Key world, const StepInfo& info);

    void Run() {
        startLive = Object::LiveCount();
        startAssets = AssetStore::Count();
        logSink = AddLogSink([this](const LogEntry& e) {
            if (e.level == LogLevel::Error) ++errors;
            if (e.level == LogLevel::Warning) ++warnings;
        });
        gHarness = this;
        CreateRootWorld();
        if (opt.record) {
            int top = 20 + rng.Below(100);
            for (int j = 0; j < top && !failed && static_cast<int>(program.size()) < opt.maxOps;
                 ++j) {
                std::optional<Op> op = Generate({}, {}, {});
                if (!op) continue;
                program.push_back(*op);
                stress::Channel::Get().Emit("op", Serialize(program.back()));
                Execute(program.back());
                if (!failed) CheckAll();
            }
        } else {
            for (const Op* op : topLevel) {
                if (failed) break;
                Execute(*op);
                if (!failed) CheckAll();
            }
        }
        Finish();
        gHarness = nullptr;
        RemoveLogSink(logSink);
    }

    void Finish() {
        // Latest first, the root world last; a world made during a tear-down (the root's too)
        // is torn down after it.
        for (Key k = LatestWorld(); !failed && k.Valid(); k = LatestWorld()) {
            if (k.op == 0 && OtherWorldsLive()) continue;
            TearDown(k);
            if (!failed) CheckAll();
        }
        if (failed) return;
        for (auto& [k, a] : assets) {
            if (a.dead) continue;
            if (StressAsset* s = GetAsset(k)) {
                Print("AssetStore::Destroy(&" + Name(k) + ");");
                AssetStore::Destroy(s);
            }
            a.dead = true;
        }
        if (failed) return;
        CheckAll();
        if (failed) return;
        if (!lives.empty())
            return Violation("component-leaked",
                             std::to_string(lives.size()) + " components outlived every world");
        if (World::Current() != nullptr)
            return Violation("current-world-after-tear-down",
                             "World::Current() is set after every world was torn down");
        if (Object::LiveCount() != startLive)
            return Violation("live-count",
                             "Object::LiveCount() is " + std::to_string(Object::LiveCount()) +
                                 " after tear-down, was " + std::to_string(startLive));
        if (AssetStore::Count() != startAssets)
            return Violation("asset-count", "AssetStore::Count() did not return to its start");
#ifdef HR_STRESS_LSAN
        if (stress::Channel::Get().InChild() && __lsan_do_recoverable_leak_check() != 0)
            return Violation("leak", "LeakSanitizer found leaked memory");
#endif
    }
};

// ---- operations --------------------------------------------------------------------------------

bool Harness::ExecuteOp(const Op& op) {
    switch (op.kind) {
        case OpKind::CreateObject: {
            WorldEnt* w = FindWorld(op.a);
            if (!w) return false;
            SceneObject* parent = nullptr;
            if (op.b.Valid()) {
                parent = GetObj(op.b);
                if (!parent) return false;
            }
            // A parent of another world is refused with an error: the object is made at the root.
            bool foreign = op.b.Valid() && objs[op.b].world != op.a;
            Key key{'o', op.id, 0};
            Print("SceneObject& " + Name(key) + " = " + W(op.a) + ".CreateObject(\"" + Name(key) +
                  "\", " + Tr(op.b) + ");");
            Executed(op);
            const std::size_t errorsBefore = errors;
            Frame frame(*this, op, op.a);
            SceneObject& o =
                w->ptr->CreateObject(Name(key), parent ? &parent->GetTransform() : nullptr);
            Given(AddObj(key, op.a, o, foreign ? Key{} : op.b));
            ExpectLogged("CreateObject", errorsBefore, foreign ? 1 : 0);
            return true;
        }
        case OpKind::CreateTemplate: {
            WorldEnt* w = FindWorld(op.a);
            if (!w) return false;
            Key key{'t', op.id, 0};
            Print("SceneObject& " + Name(key) + " = " + W(op.a) + ".CreateTemplate(\"" + Name(key) +
                  "\");");
            Executed(op);
            Frame frame(*this, op, op.a);
            SceneObject& o = w->ptr->CreateTemplate(Name(key));
            AddObj(key, op.a, o, {}).templateRoot = true;
            return true;
        }
        case OpKind::AddComponent: {
            SceneObject* o = GetObj(op.a);
            if (!o) return false;
            // On an object whose destruction is under way: never created, and it goes with it.
            const bool onDying = objs[op.a].dyingSince != 0;
            if (o->IsBeingDestroyed() != onDying)
                return Violation("being-destroyed", Name(op.a) + " IsBeingDestroyed() disagrees"),
                       false;
            Key key{'c', op.id, 0};
            Handle target = (op.i & 4) ? HandleOf(op.b) : Handle{};
            Handle peer = (op.i & 8) ? HandleOf(op.c) : Handle{};
            std::string init;
            if (op.i & 1) init += " p.SetEnabled(false);";
            if (op.i & 4) init += " p.target = " + RefText(op.b) + ";";
            if (op.i & 8) init += " p.peer = " + RefText(op.c) + ";";
            std::string type = (op.i & 2) ? "QuietProbe" : "Probe";
            Print(type + "& " + Name(key) + " = " + Name(op.a) + ".AddComponent<" + type + ">(" +
                  (init.empty() ? "" : "[&](" + type + "& p) {" + init + " }") + ");" +
                  (onDying ? "  // never created: its object is being destroyed" : ""));
            Executed(op);
            Comp comp;
            comp.key = key;
            comp.owner = op.a;
            comp.enabledFlag = !(op.i & 1);
            comp.target = target;
            comp.peer = peer;
            comp.neverCreated = onDying;
            Frame frame(*this, op, objs[op.a].world);
            const Key world = objs[op.a].world;
            auto init_ = [&](ProbeBase& p) {
                comp.handle = p.GetHandle();
                AddComp(comp, p, world, (op.i & 2) != 0);
                if (op.i & 1) p.SetEnabled(false);
                p.target = Ref<SceneObject>::FromHandle(target);
                p.peer = Ref<ProbeBase>::FromHandle(peer);
            };
            if (op.i & 2)
                o->AddComponent<QuietProbe>([&](QuietProbe& p) { init_(p); });
            else
                o->AddComponent<Probe>([&](Probe& p) { init_(p); });
            return true;
        }
        case OpKind::SetActive: {
            SceneObject* o = GetObj(op.a);
            if (!o) return false;
            Print(Name(op.a) + ".SetActive(" + (op.i ? "true" : "false") + ");");
            Executed(op);
            Frame frame(*this, op, objs[op.a].world);
            std::vector<bool> wasActive =
                BeginWalk(frame.Get(), op.a, objs[op.a].activeSelf != (op.i != 0));
            if (failed) return true;
            objs[op.a].activeSelf = op.i != 0;
            o->SetActive(op.i != 0);
            StopRoutinesOfDeactivated(frame.Get(), wasActive);
            return true;
        }
        case OpKind::SetParent: {
            SceneObject* o = GetObj(op.a);
            if (!o) return false;
            SceneObject* parent = nullptr;
            if (op.b.Valid()) {
                parent = GetObj(op.b);
                if (!parent) return false;
            }
            // A parent of another world is refused with an error, one below (a cycle) ignored.
            const bool foreign = op.b.Valid() && objs[op.b].world != objs[op.a].world;
            const bool cycle = op.b.Valid() && IsAncestorOrSelf(op.a, op.b);
            const bool same = objs[op.a].parent == op.b;
            Print(Name(op.a) + ".GetTransform().SetParent(" + Tr(op.b) + (op.i ? "" : ", false") +
                  ");" + (foreign ? "  // refused: another world" : ""));
            Executed(op);
            Frame frame(*this, op, objs[op.a].world);
            std::vector<bool> wasActive = BeginWalk(frame.Get(), op.a, !foreign && !cycle && !same);
            if (failed) return true;
            if (!foreign && !cycle && !same) {
                objs[op.a].parent = op.b;
                objs[op.a].templateRoot = false;
                Given(objs[op.a]);
            }
            const std::size_t errorsBefore = errors;
            o->GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr, op.i != 0);
            if (foreign) ExpectLogged("SetParent", errorsBefore, 1);
            StopRoutinesOfDeactivated(frame.Get(), wasActive);
            return true;
        }
        case OpKind::Instantiate: {
            WorldEnt* w = FindWorld(op.a);
            SceneObject* original = GetObj(op.b);
            if (!w || !original) return false;
            SceneObject* parent = nullptr;
            if (op.c.Valid()) {
                parent = GetObj(op.c);
                if (!parent) return false;
            }
            const bool foreign = op.c.Valid() && objs[op.c].world != op.a;
            Key key{'o', op.id, 0};
            std::string call = op.c.Valid() ? Name(op.b) + ", " + Tr(op.c)
                               : op.i ? Name(op.b) + ", Vector3(1, 2, 3), Quaternion::Identity()"
                                      : Name(op.b);
            Print("SceneObject& " + Name(key) + " = " + W(op.a) + ".Instantiate(" + call + ");" +
                  (foreign ? "  // at the root: the parent is of another world" : ""));
            Executed(op);
            Frame frame(*this, op, op.a);
            PendingCopy pending;
            pending.op = op.id;
            pending.world = op.a;
            pending.parent = foreign ? Key{} : op.c;
            pending.original = original->GetHandle();
            pending.errorsAtStart = errors;
            pending.errorsExpected = foreign ? 1 : 0;
            pendingCopies.push_back(pending);
            SceneObject& copy =
                parent ? w->ptr->Instantiate(*original, &parent->GetTransform())
                : op.i ? w->ptr->Instantiate(*original, Vector3(1, 2, 3), Quaternion::Identity())
                       : w->ptr->Instantiate(*original);
            PendingCopy done = pendingCopies.back();
            pendingCopies.pop_back();
            if (!done.mapped) {
                MapCopy(done, copy);
            } else if (!(objs[key].handle == copy.GetHandle())) {
                Violation("copy-root", "Instantiate returned another object than the copy's root");
            }
            if (opt.print && !failed) {
                std::string list;
                for (auto& [k, c] : comps)
                    if (k.op == op.id) list += " " + Name(k);
                if (!list.empty()) Print("//   its components:" + list);
            }
            return true;
        }
        case OpKind::Destroy: {
            WorldEnt* via = FindWorld(op.b);
            if (!via) return false;
            Handle h = HandleOf(op.a);
            if (h.index == 0) return false;
            Key targetWorld = WorldOf(op.a);
            World* queueWorld = op.i ? ExpectedCurrent() : via->ptr;
            auto qit = worldByPtr.find(queueWorld);
            if (qit == worldByPtr.end())
                return Violation("current-world", "no live world is current"), false;
            // Destroyed by its own world, on that world's clock and frames; an asset by this one.
            const Key queue = op.a.kind != 'a' ? targetWorld : qit->second;
            std::string what = RefText(op.a);
            std::string delay = op.f != 0.0f ? ", " + F(op.f) : "";
            Print((op.i ? std::string("Destroy(") : W(op.b) + ".Destroy(") + what + delay + ");");
            Executed(op);
            Frame frame(*this, op, qit->second);
            if (Live(h)) {
                WorldEnt& q = worlds[queue];
                double now = q.ptr->GameTimeAsDouble();
                if (StepInfo* s = Stepping(q.key)) now = s->gameTime;
                q.queue.push_back({op.a, op.f > 0.0f ? now + static_cast<double>(op.f) : -1.0});
            }
            Ref<Object> ref = Ref<Object>::FromHandle(h);
            if (op.i)
                platform::Destroy(ref, op.f);
            else
                via->ptr->Destroy(ref, op.f);
            return true;
        }
        case OpKind::DestroyImmediate: {
            WorldEnt* via = FindWorld(op.b);
            if (!via) return false;
            Handle h = HandleOf(op.a);
            if (h.index == 0) return false;
            // Through another world it is destroyed by its own. The world refuses (error, then a
            // Destroy at the end of its frame) what it has locked; what is being destroyed already
            // goes when that ends.
            enum class Expect { Nothing, Now, Refused, UnderWay } expect = Expect::Nothing;
            if (Live(h)) {
                if (IsObject(op.a)) {
                    expect = objs[op.a].dyingSince ? Expect::UnderWay
                             : LockedNow(op.a)     ? Expect::Refused
                                                   : Expect::Now;
                } else if (op.a.kind == 'c') {
                    bool inCallback = false;
                    for (auto& f : cbStack) inCallback |= f.comp == op.a;
                    expect = CompDestroying(op.a) ? Expect::UnderWay
                             : inCallback         ? Expect::Refused
                                                  : Expect::Now;
                } else {
                    expect = Expect::Now;
                }
            }
            Print(W(op.b) + ".DestroyImmediate(" + RefText(op.a) + ");" +
                  (expect == Expect::Refused    ? "  // refused: deferred to the end of the frame"
                   : expect == Expect::UnderWay ? "  // under way already"
                                                : ""));
            Executed(op);
            const std::size_t errorsBefore = errors;
            const std::uint64_t clockBefore = clock;
            {
                Frame frame(*this, op, op.b);
                frame.Get().immediate = op.a;
                frame.Get().immediateNow = expect == Expect::Now;
                via->ptr->DestroyImmediate(Ref<Object>::FromHandle(h));
            }
            if (failed) return true;
            switch (expect) {
                case Expect::Nothing:
                    break;
                case Expect::UnderWay:
                case Expect::Refused:
                    if (clock != clockBefore)
                        return Violation("destroy-immediate-refused",
                                         Name(op.a) + " had callbacks though DestroyImmediate " +
                                             (expect == Expect::Refused ? "was refused"
                                                                        : "had nothing to do")),
                               true;
                    ExpectLogged("DestroyImmediate", errorsBefore,
                                 expect == Expect::Refused ? 1 : 0);
                    if (expect == Expect::Refused)
                        worlds[WorldOf(op.a)].queue.push_back({op.a, -1.0});
                    break;
                case Expect::Now:
                    if (IsObject(op.a))
                        KillSubtree(op.a);
                    else if (op.a.kind == 'c')
                        MarkCompDead(op.a);
                    else
                        assets[op.a].dead = true;
                    break;
            }
            return true;
        }
        case OpKind::SetEnabled: {
            ProbeBase* p = GetComp(op.a);
            if (!p) return false;
            Print(Name(op.a) + ".SetEnabled(" + (op.i ? "true" : "false") + ");");
            Executed(op);
            Frame frame(*this, op, WorldOf(op.a));
            comps[op.a].enabledFlag = op.i != 0;
            p->SetEnabled(op.i != 0);
            return true;
        }
        case OpKind::StartRoutine: {
            ProbeBase* p = GetComp(op.a);
            if (!p) return false;
            Key key{'r', op.id, 0};
            std::string plan;
            for (const Wait& w : op.plan)
                plan += std::string(plan.empty() ? "" : ", ") +
                        (w.kind == 'f' ? "WaitFrame{}" : "WaitSeconds{" + F(w.seconds) + "}");
            Print("RoutineHandle " + Name(key) + " = " + Name(op.a) + ".StartRoutine(" +
                  Name(op.a) + ".Run({" + plan + "}));");
            Executed(op);
            Frame frame(*this, op, WorldOf(op.a));
            Rout r;
            r.key = key;
            r.owner = op.a;
            r.world = WorldOf(op.a);
            r.plan = op.plan;
            routs[key] = r;
            // Nothing starts on an object not active in the scene, nor on a behaviour being
            // destroyed (a warning each); a disabled behaviour may start routines.
            const Key owner = comps[op.a].owner;
            const bool active = p->GetSceneObject().ActiveInHierarchy();
            if (active != ExpectedActive(objs[owner]))
                return Violation("active-in-hierarchy", Name(owner) + " ActiveInHierarchy() is " +
                                                            (active ? "true" : "false")),
                       true;
            const bool starts = active && !CompDestroying(op.a);
            const std::size_t warningsBefore = warnings;
            RoutineHandle handle = p->StartRoutine(p->Run(key));
            Rout& after = routs[key];
            after.handle = handle;
            if (!failed && starts && (after.nextStep == 0 || !handle.IsSet()))
                Violation("routine-not-started",
                          Name(key) + " did not run its first step inside StartRoutine");
            if (!failed && !starts &&
                (after.nextStep != 0 || handle.IsSet() || warnings != warningsBefore + 1))
                Violation("routine-started",
                          Name(key) + " started (or gave no warning) on " +
                              (active ? "a behaviour being destroyed" : "an inactive object"));
            if (after.state == Rout::Starting) after.state = Rout::Ended;
            return true;
        }
        case OpKind::StopRoutine: {
            Rout* r = FindRout(op.a);
            if (!r || !r->handle.IsSet()) return false;
            ProbeBase* p = GetComp(r->owner);
            if (!p) return false;
            // Through another behaviour: ignored.
            const bool own = !op.b.Valid() || op.b == r->owner;
            ProbeBase* via = own ? p : GetComp(op.b);
            if (!via) return false;
            Print(Name(own ? r->owner : op.b) + ".StopRoutine(" + Name(op.a) + ");" +
                  (own ? "" : "  // another behaviour's: ignored"));
            Executed(op);
            Frame frame(*this, op, r->world);
            if (own && (r->state == Rout::Waiting || r->state == Rout::Starting))
                r->state = Rout::Stopped;
            via->StopRoutine(r->handle);
            return true;
        }
        case OpKind::StopAllRoutines: {
            ProbeBase* p = GetComp(op.a);
            if (!p) return false;
            Print(Name(op.a) + ".StopAllRoutines();");
            Executed(op);
            Frame frame(*this, op, WorldOf(op.a));
            EndRoutinesOf(op.a, Rout::Stopped);
            p->StopAllRoutines();
            return true;
        }
        case OpKind::SetReference: {
            ProbeBase* p = GetComp(op.a);
            if (!p) return false;
            Handle h = HandleOf(op.b);
            static const char* const kFields[] = {"target", "peer", "asset"};
            std::string value = RefText(op.b);
            Print(Name(op.a) + "." + kFields[op.i] + " = " + value + ";");
            Executed(op);
            Comp& c = comps[op.a];
            if (op.i == 0) {
                c.target = h;
                p->target = Ref<SceneObject>::FromHandle(h);
            } else if (op.i == 1) {
                c.peer = h;
                p->peer = Ref<ProbeBase>::FromHandle(h);
            } else {
                c.asset = h;
                p->asset = Ref<StressAsset>::FromHandle(h);
            }
            return true;
        }
        case OpKind::Step: {
            WorldEnt* w = FindWorld(op.a);
            if (!w) return false;
            World* ptr = w->ptr;
            if (StepRefused(op.a)) {
                Print(W(op.a) + ".Step(" + F(op.f) + ");  // refused: from inside its own step");
                Executed(op);
                const std::uint64_t frameBefore = ptr->FrameCount(), clockBefore = clock;
                const double timeBefore = ptr->GameTimeAsDouble();
                const std::size_t errorsBefore = errors;
                {
                    Frame frame(*this, op, op.a);
                    frame.Get().refused = true;
                    ptr->Step(op.f);
                }
                if (ptr->FrameCount() != frameBefore || ptr->GameTimeAsDouble() != timeBefore ||
                    clock != clockBefore)
                    return Violation("step-refused", "a Step from inside " + Name(op.a) +
                                                         "'s own step or callbacks ran"),
                           true;
                ExpectLogged("Step", errorsBefore, 1);
                return true;
            }
            if (w->tearingDown) return false;  // only its own callbacks run during a tear-down
            Print(W(op.a) + ".Step(" + F(op.f) + ");");
            Executed(op);
            StepInfo info;
            info.world = op.a;
            info.frame = ptr->FrameCount() + 1;
            float frameTime = (op.f > 0.0f ? op.f : 0.0f) * ptr->TimeScale();
            info.gameTime = ptr->GameTimeAsDouble() + static_cast<double>(frameTime);
            info.depth = cbStack.size();
            for (auto& [p, l] : lives)
                if (l.world == op.a && l.enabled) info.steady.push_back({p, l.serial});
            stepStack.push_back(std::move(info));
            {
                Frame frame(*this, op, op.a);
                ptr->Step(op.f);
            }
            StepInfo done = std::move(stepStack.back());
            stepStack.pop_back();
            if (!failed) AfterStep(op.a, done);
            return true;
        }
        case OpKind::CreateWorld: {
            Key key{'w', op.id, 0};
            Print("auto " + Name(key) + " = std::make_unique<World>();");
            Executed(op);
            AddWorld(key, static_cast<std::uint32_t>(op.id));
            return true;
        }
        case OpKind::DestroyWorld: {
            WorldEnt* w = FindWorld(op.a);
            // Not from inside its own step or callbacks (the header rules it out).
            if (!w || op.a.op == 0 || Busy(op.a)) return false;
            Executed(op);
            TearDown(op.a);
            return true;
        }
        case OpKind::CreateAsset:
        case OpKind::CopyAsset: {
            StressAsset* original = nullptr;
            if (op.kind == OpKind::CopyAsset) {
                original = GetAsset(op.a);
                if (!original) return false;
            }
            // It belongs to the store of the current world.
            Key key{'a', op.id, 0};
            if (!CurrentAsExpected("making " + Name(key))) return false;
            auto it = worldByPtr.find(ExpectedCurrent());
            Print("StressAsset& " + Name(key) + " = " +
                  (original ? "AssetStore::Copy(" + Name(op.a) + ");"
                            : std::string("AssetStore::Create<StressAsset>();")));
            Executed(op);
            StressAsset& a =
                original ? AssetStore::Copy(*original) : AssetStore::Create<StressAsset>();
            AssetEnt e;
            e.key = key;
            e.owner = it != worldByPtr.end() ? it->second : Key{};
            e.handle = a.GetHandle();
            assets[key] = e;
            return true;
        }
        case OpKind::DestroyAsset: {
            StressAsset* a = GetAsset(op.a);
            if (!a) return false;
            Print("AssetStore::Destroy(&" + Name(op.a) + ");");
            Executed(op);
            AssetStore::Destroy(a);
            assets[op.a].dead = true;
            return true;
        }
        case OpKind::DestroyTransform: {
            SceneObject* o = GetObj(op.a);
            if (!o) return false;
            Print(W(objs[op.a].world) + ".DestroyImmediate(&" + Name(op.a) +
                  ".GetTransform());  // refused: a Transform goes with its object");
            Executed(op);
            const std::size_t errorsBefore = errors;
            Frame frame(*this, op, objs[op.a].world);
            worlds[objs[op.a].world].ptr->DestroyImmediate(&o->GetTransform());
            if (!failed && !GetObj(op.a))
                Violation("transform-destroyed", "destroying a Transform removed its object");
            // Said so with an error, unless the object is being destroyed already.
            ExpectLogged("DestroyImmediate of a Transform", errorsBefore,
                         objs[op.a].dyingSince ? 0 : 1);
            return true;
        }
        default:
            return false;
    }
}

// ---- checks ------------------------------------------------------------------------------------

void Harness::AfterStep(Key world, const StepInfo& info) {
    WorldEnt* w = FindWorld(world);
    if (!w) return;
    if (w->ptr->FrameCount() != info.frame)
        return Violation("frame-count", "Step did not advance the frame count by one");
    double now = w->ptr->GameTimeAsDouble();
    if (now != info.gameTime)
        return Violation("game-time", "Step advanced game time to " + std::to_string(now) +
                                          ", expected " + std::to_string(info.gameTime));
    std::vector<Request> keep;
    for (Request r : w->queue) {
        // Due in this frame or a later one, as rounding goes: either is right.
        r.edge = r.due >= 0.0 && std::fabs(r.due - now) < 1e-6;
        bool due = r.due < 0.0 || r.due <= now - 1e-6;
        if (r.edge || !due) {
            keep.push_back(r);
            continue;
        }
        if (IsObject(r.target)) {
            KillSubtree(r.target);
        } else if (r.target.kind == 'c') {
            MarkCompDead(r.target);
        } else if (r.target.kind == 'a') {
            assets[r.target].dead = true;
        }
    }
    w->queue = std::move(keep);
    // Every component enabled through the frame started and had its frame callbacks.
    for (auto [p, serial] : info.steady) {
        auto it = lives.find(p);
        if (it == lives.end() || it->second.serial != serial) continue;
        const Life& l = it->second;
        if (l.destroyed || !l.enabled || l.lastDisable == info.frame) continue;
        if (!l.started)
            return Violation("not-started", Name(l.key) +
                                                " was enabled through a frame and did "
                                                "not start");
        if (!l.quiet && (l.lastUpdate != info.frame || l.lastLate != info.frame))
            return Violation("missed-frame-callback", Name(l.key) + " was enabled through frame " +
                                                          std::to_string(info.frame) +
                                                          " and missed its update or late update");
    }
    // Routines whose wait is over resumed in this frame, a disabled behaviour's too.
    for (auto& [k, r] : routs) {
        if (r.world != world || r.state != Rout::Waiting || r.fuzzy) continue;
        Comp* c = FindComp(r.owner);
        if (!c || c->dead) continue;
        ProbeBase* p = static_cast<ProbeBase*>(Live(c->handle));
        if (!p || !p->GetSceneObject().ActiveInHierarchy()) continue;
        double s = std::isnan(r.wait.seconds) ? 0.0 : static_cast<double>(r.wait.seconds);
        bool over =
            info.frame > r.suspendFrame && (r.wait.kind == 'f' || now >= r.suspendTime + s + 1e-6);
        if (over && r.lastStepFrame != info.frame)
            return Violation("routine-resumed-late",
                             Name(k) + " did not resume in the first frame after its wait");
    }
}

void Harness::CheckAll() {
    if (failed) return;
    // Worlds: the current one is live, and between operations it is the latest one made.
    World* current = World::Current();
    if (current && !worldByPtr.count(current))
        return Violation("current-world-freed", "World::Current() is a world that was torn down");
    if (current != ExpectedCurrent())
        return Violation("current-world", "World::Current() is not the latest live world");
    // Every destruction that began has ended.
    Settle();
    for (Key k : dying)
        return Violation("destruction-unfinished",
                         Name(k) + " is still there though its destruction began");

    // Objects: liveness, then structure.
    std::unordered_map<const Transform*, Key> transforms;
    std::map<Key, SceneObject*> live;
    for (auto& [k, o] : objs) {
        if (o.dead && o.seenMissing) {
            if (Live(o.handle)) return Violation("object-revived", Name(k) + " reads live again");
            continue;
        }
        SceneObject* so = Typed<SceneObject>(o.handle, Name(k));
        if (failed) return;
        if (so) {
            if (o.dead)
                return Violation("object-not-destroyed", Name(k) + " should be destroyed by now");
            if (so->IsBeingDestroyed())
                return Violation("being-destroyed",
                                 Name(k) + " reads as being destroyed between operations");
            transforms[&so->GetTransform()] = k;
            live[k] = so;
        } else {
            if (!o.dead && !OnEdge(k))
                return Violation("object-destroyed-unexpectedly",
                                 Name(k) + " was destroyed though nothing asked for it yet");
            o.dead = true;
            o.seenMissing = true;
            for (Key c : o.comps) MarkCompDead(c);
        }
    }
    for (auto& [k, so] : live) {
        Obj& o = objs[k];
        Transform* parent = so->GetTransform().Parent();
        if (parent && !transforms.count(parent))
            return Violation("freed-parent", Name(k) + " is live and its parent is not");
        Key ep = parent ? transforms[parent] : Key{};
        if (ep != o.parent)
            return Violation("parent",
                             Name(k) + " has parent " + Name(ep) + ", expected " + Name(o.parent));
        for (Transform* child : so->GetTransform().Children()) {
            auto it = transforms.find(child);
            if (it == transforms.end())
                return Violation("freed-child", Name(k) + " lists a child that is not live");
            if (child->Parent() != &so->GetTransform())
                return Violation("child-link", Name(it->second) + " is listed as a child of " +
                                                   Name(k) + " but has another parent");
        }
        if (parent) {
            const auto& siblings = parent->Children();
            if (std::count(siblings.begin(), siblings.end(), &so->GetTransform()) != 1)
                return Violation("child-link", Name(k) + " is not listed once by its parent");
        }
        if (so->ActiveSelf() != o.activeSelf)
            return Violation("active-self", Name(k) + " ActiveSelf() disagrees");
    }
    for (auto& [k, so] : live) {
        Obj& o = objs[k];
        if (so->IsTemplate() != ExpectedTemplate(o))
            return Violation("template-flag", Name(k) + " IsTemplate() disagrees");
        if (so->ActiveInHierarchy() != ExpectedActive(o))
            return Violation("active-in-hierarchy",
                             Name(k) + " ActiveInHierarchy() is " +
                                 (so->ActiveInHierarchy() ? "true" : "false"));
        std::vector<Handle> engine;
        for (ProbeBase* p : so->GetComponents<ProbeBase>()) engine.push_back(p->GetHandle());
        std::vector<Handle> model;
        for (Key c : o.comps) {
            Comp& cc = comps[c];
            if (cc.dead) continue;
            if (std::find(engine.begin(), engine.end(), cc.handle) == engine.end() && OnEdge(c))
                continue;
            model.push_back(cc.handle);
        }
        if (engine != model)
            return Violation("components", Name(k) + " carries other components than expected");
    }

    // Components.
    for (auto& [k, c] : comps) {
        if (c.dead && c.seenMissing) {
            if (Live(c.handle))
                return Violation("component-revived", Name(k) + " reads live again");
            continue;
        }
        ProbeBase* p = Typed<ProbeBase>(c.handle, Name(k));
        if (failed) return;
        if (!p) {
            if (!c.dead && !OnEdge(k))
                return Violation("component-destroyed-unexpectedly", Name(k) + " is gone");
            c.dead = true;
            c.seenMissing = true;
            EndRoutinesOf(k, Rout::Ended);
            continue;
        }
        if (c.dead)
            return Violation("component-not-destroyed", Name(k) + " should be destroyed by now");
        if (!live.count(c.owner) || &p->GetSceneObject() != live[c.owner])
            return Violation("component-owner", Name(k) + " is not on " + Name(c.owner));
        if (p->IsEnabled() != c.enabledFlag)
            return Violation("enabled-setting", Name(k) + " IsEnabled() disagrees");
        if (!(p->target.GetHandle() == c.target) || !(p->peer.GetHandle() == c.peer) ||
            !(p->asset.GetHandle() == c.asset))
            return Violation("copied-reference", Name(k) +
                                                     " holds another reference than expected"
                                                     " (a copy remapped a reference it should "
                                                     "have kept)");
        Typed<SceneObject>(c.target, Name(k) + ".target");
        Typed<ProbeBase>(c.peer, Name(k) + ".peer");
        Typed<StressAsset>(c.asset, Name(k) + ".asset");
        if (failed) return;
        auto it = lives.find(p);
        if (it == lives.end() || it->second.key != k)
            return Violation("component-record", Name(k) + " has no callback record");
        const Life& l = it->second;
        const bool active = ExpectedActive(objs[c.owner]);
        if (active && !l.created)
            return Violation("not-created",
                             Name(k) + " is on an active object and had no OnCreate");
        if (active && l.enabled != c.enabledFlag)
            return Violation(
                "enable-state",
                Name(k) + (l.enabled ? " is enabled" : " is not enabled") + " on an active object");
        if (!active && l.enabled)
            return Violation("enabled-inactive", Name(k) + " is enabled on an inactive object");
        CheckFlags(*p, l, "between operations");
        if (failed) return;
    }
    for (auto& [p, l] : lives)
        if (!l.key.Valid())
            return Violation("unknown-component", "a component the model never saw is live");

    // Routines.
    for (auto& [k, r] : routs) {
        if (!r.handle.IsSet()) continue;
        WorldEnt* w = FindWorld(r.world);
        bool running = w && w->ptr->Routines().IsRunning(r.handle);
        Comp* c = FindComp(r.owner);
        bool expected = r.state == Rout::Waiting && c && !c->dead;
        if (r.fuzzy) {
            if (r.state == Rout::Waiting && !running) r.state = Rout::Stopped;
            r.fuzzy = false;
            continue;
        }
        if (running != expected)
            return Violation("routine-state", Name(k) + (running ? " is still running"
                                                                 : " stopped without being asked"));
    }

    // Assets.
    for (auto& [k, a] : assets) {
        if (a.dead && a.seenMissing) {
            if (Live(a.handle)) return Violation("asset-revived", Name(k) + " reads live again");
            continue;
        }
        StressAsset* s = Typed<StressAsset>(a.handle, Name(k));
        if (failed) return;
        if (s) {
            if (a.dead)
                return Violation("asset-not-destroyed", Name(k) + " should be destroyed by now");
        } else {
            if (!a.dead && !OnEdge(k))
                return Violation("asset-destroyed-unexpectedly",
                                 Name(k) + " was destroyed by someone who does not own it");
            a.dead = true;
            a.seenMissing = true;
        }
    }
    for (auto& [k, o] : objs) o.mayLeave = o.givenLate = false;
}

// ---- the probes --------------------------------------------------------------------------------

ProbeBase::ProbeBase() {
    if (gHarness) gHarness->Constructed(*this);
}
ProbeBase::~ProbeBase() {
    if (gHarness) gHarness->Freed(*this);
}

Routine ProbeBase::Run(Key routine) {
    for (int step = 0;; ++step) {
        Wait w = gHarness ? gHarness->RoutineStep(*this, routine, step) : Wait{};
        if (w.kind == 'e') co_return;
        if (w.kind == 'f')
            co_await WaitFrame{};
        else
            co_await WaitSeconds{w.seconds};
    }
}

#define HR_PROBE_HOOK(Method, kind)                    \
    void ProbeBase::Method() {                         \
        if (gHarness) gHarness->Callback(*this, kind); \
    }
HR_PROBE_HOOK(OnCreate, kCreate)
HR_PROBE_HOOK(OnEnable, kEnable)
HR_PROBE_HOOK(OnStart, kStart)
HR_PROBE_HOOK(OnDisable, kDisable)
HR_PROBE_HOOK(OnDestroy, kDestroy)
HR_PROBE_HOOK(OnApplicationQuit, kQuit)
#undef HR_PROBE_HOOK

void Probe::OnPhysicsStep() {
    if (gHarness) gHarness->Callback(*this, kPhysics);
}
void Probe::OnUpdate() {
    if (gHarness) gHarness->Callback(*this, kUpdate);
}
void Probe::OnLateUpdate() {
    if (gHarness) gHarness->Callback(*this, kLate);
}

// ---- the run -----------------------------------------------------------------------------------

struct Settings {
    double seconds = 15.0;
    std::uint64_t seed = 1;
    long runs = -1;
    int ops = 240;
    double shrinkSeconds = 60.0;
    bool fork = true;
};

Settings ReadSettings() {
    Settings s;
    if (const char* v = std::getenv("HR_STRESS_SECONDS")) s.seconds = std::atof(v);
    if (const char* v = std::getenv("HR_STRESS_SEED")) s.seed = std::strtoull(v, nullptr, 10);
    if (const char* v = std::getenv("HR_STRESS_RUNS")) s.runs = std::atol(v);
    if (const char* v = std::getenv("HR_STRESS_OPS")) s.ops = std::max(1, std::atoi(v));
    if (const char* v = std::getenv("HR_STRESS_SHRINK_SECONDS")) s.shrinkSeconds = std::atof(v);
    if (const char* v = std::getenv("HR_STRESS_FORK")) s.fork = std::string(v) != "0";
    return s;
}

constexpr unsigned kCaseTimeoutSeconds = 60;
constexpr int kShards = 4;

stress::Result RunCase(const Harness::Options& options, const std::vector<Op>& program, bool fork) {
    auto body = [&] {
        Harness h(options, program);
        h.Run();
    };
    if (fork) return stress::RunForked(body, kCaseTimeoutSeconds);
    stress::Result r;
    stress::Channel::Get().ToMemory(&r);
    body();
    stress::Channel::Get().ToMemory(nullptr);
    return r;
}

std::vector<Op> OnlyExecuted(const std::vector<Op>& ops, const std::vector<int>& executed) {
    std::unordered_set<int> ran(executed.begin(), executed.end());
    std::vector<Op> out;
    for (const Op& op : ops)
        if (ran.count(op.id)) out.push_back(op);
    return out;
}

// Shrinks a failing case and describes it.
std::string Report(std::uint64_t seed, const Settings& s, const stress::Result& first) {
    std::vector<Op> program;
    for (const std::string& text : first.generated) program.push_back(Deserialize(text));
    const std::string signature = first.signature;
    Harness::Options replay;
    replay.record = false;
    std::ostringstream out;
    out << "seed " << seed << ": " << signature << ": " << first.message << "\n";
    auto fails = [&](std::vector<Op>& candidate) {
        stress::Result r = RunCase(replay, candidate, s.fork);
        if (!r.failed || r.signature != signature) return false;
        std::vector<Op> narrowed = OnlyExecuted(candidate, r.executed);
        if (narrowed.size() < candidate.size()) {
            stress::Result again = RunCase(replay, narrowed, s.fork);
            if (again.failed && again.signature == signature) candidate = std::move(narrowed);
        }
        return true;
    };
    std::vector<Op> shrunk = program;
    if (!fails(shrunk)) {
        out << "(the recorded operations do not fail again when replayed; " << program.size()
            << " operations)\n"
            << first.output.substr(0, 4000);
        return out.str();
    }
    if (s.fork || first.output.empty()) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(s.shrinkSeconds * 1000));
        shrunk = stress::Shrink<Op>(shrunk, fails, deadline);
    }
    replay.print = true;
    stress::Result last = RunCase(replay, shrunk, s.fork);
    out << "shrunk from " << program.size() << " to " << shrunk.size()
        << " operations; it fails with " << last.signature << ": " << last.message << "\n";
    for (const std::string& line : last.lines) out << "    " << line << "\n";
    if (!last.output.empty()) {
        // The top of the sanitizer's report: where it stopped, and where the memory went.
        std::istringstream lines(last.output);
        std::string line;
        int frames = 0;
        while (std::getline(lines, line) && frames < 10) {
            bool frame = line.find("    #") == 0;
            if (frame && (line.find("/tests/platform/core/") != std::string::npos ||
                          line.find("/usr/include/") != std::string::npos ||
                          line.find("testing::") != std::string::npos))
                continue;
            if (frame || line.find("ERROR") != std::string::npos ||
                line.find("freed by") != std::string::npos ||
                line.find("runtime error") != std::string::npos) {
                out << "  | " << line.substr(0, 160) << "\n";
                frames += frame;
            }
        }
    }
    out << "again: HR_STRESS_SEED=" << seed
        << " HR_STRESS_RUNS=1 test_platform_core --gtest_filter='Shards/WorldStress.*/0'\n";
    return out.str();
}

class WorldStress : public ::testing::TestWithParam<int> {};

TEST_P(WorldStress, RandomReentrantSequencesKeepTheCoreRules) {
    const Settings s = ReadSettings();
    const int shard = GetParam();
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(long(s.seconds * 1000));
    long cases = 0;
    for (std::uint64_t seed = s.seed + static_cast<std::uint64_t>(shard);; seed += kShards) {
        if (s.runs >= 0 && cases >= s.runs) break;
        if (cases > 0 && std::chrono::steady_clock::now() > end) break;
        ++cases;
        Harness::Options options;
        options.seed = seed;
        options.maxOps = s.ops;
        stress::Result r = RunCase(options, {}, s.fork);
        if (r.failed) {
            ADD_FAILURE() << Report(seed, s, r);
            return;
        }
    }
    std::printf("[ stress   ] shard %d: %ld cases from seed %llu passed\n", shard, cases,
                static_cast<unsigned long long>(s.seed + static_cast<std::uint64_t>(shard)));
}

INSTANTIATE_TEST_SUITE_P(Shards, WorldStress, ::testing::Range(0, kShards));

}  // namespace
