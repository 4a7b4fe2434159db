/*
 * Translates between objects and textual paths such as Track/Coin[2]. Parse splits the text into
 * steps of a name and an optional index, Find walks those steps down from the active scene's
 * roots, and PathOf climbs from an object to its root to write such a path. Both directions number
 * namesakes through the same helper, which is what makes an index written by PathOf mean the same
 * object in Find.
 */
#include "app/ObjectPath.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <charconv>

namespace app {
namespace {

using Siblings = std::vector<engine::Transform*>;

// Siblings named `name`, in creation order.
std::vector<engine::GameObject*> Namesakes(const Siblings& siblings, std::string_view name) {
    std::vector<engine::GameObject*> found;
    for (engine::Transform* sibling : siblings) {
        if (sibling->gameObject()->name() == name) {
            found.push_back(sibling->gameObject());
        }
    }
    // Sorting by instance id makes an index independent of the siblings' current order, so
    // reordering them does not change a path.
    std::stable_sort(found.begin(), found.end(), [](const auto* a, const auto* b) {
        return a->InstanceId() < b->InstanceId();
    });
    return found;
}

// A root has no parent transform, so its siblings are the roots of its own scene.
const Siblings& SiblingsOf(const engine::GameObject& object) {
    const engine::Transform* parent = object.transform()->parent();
    return parent ? parent->children() : object.scene()->roots();
}

}  // namespace

std::optional<ObjectPath> ObjectPath::Parse(std::string_view text, std::string& error) {
    ObjectPath path;
    path.text_ = std::string(text);
    if (text.empty()) {
        error = "the object path is empty";
        return std::nullopt;
    }
    while (true) {
        // Without a further slash, substr takes the rest of the text as the last step. A leading,
        // doubled or trailing slash yields an empty name, which is refused below.
        const std::size_t slash = text.find('/');
        std::string_view name = text.substr(0, slash);
        Step step;
        // For Coin[2] the bracket opens at 4 of 7 characters, so one character, "2", is taken as
        // digits. A closing bracket with no opening one leaves the digits empty and is refused as
        // a bad index.
        if (name.ends_with(']')) {
            const std::size_t open = name.rfind('[');
            const std::string_view digits = open == std::string_view::npos
                                                ? std::string_view()
                                                : name.substr(open + 1, name.size() - open - 2);
            int index = -1;
            const auto [end, failure] =
                std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // from_chars stops at the first character it cannot use, so the end must be compared
            // as well: 2x would otherwise pass as 2.
            if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() ||
                index < 0) {
                error = "the index in '" + std::string(name) +
                        "' must count namesakes from 0, as in Coin[2]";
                return std::nullopt;
            }
            step.index = index;
            name = name.substr(0, open);
        }
        if (name.empty()) {
            error = "the object path '" + path.text_ + "' has an empty name";
            return std::nullopt;
        }
        step.name = std::string(name);
        path.steps_.push_back(std::move(step));
        if (slash == std::string_view::npos) {
            break;
        }
        text = text.substr(slash + 1);
    }
    return path;
}

engine::GameObject* ObjectPath::Find() const {
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (!runtime) {
        return nullptr;
    }
    // Depth first, so that a name without an index can fall back to a later namesake.
    auto search = [this](auto& self, const Siblings& siblings,
                         std::size_t depth) -> engine::GameObject* {
        const Step& step = steps_[depth];
        const bool last = depth + 1 == steps_.size();
        // An index commits to one namesake: if the rest of the path is not found under it, the
        // others are not tried.
        if (step.index) {
            const auto namesakes = Namesakes(siblings, step.name);
            if (*step.index >= static_cast<int>(namesakes.size())) {
                return nullptr;
            }
            engine::GameObject* object = namesakes[*step.index];
            return last ? object : self(self, object->transform()->children(), depth + 1);
        }
        for (engine::Transform* sibling : siblings) {
            if (sibling->gameObject()->name() != step.name) {
                continue;
            }
            engine::GameObject* found =
                last ? sibling->gameObject() : self(self, sibling->children(), depth + 1);
            if (found) {
                return found;
            }
        }
        return nullptr;
    };
    return search(search, runtime->ActiveScene().roots(), 0);
}

// Builds the path from the object upwards, inserting each ancestor in front. The index is added
// just where siblings share the name: the second of three Coins under Track gives Track/Coin[1], a
// lone one Track/Coin.
std::string PathOf(const engine::GameObject& object) {
    std::string path;
    for (const engine::GameObject* at = &object; at;) {
        std::string name = at->name();
        const auto namesakes = Namesakes(SiblingsOf(*at), name);
        if (namesakes.size() > 1) {
            const auto index =
                std::find(namesakes.begin(), namesakes.end(), at) - namesakes.begin();
            name += "[" + std::to_string(index) + "]";
        }
        path.insert(0, path.empty() ? name : name + '/');
        const engine::Transform* parent = at->transform()->parent();
        at = parent ? parent->gameObject() : nullptr;
    }
    return path;
}

// Drops the parse error, so a malformed path and an object that is not there both give null; call
// Parse directly to tell them apart.
engine::GameObject* FindByPath(std::string_view path) {
    std::string error;
    const std::optional<ObjectPath> parsed = ObjectPath::Parse(path, error);
    return parsed ? parsed->Find() : nullptr;
}

}  // namespace app
