#pragma once

#include "engine/core/Component.h"

namespace engine {

// Base of the components that hear when a camera is about to draw their object: while live they
// are listed by the RenderModel, which calls OnWillRenderObject on them alone, so a frame costs
// the other components nothing. Overrides of OnEnable and OnDisable call the base first.
class WillRenderReceiver : public Component {
public:
    // Called once per camera and frame while an enabled renderer on the object is in the view.
    virtual void OnWillRenderObject() {}

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderModel;
    int modelSlot_ = -1;
};

}  // namespace engine
