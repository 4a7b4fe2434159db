/*
 * Gives each object an id and a shared handle through which references learn that it is gone. The
 * destructor clears the handle and leaves the name there for FailEmptyRef to report. Destroy marks
 * an object, then leaves its removal to the runtime when there is one.
 */
#include "engine/core/Object.h"

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {
std::uint64_t g_nextInstanceId = 1;
}

Object::Object() : instanceId_(g_nextInstanceId++), handle_(std::make_shared<ObjectHandle>()) {
    handle_->object = this;
}

Object::~Object() {
    // The base destructor runs last, so a Ref still reads non-null while derived destructors run.
    handle_->object = nullptr;
    // Only references and listeners still hold the handle; without them nobody asks.
    if (handle_.use_count() > 1 && handle_->lastName.empty()) {
        handle_->lastName = name_;
    }
}

void FailEmptyRef(const ObjectHandle* handle, const std::type_info& refType) {
    const std::string ref = Log::Compose("Ref<{0}>", TypeName(refType));
    if (!handle) {
        FailCheck(ref + " dereferenced while empty; test it before use", __FILE__, __LINE__);
    }
    const std::string type = handle->type ? TypeName(*handle->type) : TypeName(refType);
    FailCheck(Log::Compose("{0} dereferenced after its {1} '{2}' was destroyed; test it before "
                           "use (destroyed counts as null)",
                           ref, type, handle->lastName),
              __FILE__, __LINE__);
}

void Destroy(Object* object, float delay) {
    if (!object) {
        return;
    }
    object->markedForDestroy_ = true;
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->ScheduleDestroy(object, delay);
    } else {
        // With no frame end to wait for, the object goes now and the delay is ignored.
        object->DestroyImmediate();
    }
}

}  // namespace engine
