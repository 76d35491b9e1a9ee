#include "WallEyeSpawner.h"

#include <cmath>
#include <cstdint>
#include <optional>

using platform::Format;
using platform::Quaternion;
using platform::Rect;
using platform::Ref;
using platform::RoomKit;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using platform::WaitFrame;
using platform::WaitSeconds;

namespace {

// Budget of the waiting routine, in seconds of summed frame time; exceeded only when passed.
constexpr float WaitBudget = 30.0f;
// Shortest wait before an eye in the one-by-one placement, in seconds.
constexpr float MinSpawnWait = 0.1f;

using S = WallEyeSpawnerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::eyePrefab>("eyePrefab",
                                     "=== スポーン対象 ===", "壁に配置するプレハブ（目玉など）"),
    // Any count: 0 or less places none.
    platform::Setting<&S::maxSpawnCount>("maxSpawnCount", "=== スポーン数 ===", "最大スポーン数"),
    platform::Setting<&S::minScale>("minScale", "=== サイズ ===", "スケールの最小倍率",
                                    platform::AtLeast(0)),
    platform::Setting<&S::maxScale>("maxScale", "", "スケールの最大倍率", platform::AtLeast(0)),
    platform::Setting<&S::baseRadius>(
        "baseRadius", "=== 配置ルール ===", "プレハブのスケール1.0時の半径 (m)。重複判定に使用",
        platform::AtLeast(0)),
    platform::Setting<&S::edgeMargin>("edgeMargin", "", "壁の端からの最小距離 (m)",
                                      platform::AtLeast(0)),
    platform::Setting<&S::minSpacing>("minSpacing", "", "目玉同士の最小間隔 (m)",
                                      platform::AtLeast(0)),
    platform::Setting<&S::wallOffset>(
        "wallOffset", "", "壁面からのオフセット距離 (法線方向、埋まり防止)", platform::AtLeast(0)),
    platform::Setting<&S::spawnGradually>(
        "spawnGradually",
        "=== 出現演出 ===", "一度に全部出すのではなく、一個ずつ間隔を空けて出現させる"),
    platform::Setting<&S::spawnInterval>("spawnInterval", "", "出現間隔 (秒)",
                                         platform::AtLeast(0)),
    platform::Setting<&S::spawnIntervalJitter>("spawnIntervalJitter", "",
                                               "出現間隔のランダム幅 (±秒)", platform::AtLeast(0)),
    platform::Setting<&S::animateScale>("animateScale", "", "出現時にスケールアニメーションさせる"),
    // Any duration: 0 or less sets the full scale at once.
    platform::Setting<&S::scaleAnimDuration>("scaleAnimDuration", "",
                                             "スケールアニメーションの所要時間 (秒)"),
    // Any count: 0 or less makes no attempt.
    platform::Setting<&S::maxPlacementAttempts>("maxPlacementAttempts",
                                                "=== 配置試行 ===", "1個あたりの配置試行回数上限"),
    platform::Setting<&S::debugLog>("debugLog", "=== デバッグ ==="));

}  // namespace

std::span<const platform::SettingInfo> WallEyeSpawner::EditorSettings() {
    return kSettings;
}

void WallEyeSpawner::Log(const std::string& msg) const {
    if (debugLog) platform::LogInfo("[WallEyeSpawner] " + msg);
}

WallEyeSpawner::RoomRef WallEyeSpawner::CurrentRoom() {
    // The kit clears its slot when it goes, so a set instance is a live one; Get() still
    // guards against reading through a stale one.
    RoomKit* kit = RoomKit::Instance().Get();
    return kit ? kit->GetCurrentRoom() : RoomRef{};
}

void WallEyeSpawner::OnStart() {
    Log("Start() 呼び出し");
    if (!eyePrefab) {
        platform::LogError("[WallEyeSpawner] eyePrefab が未設定です！");
        return;
    }
    StartRoutine(WaitForMRUKCoroutine());
}

