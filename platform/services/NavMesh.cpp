/*
 * Bakes boxes into a Detour mesh with Recast and answers nearest-point and path queries on it.
 * Build reduces each box to a footprint and a height range, fills a grid of solid columns, then
 * turns that grid step by step into regions, contours, polygons and finally one Detour tile. Each
 * stage reads the result of the one before, so their order is fixed, and a failing stage ends the
 * bake with nullptr. Both queries first snap their points to polygons through Impl::Nearest. The
 * query object keeps its search nodes between calls, so even the const FindPath changes shared
 * state.
 */
#include "platform/services/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The bit given to polygons with a non-null area in Build and required by the query filter;
// without it on both sides no polygon would pass the filter.
constexpr unsigned short kWalkableFlag = 1;
// FindPath keeps its buffers on the stack, so this and kMaxCorners bound its stack use as well as
// the path length.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 512;
constexpr int kQueryNodes = 4096;

// Owners for the library's intermediate results, so every early return frees them.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The half extents are measured along the box's own axes, while minY and maxY are world heights.
struct BoxShape {
    Vector3 center;
    float halfX, halfZ;
    Quaternion inverseRotation;
    float minY, maxY;
};

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Upright reading of a box: its footprint in its own frame, its height range from its corners.
bool Shape(const NavMesh::Box& b, BoxShape& out) {
    Vector3 half = Vector3(std::fabs(b.size.x), std::fabs(b.size.y), std::fabs(b.size.z)) * 0.5f;
    if (!Finite(b.center) || !Finite(half)) return false;
    Quaternion rot = b.rotation.Normalized();
    out.center = b.center;
    out.halfX = half.x;
    out.halfZ = half.z;
    out.inverseRotation = Quaternion::Inverse(rot);
    out.minY = std::numeric_limits<float>::max();
    out.maxY = std::numeric_limits<float>::lowest();
    // The three low bits of i pick the sign on each axis, so the loop visits all eight corners. A
    // box of size (1, 2, 4) rolled 90 degrees about z spans 0.5 below to 0.5 above its centre, not
    // 1.
    for (int i = 0; i < 8; ++i) {
        Vector3 c((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                  (i & 4) ? half.z : -half.z);
        float y = (rot * c + b.center).y;
        out.minY = std::min(out.minY, y);
        out.maxY = std::max(out.maxY, y);
    }
    return true;
}

// Horizontal bounding square of the footprint, for the grid extents.
void FootprintBounds(const BoxShape& s, float& minX, float& maxX, float& minZ, float& maxZ) {
    // The half diagonal reaches every corner at any yaw, so no angle is needed. A 6 by 8 footprint
    // gives r = 5 and a square of 10 by 10.
    float r = std::sqrt(s.halfX * s.halfX + s.halfZ * s.halfZ);
    minX = std::min(minX, s.center.x - r);
    maxX = std::max(maxX, s.center.x + r);
    minZ = std::min(minZ, s.center.z - r);
    maxZ = std::max(maxZ, s.center.z + r);
}

bool Covers(const BoxShape& s, float x, float z) {
    Vector3 local = s.inverseRotation * Vector3(x - s.center.x, 0.0f, z - s.center.z);
    return std::fabs(local.x) <= s.halfX && std::fabs(local.z) <= s.halfZ;
}

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    int polygons = 0;

    // The query refers to the mesh, so it goes first. Both calls accept null, which lets Build
    // drop a half-filled Impl on an early return.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    // Nearest polygon to p, searching ever wider boxes up to the whole mesh.
    dtPolyRef Nearest(Vector3 p, float* onMesh) const {
        float c[3] = {p.x, p.y, p.z};
        // The largest side of the bounds, at least 1, so a flat or tiny mesh still gives a usable
        // search size.
        float span = std::max({boundsMax[0] - boundsMin[0], boundsMax[1] - boundsMin[1],
                               boundsMax[2] - boundsMin[2], 1.0f});
        float reach = 1.0f;
        for (;;) {
            // The extents are half sizes around the point, twice as tall as wide. Starting small
            // keeps the common case, a point near the mesh, cheap. With a span of 10 the reach
            // goes 1, 4, 16, 64 and then gives up, as 64 exceeds 40.
            float ext[3] = {reach, reach * 2.0f, reach};
            dtPolyRef ref = 0;
            query->findNearestPoly(c, ext, &filter, &ref, onMesh);
            if (ref) return ref;
            // Far outside the mesh: search from the nearest point of its bounds.
            if (reach > 4.0f * span) break;
            reach *= 4.0f;
        }
        float clamped[3];
        for (int i = 0; i < 3; ++i) clamped[i] = std::clamp(c[i], boundsMin[i], boundsMax[i]);
        float ext[3] = {span, span, span};
        dtPolyRef ref = 0;
        query->findNearestPoly(clamped, ext, &filter, &ref, onMesh);
        // Zero here means that nothing was found; callers must test the reference before using
        // onMesh.
        return ref;
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl, const Settings& settings)
    : impl_(std::move(impl)), settings_(settings) {}

NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(std::span<const Box> floors, std::span<const Box> obstacles,
                                        const Settings& settingsIn) {
    Settings st = settingsIn;
    // The negated comparisons are also true for NaN, so a NaN setting gets the fallback value too.
    // The corrected copy, not the caller's settings, is what the finished mesh stores.
    if (!(st.cellSize > 0.01f)) st.cellSize = 0.01f;
    if (!(st.cellHeight > 0.01f)) st.cellHeight = 0.01f;
    if (!(st.agentRadius >= 0.0f)) st.agentRadius = 0.0f;
    if (!(st.agentHeight > st.cellHeight)) st.agentHeight = st.cellHeight * 3.0f;
    if (!(st.maxClimb >= 0.0f)) st.maxClimb = 0.0f;

    std::vector<BoxShape> floorShapes, obstacleShapes;
    for (const Box& b : floors) {
        BoxShape s;
        if (Shape(b, s)) floorShapes.push_back(s);
    }
    for (const Box& b : obstacles) {
        BoxShape s;
        if (Shape(b, s)) obstacleShapes.push_back(s);
    }
    // Obstacles alone give nothing to walk on, and the bounds below need at least one floor to be
    // meaningful.
    if (floorShapes.empty()) return nullptr;

    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minZ = minX, maxZ = maxX, minY = minX, maxY = maxX;
    for (const BoxShape& s : floorShapes) {
        FootprintBounds(s, minX, maxX, minZ, maxZ);
        minY = std::min(minY, s.minY);
        maxY = std::max(maxY, s.maxY);
    }
    // Obstacles raise the top of the grid but do not widen or deepen it. Parts beside the floors
    // are cut off by the cell ranges in addColumns, and parts below them are clamped to cell 0 by
    // toCell.
    for (const BoxShape& s : obstacleShapes) maxY = std::max(maxY, s.maxY);

    const float cs = st.cellSize, ch = st.cellHeight;
    // The vertical origin sits on a multiple of the cell height, so surfaces on such multiples
    // come out exact.
    float bmin[3] = {minX - 2.0f * cs, std::floor(minY / ch) * ch - ch, minZ - 2.0f * cs};
    float bmax[3] = {maxX + 2.0f * cs, maxY + st.agentHeight + ch, maxZ + 2.0f * cs};
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, cs, &width, &height);
    if (width <= 0 || height <= 0 || static_cast<long>(width) * height > kMaxCells) return nullptr;
    const int maxSpan = RC_SPAN_MAX_HEIGHT;
    // Span heights are integers no larger than RC_SPAN_MAX_HEIGHT, so a taller scene is refused
    // instead of having its upper parts flattened by the clamp in toCell.
    if ((bmax[1] - bmin[1]) / ch >= maxSpan) return nullptr;

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, cs, ch))
        return nullptr;

    // Rounding goes to the strict side: headroom up, climb down. At a cell height of 0.125, 1.8 of
    // headroom becomes 15 cells and a climb of 0.25 becomes 2.
    const int walkableHeight = static_cast<int>(std::ceil(st.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(st.maxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cs));

    auto toCell = [&](float y) {
        int v = static_cast<int>(std::lround((y - bmin[1]) / ch));
        return static_cast<unsigned short>(std::clamp(v, 0, maxSpan));
    };
    // Floors first, then obstacles: a solid column merged onto a floor takes the obstacle's
    // unwalkable top, so the floor under an obstacle is never walked on.
    auto addColumns = [&](const std::vector<BoxShape>& shapes, unsigned char area) {
        for (const BoxShape& s : shapes) {
            float r = std::sqrt(s.halfX * s.halfX + s.halfZ * s.halfZ);
            // These ranges cover the bounding square of the footprint, clipped to the grid; Covers
            // then decides for each cell by its centre.
            int x0 = std::max(0, static_cast<int>((s.center.x - r - bmin[0]) / cs));
            int x1 = std::min(width - 1, static_cast<int>((s.center.x + r - bmin[0]) / cs));
            int z0 = std::max(0, static_cast<int>((s.center.z - r - bmin[2]) / cs));
            int z1 = std::min(height - 1, static_cast<int>((s.center.z + r - bmin[2]) / cs));
            unsigned short lo = toCell(s.minY), hi = toCell(s.maxY);
            // A box thinner than a cell would make an empty span, so it is given one cell of
            // height where the limit allows.
            if (hi <= lo) hi = static_cast<unsigned short>(std::min(lo + 1, maxSpan));
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    float cx = bmin[0] + (x + 0.5f) * cs, cz = bmin[2] + (z + 0.5f) * cs;
                    if (!Covers(s, cx, cz)) continue;
                    if (!rcAddSpan(&ctx, *solid, x, z, lo, hi, area, walkableClimb)) return false;
                }
            }
        }
        return true;
    };
    if (!addColumns(floorShapes, RC_WALKABLE_AREA)) return nullptr;
    if (!addColumns(obstacleShapes, RC_NULL_AREA)) return nullptr;

    // The filters change the areas of spans in place. They have to run before the compact field is
    // built, because that takes over only spans still marked walkable.
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf))
        return nullptr;
    solid.reset();
    // Pulls the walkable area back from edges and obstacles, so the mesh describes where the
    // agent's centre may be and queries can treat the agent as a point.
    if (walkableRadius > 0 && !rcErodeWalkableArea(&ctx, std::min(walkableRadius, 254), *chf))
        return nullptr;
    // rcBuildRegions floods the area by these distances and needs them computed first.
    if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *chf, 0, 4, 20)) return nullptr;

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    // The edge length limit is 12 world units turned into cells, for example 48 cells at a cell
    // size of 0.25.
    if (!contours || !rcBuildContours(&ctx, *chf, 1.3f, static_cast<int>(12.0f / cs), *contours))
        return nullptr;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> poly(rcAllocPolyMesh());
    // Detour refuses polygons with more vertices than DT_VERTS_PER_POLYGON, so the same constant
    // limits them here.
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *poly)) return nullptr;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    // The detail mesh adds height samples every six cells, so points on a polygon follow the
    // surface to about one cell height.
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cs * 6.0f, ch, *detail))
        return nullptr;
    // Erosion or filtering may have removed everything; a NavMesh that exists therefore has at
    // least one polygon.
    if (poly->npolys <= 0) return nullptr;
    for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = poly->areas[i] ? kWalkableFlag : 0;

    dtNavMeshCreateParams params = {};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these three in world units, unlike the cell counts passed to Recast above.
    params.walkableHeight = st.agentHeight;
    params.walkableRadius = st.agentRadius;
    params.walkableClimb = st.maxClimb;
    std::copy(poly->bmin, poly->bmin + 3, params.bmin);
    std::copy(poly->bmax, poly->bmax + 3, params.bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    // Packs copies of the arrays into one block, so poly and detail may be freed when Build
    // returns.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return nullptr;

    auto impl = std::make_unique<Impl>();
    impl->mesh = dtAllocNavMesh();
    if (!impl->mesh) {
        dtFree(data);
        return nullptr;
    }
    // The mesh takes the data and frees it with itself.
    if (dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    impl->query = dtAllocNavMeshQuery();
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes))) return nullptr;
    impl->filter.setIncludeFlags(kWalkableFlag);
    impl->filter.setExcludeFlags(0);
    std::copy(poly->bmin, poly->bmin + 3, impl->boundsMin);
    std::copy(poly->bmax, poly->bmax + 3, impl->boundsMax);
    impl->polygons = poly->npolys;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl), st));
}

