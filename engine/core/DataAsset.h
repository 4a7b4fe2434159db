#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

// An engine-owned object outside every scene: loaded from content or created at run time, and
// kept until destroyed (at the latest when the runtime shuts down).
class DataAsset : public Object {
public:
    // Runs OnDestroy and removes the asset now; references to it read empty afterwards.
    void DestroyImmediate() override;
    virtual void OnDestroy() {}
};

// The loaded data assets, in load order.
class DataAssets {
public:
    template <class T>
    static T* Create() {
        static_assert(std::is_base_of_v<DataAsset, T>);
        return static_cast<T*>(Add(std::make_unique<T>()));
    }
    static DataAsset* Add(std::unique_ptr<DataAsset> asset);

    // The first loaded asset of type T (or derived from it), or none.
    template <class T>
    static T* FindFirstOfType() {
        for (const auto& asset : List()) {
            if (auto* found = dynamic_cast<T*>(asset.get())) {
                if (!found->IsMarkedForDestroy()) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    static std::size_t Count() { return List().size(); }
    // Destroys every asset, newest first.
    static void DestroyAll();

private:
    friend class DataAsset;
    static std::vector<std::unique_ptr<DataAsset>>& List();
};

}  // namespace engine