platform::Routine WallEyeSpawner::WaitForMRUKCoroutine() {
    float waited = 0.0f;  // seconds of frame time, shared by all three phases
    RoomRef room;

    // The instance.
    while (!RoomKit::Instance()) {
        waited += FrameTime();
        if (waited > WaitBudget) {
            platform::LogError("[WallEyeSpawner] 30秒経過しても MRUK.Instance が見つかりません。");
            co_return;
        }
        co_await WaitFrame{};
    }
    Log(Format("MRUK.Instance 発見 ({0:F1}秒後)。IsInitialized={1}", waited,
               RoomKit::Instance()->IsInitialised()));

    // The initialised flag. A kit that has gone since reads as not initialised, so the wait
    // goes on against the same budget and takes up a kit that appears in its place.
    for (;;) {
        RoomKit* kit = RoomKit::Instance().Get();
        if (kit && kit->IsInitialised()) {
            Log(Format("MRUK 初期化完了 ({0:F1}秒後)", waited));
            room = RoomRef{};
            break;
        }
        waited += FrameTime();
        if (waited > WaitBudget) {
            platform::LogError("[WallEyeSpawner] 30秒経過しても MRUK が初期化されません。");
            co_return;
        }
        co_await WaitFrame{};
    }

    // The room model. The budget test comes before the room test: a room that turns up in the
    // frame in which the budget runs out is dropped.
    for (;;) {
        if (room) {
            Log(Format("MRUKRoom 取得成功 ({0:F1}秒後)", waited));
            OnSceneLoaded();
            co_return;
        }
        room = CurrentRoom();
        waited += FrameTime();
        if (waited > WaitBudget) {
            platform::LogError("[WallEyeSpawner] 30秒経過しても MRUKRoom が取得できません。");
            co_return;
        }
        if (!room) co_await WaitFrame{};
    }
}

void WallEyeSpawner::OnSceneLoaded() {
    if (hasStartedSpawning) return;
    hasStartedSpawning = true;
    Log("OnSceneLoaded() 呼び出し");

    // Asked afresh: the room that ended the wait only said that one exists.
    RoomRef room = CurrentRoom();
    if (!room) {
        platform::LogError("[WallEyeSpawner] MRUKRoom が取得できませんでした。");
        return;
    }

    const std::vector<WallRef>* walls = room->WallAnchors();
    if (!walls) {
        Log(Format("部屋取得成功: WallAnchors数={0}", 0));
    } else {
        Log(Format("部屋取得成功: WallAnchors数={0}", walls->size()));
        for (std::size_t i = 0; i < walls->size(); ++i) {
            // An entry whose anchor is gone has no rectangle to report either.
            const platform::WallAnchor* wall = (*walls)[i].Get();
            if (wall && wall->PlaneRect()) {
                const Rect& r = *wall->PlaneRect();
                Log(Format("  壁[{0}]: size=({1:F2} x {2:F2}), ", i, r.width, r.height) +
                    Format("margin後=({0:F2} x {1:F2})", r.width - 2.0f * edgeMargin,
                           r.height - 2.0f * edgeMargin));
            } else {
                Log(Format("  壁[{0}]: PlaneRect なし", i));
            }
        }
    }

    if (spawnGradually) {
        Log(Format("段階的スポーン開始: {0}個, 間隔={1}±{2}秒", maxSpawnCount, spawnInterval,
                   spawnIntervalJitter));
        StartRoutine(SpawnGraduallyCoroutine(room));
    } else {
        Log(Format("一括スポーン開始: {0}個", maxSpawnCount));
        SpawnAll(room);
    }
}

void WallEyeSpawner::SpawnAll(RoomRef room) {
    for (int i = 0; i < maxSpawnCount; ++i) TrySpawnOne(room, false);
}

platform::Routine WallEyeSpawner::SpawnGraduallyCoroutine(RoomRef room) {
    for (int i = 0;; ++i) {
        if (i >= maxSpawnCount) {
            Log(Format("スポーン完了: 合計{0}/{1}個配置", spawnedObjects.size(), maxSpawnCount));
            co_return;
        }
        const float r = GetRandom().Range(-spawnIntervalJitter, spawnIntervalJitter);
        float wait = spawnInterval + r;
        if (wait < MinSpawnWait) wait = MinSpawnWait;
        co_await WaitSeconds{wait};
        TrySpawnOne(room, animateScale);
    }
}

void WallEyeSpawner::ClearAll() {
    for (const auto& eye : spawnedObjects)
        if (eye) platform::Destroy(eye);
    spawnedObjects.clear();
    spawnedPositions.clear();
    spawnedRadii.clear();
    hasStartedSpawning = false;
}

void WallEyeSpawner::SpawnOneMore() {
    RoomRef room = CurrentRoom();
    if (room) TrySpawnOne(room, animateScale);
}

// ---- placement of one eye -----------------------------------------------------------------

