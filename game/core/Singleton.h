#pragma once

#include "engine/core/DataAsset.h"

namespace game {

// Base of every process-wide service: a data asset outside all scenes.
class SingletonBase : public engine::DataAsset {
public:
    // One-time set-up, run by Instance() each time it finds or creates the service.
    virtual void Initialize() {}
};

// The one service of type T (T derives from Singleton<T>): found among the loaded data assets or
// created on first use, initialised once, and created afresh after the engine destroys it.
template <class T>
class Singleton : public SingletonBase {
public:
    static T* Instance() {
        if (T* live = _instance.get()) {
            return live;
        }
        _instance = engine::DataAssets::FindFirstOfType<T>();
        if (!_instance) {
            _instance = engine::DataAssets::Create<T>();
        }
        // Stored before Initialize(), so that Instance() inside it returns the same object.
        T* instance = _instance.get();
        instance->Initialize();
        return instance;
    }

protected:
    static inline engine::Ref<T> _instance;
};

}  // namespace game
