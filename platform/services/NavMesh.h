#pragma once
// A navigation mesh: the walkable surface of a scene, baked from upright boxes, and path queries
// on it.
//
// Input: floor boxes, whose top faces are walked on, and obstacle boxes, which are solid from
// their bottom to their top and never walkable. Boxes are treated as upright: their footprint
// follows their yaw, their height range is that of their world corners. The walkable area keeps
// `agentRadius` clear of obstacles and floor edges, and needs `agentHeight` of headroom.
//
// Heights are resolved to `cellHeight`; with the default 0.125 m a floor whose top lies on a
// multiple of it (0, 0.5, 1...) is reproduced exactly.
//
// Queries never fail loudly: a destination off the mesh or on an unconnected part of it resolves
// to the reachable point nearest to it, and a start off the mesh to the nearest point on it.
// The mesh is single-threaded and owns all its memory; nothing of the library that bakes it shows
// in this header.

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct NavMeshSettings {
    float cellSize = 0.1f;      // metres, horizontal resolution
    float cellHeight = 0.125f;  // metres, vertical resolution
    float agentRadius = 0.3f;   // metres kept clear of walls and obstacles
    float agentHeight = 1.8f;   // metres of headroom needed
    float maxClimb = 0.25f;     // metres of step an agent walks up or down
};

struct NavMeshBox {
    Vector3 center;                 // world space, metres
    Vector3 size = Vector3::One();  // full extents along the box's own axes, metres
    Quaternion rotation;            // only its yaw shapes the footprint
};

class NavMesh {
  public:
    using Settings = NavMeshSettings;
    using Box = NavMeshBox;

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes a mesh; nullptr when the boxes leave nothing walkable (or a grid would exceed
    // kMaxCells cells).
    static std::unique_ptr<NavMesh> Build(std::span<const Box> floors,
                                          std::span<const Box> obstacles,
                                          const Settings& settings = {});
    static constexpr long kMaxCells = 16L * 1024 * 1024;

    // The point of the mesh nearest to p; false when the mesh is empty.
    bool ClosestPoint(Vector3 p, Vector3& out) const;

    // Corners of the straight path from the mesh point nearest to `start` to the reachable
    // mesh point nearest to `end`, both included. False (and no corners) when no path exists.
    bool FindPath(Vector3 start, Vector3 end, std::vector<Vector3>& corners) const;

    int PolygonCount() const;
    const Settings& GetSettings() const { return settings_; }

  private:
    struct Impl;
    NavMesh(std::unique_ptr<Impl> impl, const Settings& settings);

    std::unique_ptr<Impl> impl_;
    Settings settings_;
};

}  // namespace platform
