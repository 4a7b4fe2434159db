/*
 * Owns the data assets in one process-wide list, from which each asset removes itself when
 * destroyed.
 */
#include "engine/core/DataAsset.h"

#include <algorithm>

namespace engine {

std::vector<std::unique_ptr<DataAsset>>& DataAssets::List() {
    static std::vector<std::unique_ptr<DataAsset>> assets;
    return assets;
}

DataAsset* DataAssets::Add(std::unique_ptr<DataAsset> asset) {
    DataAsset* added = asset.get();
    List().push_back(std::move(asset));
    return added;
}

void DataAssets::DestroyAll() {
    auto& list = List();
    // The end of the list is read afresh each round, since OnDestroy may add or destroy other
    // assets; ones added meanwhile are destroyed too.
    while (!list.empty()) {
        DataAsset* last = list.back().get();
        last->DestroyImmediate();
        if (!list.empty() && list.back().get() == last) {
            list.pop_back();
        }
    }
}

void DataAsset::DestroyImmediate() {
    auto& list = DataAssets::List();
    auto it = std::find_if(list.begin(), list.end(),
                           [this](const auto& owned) { return owned.get() == this; });
    if (it == list.end()) {
        return;
    }
    // Taken out of the list first so that OnDestroy cannot find or destroy it again.
    std::unique_ptr<DataAsset> owned = std::move(*it);
    list.erase(it);
    // The local owner keeps the asset alive through this call and deletes it on return.
    OnDestroy();
}

}  // namespace engine
