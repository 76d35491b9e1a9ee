#pragma once
// Assets: textures, materials, shaders, audio clips, raw byte assets. They are objects like
// scene objects (created, copied, destroyed, tested missing) but owned by the process-wide asset
// store rather than by a scene object, so code can make them without a scene. Whoever creates an
// asset destroys it; a world tear-down destroys whatever is left.

#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/core/Object.h"

namespace platform {

class Asset : public Object {
  public:
    Asset() = default;
    Asset(const Asset&) = default;
};

class AssetStore {
  public:
    template <class T, class... A>
    static T& Create(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        Adopt(std::move(p));
        return ref;
    }
    // A full copy of an asset (a new object with the same content).
    template <class T>
    static T& Copy(const T& original) {
        return Create<T>(original);
    }
    static void Destroy(Asset* asset);
    static bool Owns(const Object* object);
    static void DestroyAll();
    static std::size_t Count();

  private:
    static void Adopt(std::unique_ptr<Asset> asset);
};

}  // namespace platform
