#include "platform/core/Asset.h"

#include "platform/core/World.h"

namespace platform {
namespace {

AssetStore& EngineStore() {
    static AssetStore store;
    return store;
}

}  // namespace

AssetStore::~AssetStore() {
    DestroyAll();
}

AssetStore& AssetStore::Current() {
    World* w = World::Current();
    return w ? w->Assets() : EngineStore();
}

void AssetStore::Adopt(std::unique_ptr<Asset> asset) {
    asset->store_ = this;
    asset->storeIndex_ = assets_.size();
    assets_.push_back(std::move(asset));
}

void AssetStore::Remove(Asset& asset) {
    // Taken out of the list before it dies: its destructor may destroy other assets.
    std::unique_ptr<Asset> doomed = std::move(assets_[asset.storeIndex_]);
    if (asset.storeIndex_ + 1 != assets_.size()) {
        assets_[asset.storeIndex_] = std::move(assets_.back());
        assets_[asset.storeIndex_]->storeIndex_ = asset.storeIndex_;
    }
    assets_.pop_back();
    asset.store_ = nullptr;
}

void AssetStore::Destroy(Asset* asset) {
    if (asset && asset->store_) asset->store_->Remove(*asset);
}

std::size_t AssetStore::Count() {
    return Current().Size();
}

void AssetStore::DestroyAll() {
    // Destructors may destroy or even create assets: go until none are left.
    while (!assets_.empty()) {
        std::vector<std::unique_ptr<Asset>> all = std::move(assets_);
        assets_.clear();
        for (auto& a : all) a->store_ = nullptr;
        all.clear();
    }
}

}  // namespace platform