void WallEyeSpawner::TrySpawnOne(RoomRef room, bool animate) {
    // Without a template there is nothing to copy: the placement stops before its first draw
    // and says why, with the same line that start-up prints.
    if (!eyePrefab) {
        platform::LogError("[WallEyeSpawner] eyePrefab が未設定です！");
        return;
    }

    const float scale = GetRandom().Range(minScale, maxScale);
    const float radius = scale * baseRadius;

    Vector3 position, normal;
    std::int64_t attempt = 1;  // wide, so that a limit of INT_MAX cannot overflow the count
    bool placed = false;
    for (; attempt <= maxPlacementAttempts; ++attempt) {
        if (TryGetRandomWallPosition(room, position, normal) && !IsOverlapping(position, radius)) {
            placed = true;
            break;
        }
    }
    if (!placed) {
        platform::LogWarning(Format("[WallEyeSpawner] 配置失敗: {0}回試行 ", maxPlacementAttempts) +
                             Format("(scale={0:F2}, radius={1:F3}, minSpacing={2}, 配置済み={3})",
                                    scale, radius, minSpacing, spawnedPositions.size()));
        return;
    }

    SceneObject& eye = GetWorld().Instantiate(*eyePrefab, &GetTransform());
    Transform& t = eye.GetTransform();
    t.SetPosition(position + normal * wallOffset);
    t.SetRotation(Quaternion::LookRotation(-normal, Vector3::Up()));
    t.SetLocalScale(Vector3{scale, scale, scale});

    spawnedPositions.push_back(position);
    spawnedRadii.push_back(radius);
    spawnedObjects.push_back(Ref<SceneObject>(eye));

    if (animate) StartRoutine(ScaleInCoroutine(Ref<Transform>(t), scale));

    Log(Format("配置成功 [{0}]: scale={1:F2}, radius={2:F3}, attempt={3}", spawnedObjects.size(),
               scale, radius, attempt));
}

bool WallEyeSpawner::TryGetRandomWallPosition(RoomRef room, Vector3& position, Vector3& normal) {
    // A room destroyed while the one-by-one placement waited has no walls left.
    const platform::RoomModel* model = room.Get();
    const std::vector<WallRef>* walls = model ? model->WallAnchors() : nullptr;
    if (!walls || walls->empty()) return false;

    WallRef chosen = PickRandomWallWeighted(*walls);
    const platform::WallAnchor* wall = chosen.Get();
    if (!wall || !wall->PlaneRect()) return false;

    const Rect& rect = *wall->PlaneRect();
    const float m = edgeMargin;
    const float xMin = rect.x + m, xMax = (rect.x + rect.width) - m;
    if (xMin >= xMax) return false;
    const float yMin = rect.y + m, yMax = (rect.y + rect.height) - m;
    if (yMin >= yMax) return false;

    const float lx = GetRandom().Range(xMin, xMax);
    const float ly = GetRandom().Range(yMin, yMax);
    const Transform& wt = wall->GetTransform();
    position = wt.TransformPoint(Vector3{lx, ly, 0.0f});
    normal = wt.Forward();
    return true;
}

WallEyeSpawner::WallRef WallEyeSpawner::PickRandomWallWeighted(const std::vector<WallRef>& walls) {
    // An entry whose anchor is gone weighs nothing, like a wall without a rectangle; when it is
    // picked all the same, the attempt fails on it.
    auto area = [](const WallRef& w) -> std::optional<float> {
        const platform::WallAnchor* a = w.Get();
        if (!a || !a->PlaneRect()) return std::nullopt;
        return a->PlaneRect()->width * a->PlaneRect()->height;
    };

    float total = 0.0f;
    for (const auto& w : walls)
        if (auto a = area(w)) total += *a;

    const int n = static_cast<int>(walls.size());
    if (total <= 0.0f) return walls[GetRandom().Range(0, n)];

    const float r = GetRandom().Range(0.0f, total);
    float sum = 0.0f;
    for (const auto& w : walls) {
        auto a = area(w);
        if (!a) continue;
        sum += *a;
        if (r <= sum) return w;
    }
    return walls[n - 1];
}

bool WallEyeSpawner::IsOverlapping(Vector3 pos, float radius) const {
    for (std::size_t k = 0; k < spawnedPositions.size(); ++k) {
        if (Vector3::Distance(pos, spawnedPositions[k]) < (spawnedRadii[k] + radius) + minSpacing)
            return true;
    }
    return false;
}

platform::Routine WallEyeSpawner::ScaleInCoroutine(Ref<Transform> t, float targetScale) {
    float elapsed = 0.0f;  // seconds of frame time
    while (elapsed < scaleAnimDuration) {
        if (!t) co_return;
        elapsed += FrameTime();
        const float k = EaseOutBack(elapsed / scaleAnimDuration);
        const float s = k * targetScale;
        t->SetLocalScale(Vector3{s, s, s});
        co_await WaitFrame{};
    }
    if (t) t->SetLocalScale(Vector3{targetScale, targetScale, targetScale});
}

float WallEyeSpawner::EaseOutBack(float t) {
    constexpr float c1 = 1.70158f;
    constexpr float c3 = 2.70158f;
    const float x = platform::Clamp01(t) - 1.0f;
    return c1 * (x * x) + (c3 * std::pow(x, 3.0f) + 1.0f);
}
