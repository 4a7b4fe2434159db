/*
 * Implements the parameterless side of the event bus: a table from event name to event, plus a
 * shared observer that is told of a trigger before the listeners are. Initialize must have created
 * the table before the other members use it. Listening creates the entry for a name; stopping and
 * triggering only look it up.
 */
#include "game/core/EventManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace game {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

EventManager::TriggerObserver& EventManager::OnAnyTrigger() {
    static TriggerObserver observer;
    return observer;
}

void EventManager::Initialize() {
    // An existing table is kept, so a repeated call loses no listeners.
    if (!_eventDictionary) {
        _eventDictionary = std::make_unique<std::unordered_map<std::string, engine::Event<>>>();
    }
}

void EventManager::StartListening(const std::string& eventName, Listener listener) {
    (*_eventDictionary)[eventName].AddListener(std::move(listener));
}

void EventManager::StopListening(const std::string& eventName, const Listener& listener) {
    auto it = _eventDictionary->find(eventName);
    if (it != _eventDictionary->end()) {
        it->second.RemoveListener(listener);
    }
}

void EventManager::TriggerEvent(const std::string& eventName) {
    OnAnyTrigger().Invoke(eventName, "none");
    auto it = _eventDictionary->find(eventName);
    if (it != _eventDictionary->end()) {
        it->second.Invoke();
    }
}

bool EventManager::HasEvent(const std::string& eventName) const {
    // An entry outlives its last listener, so this stays true after StopListening.
    return _eventDictionary->contains(eventName);
}

}  // namespace game
