#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/core/Singleton.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace engine {
class GameObject;
}

namespace game {

// Raised by the bus's typed operations for a payload type it has no bus for.
class NotSupportedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The full name of a type as the not-supported error reports it.
std::string FullTypeName(const std::type_info& type);

// A typed bus: named events carrying one payload of type S. Each concrete bus is its own service.
template <class T, class S>
class CustomEventManager : public Singleton<T> {
public:
    using CustomEvent = engine::Event<S>;
    using Listener = engine::Listener<S>;

    void Initialize() override {
        if (!_eventDictionary) {
            _eventDictionary = std::make_unique<std::unordered_map<std::string, CustomEvent>>();
        }
    }
    void StartListening(const std::string& eventName, Listener listener) {
        (*_eventDictionary)[eventName].AddListener(std::move(listener));
    }
    void StopListening(const std::string& eventName, const Listener& listener) {
        auto it = _eventDictionary->find(eventName);
        if (it != _eventDictionary->end()) {
            it->second.RemoveListener(listener);
        }
    }
    void TriggerEvent(const std::string& eventName, S param) {
        auto it = _eventDictionary->find(eventName);
        if (it != _eventDictionary->end()) {
            it->second.Invoke(param);
        }
    }
    bool HasEvent(const std::string& eventName) const {
        return _eventDictionary->contains(eventName);
    }

private:
    std::unique_ptr<std::unordered_map<std::string, CustomEvent>> _eventDictionary;
};

// The string-keyed event bus. Parameterless events live in its own table; events with a payload
// go to the typed bus chosen by the exact payload type.
class EventManager : public Singleton<EventManager> {
public:
    using Listener = engine::Listener<>;

    class BoolEventManager;
    class IntEventManager;
    class FloatEventManager;
    class SceneObjectEventManager;
    class ObjectEventManager;

    // Sees every trigger of the bus, listened to or not: the name and the payload kind ("none",
    // "bool", "int", "float", "sceneObject", "object"). For traces and tools, not for game logic.
    using TriggerObserver = engine::Event<const std::string&, std::string_view>;
    static TriggerObserver& OnAnyTrigger();

    void Initialize() override;

    void StartListening(const std::string& eventName, Listener listener);
    void StopListening(const std::string& eventName, const Listener& listener);
    void TriggerEvent(const std::string& eventName);
    bool HasEvent(const std::string& eventName) const;

    // T must be exactly bool, int, float, engine::GameObject* or engine::Object*; any other type
    // throws NotSupportedError and changes nothing.
    template <class T>
    void StartListening(const std::string& eventName, engine::Listener<T> listener);
    template <class T>
    void StopListening(const std::string& eventName, const engine::Listener<T>& listener);
    template <class T>
    void TriggerEvent(const std::string& eventName, T param);

private:
    template <class T>
    static auto* BusFor();
    template <class T>
    static std::string_view PayloadKind();

    std::unique_ptr<std::unordered_map<std::string, engine::Event<>>> _eventDictionary;
};

class EventManager::BoolEventManager : public CustomEventManager<BoolEventManager, bool> {};
class EventManager::IntEventManager : public CustomEventManager<IntEventManager, int> {};
class EventManager::FloatEventManager : public CustomEventManager<FloatEventManager, float> {};
class EventManager::SceneObjectEventManager
    : public CustomEventManager<SceneObjectEventManager, engine::GameObject*> {};
class EventManager::ObjectEventManager
    : public CustomEventManager<ObjectEventManager, engine::Object*> {};

template <class T>
auto* EventManager::BusFor() {
    if constexpr (std::is_same_v<T, bool>) {
        return BoolEventManager::Instance();
    } else if constexpr (std::is_same_v<T, int>) {
        return IntEventManager::Instance();
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatEventManager::Instance();
    } else if constexpr (std::is_same_v<T, engine::GameObject*>) {
        return SceneObjectEventManager::Instance();
    } else if constexpr (std::is_same_v<T, engine::Object*>) {
        return ObjectEventManager::Instance();
    } else {
        throw NotSupportedError(FullTypeName(typeid(T)) + " is not suported");
        return static_cast<CustomEventManager<ObjectEventManager, T>*>(nullptr);
    }
}

template <class T>
std::string_view EventManager::PayloadKind() {
    if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<T, int>) {
        return "int";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else if constexpr (std::is_same_v<T, engine::GameObject*>) {
        return "sceneObject";
    } else {
        return "object";
    }
}

template <class T>
void EventManager::StartListening(const std::string& eventName, engine::Listener<T> listener) {
    if (auto* bus = BusFor<T>()) {
        bus->StartListening(eventName, std::move(listener));
    }
}

template <class T>
void EventManager::StopListening(const std::string& eventName,
                                 const engine::Listener<T>& listener) {
    if (auto* bus = BusFor<T>()) {
        bus->StopListening(eventName, listener);
    }
}

template <class T>
void EventManager::TriggerEvent(const std::string& eventName, T param) {
    if (auto* bus = BusFor<T>()) {
        OnAnyTrigger().Invoke(eventName, PayloadKind<T>());
        bus->TriggerEvent(eventName, param);
    }
}

}  // namespace game
