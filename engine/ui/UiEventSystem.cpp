#include "engine/ui/UiEventSystem.h"

namespace engine {

UiEventSystem* UiEventSystem::Find() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &runtime->Module<UiEventSystem>() : nullptr;
}

}  // namespace engine