int NavMesh::PolygonCount() const {
    return impl_->polygons;
}

bool NavMesh::ClosestPoint(Vector3 p, Vector3& out) const {
    if (!Finite(p)) return false;
    float pt[3];
    // out is left untouched on failure.
    if (!impl_->Nearest(p, pt)) return false;
    out = Vector3(pt[0], pt[1], pt[2]);
    return true;
}

// Finds a corridor of polygons first, then pulls a straight line through it to get the corners.
// The list is cleared before any check, so it stays empty on every false return, and true means at
// least one corner.
bool NavMesh::FindPath(Vector3 start, Vector3 end, std::vector<Vector3>& corners) const {
    corners.clear();
    if (!Finite(start) || !Finite(end)) return false;
    float s[3], e[3];
    dtPolyRef startRef = impl_->Nearest(start, s);
    dtPolyRef endRef = impl_->Nearest(end, e);
    if (!startRef || !endRef) return false;

    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    dtStatus st =
        impl_->query->findPath(startRef, endRef, s, e, &impl_->filter, path, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count <= 0) return false;
    // On a partial path (the end lies on a part of the mesh that cannot be reached) the corridor
    // ends at the polygon nearest to the end; walk to its point nearest to the end.
    float goal[3] = {e[0], e[1], e[2]};
    // A corridor cut off at kMaxPathPolys also ends short of endRef and is handled here, since
    // findStraightPath needs a goal on the corridor's last polygon.
    if (path[count - 1] != endRef) {
        bool over = false;
        if (dtStatusFailed(impl_->query->closestPointOnPoly(path[count - 1], e, goal, &over)))
            return false;
    }

    float straight[kMaxCorners * 3];
    int n = 0;
    st = impl_->query->findStraightPath(s, goal, path, count, straight, nullptr, nullptr, &n,
                                        kMaxCorners);
    if (dtStatusFailed(st) || n <= 0) return false;
    corners.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return true;
}

}  // namespace platform
