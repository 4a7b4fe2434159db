#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Object;

// Shared between an object and every reference to it; cleared when the object goes away,
// which is what makes references to destroyed objects read empty. What it last knew of the
// object (its type, its name) outlives it, for the message when a reference is used after.
struct ObjectHandle {
    Object* object = nullptr;
    const std::type_info* type = nullptr;
    std::string lastName;
};

// Root of everything the engine owns: scene objects, components and data assets.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t InstanceId() const { return instanceId_; }

    // Made at run time by another object, which makes it again (a body's figure renderer and
    // its mesh): copies of the scene as stage text leave it out.
    bool dontSave() const { return dontSave_; }
    void SetDontSave(bool dontSave) { dontSave_ = dontSave; }
    // True once Destroy() was asked for; the object stays usable until the engine removes it.
    bool IsMarkedForDestroy() const { return markedForDestroy_; }

    const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }

    // Removes the object at once, running its destruction hooks. Prefer Destroy().
    virtual void DestroyImmediate() = 0;

private:
    friend void Destroy(Object* object, float delay);

    std::string name_;
    std::uint64_t instanceId_;
    bool markedForDestroy_ = false;
    bool dontSave_ = false;
    std::shared_ptr<ObjectHandle> handle_;
};

// Marks the object; the runtime removes it at the end of the frame in which `delay` seconds of
// game time have passed. Destroying a scene object destroys its children and components.
void Destroy(Object* object, float delay = 0.0f);

// Ends the process through a failed check: `handle` (null for a reference never set) names what
// a reference of type `refType` was dereferenced for.
[[noreturn]] void FailEmptyRef(const ObjectHandle* handle, const std::type_info& refType);

// A weak reference that reads empty once its object is destroyed ("destroyed counts as null"):
// get() and the bool test read null then. Dereferencing an empty reference (->, *) is a failed
// check naming the object that was destroyed, not a null crash; test the reference first.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? object->handle() : nullptr), pointer_(object) {
        if (object) {
            handle_->type = &typeid(*object);
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return handle_ && handle_->object ? pointer_ : nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }
    void Reset() {
        handle_.reset();
        pointer_ = nullptr;
    }

    // Two references are equal when they name the same object; all empty references are equal.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* Checked() const {
        T* object = get();
        if (!object) {
            FailEmptyRef(handle_.get(), typeid(T));
        }
        return object;
    }

    std::shared_ptr<ObjectHandle> handle_;
    T* pointer_ = nullptr;
};

// A reference viewed as a more derived type; empty when the object is not one.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

}  // namespace engine
