#include "engine/core/Object.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
std::uint64_t g_nextInstanceId = 1;
}

Object::Object()
    : instanceId_(g_nextInstanceId++),
      handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}

Object::~Object() {
    handle_->object = nullptr;
}

void Destroy(Object* object, float delay) {
    if (!object) {
        return;
    }
    object->markedForDestroy_ = true;
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->ScheduleDestroy(object, delay);
    } else {
        object->DestroyImmediate();
    }
}

}  // namespace engine
