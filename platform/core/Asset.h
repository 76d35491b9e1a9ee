#pragma once
// Assets: textures, materials, shaders, audio clips, raw byte assets. They are objects like
// scene objects (created, copied, destroyed, tested missing) but owned by an asset store rather
// than by a scene object, so code can make them without a scene.
//
// Each World owns a store; an asset belongs to the store of the world that was current when it
// was made, and assets made while no world exists belong to the engine's store, which lasts as
// long as the process. Whoever creates an asset destroys it; a world's tear-down destroys what
// is left in its own store and nothing of another's, so worlds may nest.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class AssetStore;

class Asset : public Object {
  public:
    Asset() = default;
    // A full copy: a new asset with the same content, in the store it is given to.
    Asset(const Asset& other) : Object(other) {}

  private:
    friend class AssetStore;
    AssetStore* store_ = nullptr;  // the owner; nullptr once it lets go
    std::size_t storeIndex_ = 0;   // slot in the owner's list
};

class AssetStore {
  public:
    AssetStore() = default;
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    // The current world's store, or the engine's while no world exists.
    static AssetStore& Current();

    template <class T, class... A>
    static T& Create(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        Current().Adopt(std::move(p));
        return ref;
    }
    // A full copy of an asset (a new object with the same content), in the current store.
    template <class T>
    static T& Copy(const T& original) {
        return Create<T>(original);
    }
    // Destroys an asset at once, through whichever store owns it.
    static void Destroy(Asset* asset);
    // Assets in the current store.
    static std::size_t Count();

    std::size_t Size() const { return assets_.size(); }
    void DestroyAll();

  private:
    void Adopt(std::unique_ptr<Asset> asset);
    void Remove(Asset& asset);

    std::vector<std::unique_ptr<Asset>> assets_;  // any order; each knows its slot
};

}  // namespace platform
