#include "platform/core/Asset.h"

namespace platform {
namespace {

std::unordered_map<const Object*, std::unique_ptr<Asset>>& Store() {
    static std::unordered_map<const Object*, std::unique_ptr<Asset>> store;
    return store;
}

}  // namespace

void AssetStore::Adopt(std::unique_ptr<Asset> asset) {
    const Object* key = asset.get();
    Store().emplace(key, std::move(asset));
}

void AssetStore::Destroy(Asset* asset) {
    if (!asset) return;
    auto it = Store().find(asset);
    if (it == Store().end()) return;
    std::unique_ptr<Asset> doomed = std::move(it->second);
    Store().erase(it);
}

bool AssetStore::Owns(const Object* object) {
    return Store().count(object) != 0;
}

void AssetStore::DestroyAll() {
    // Move out first: an asset's destructor must not see a half-cleared store.
    auto all = std::move(Store());
    Store().clear();
    all.clear();
}

std::size_t AssetStore::Count() {
    return Store().size();
}

}  // namespace platform
