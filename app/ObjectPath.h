#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

// A '/'-separated path of object names from a root of the active scene, as designers write it
// after --watch: "Stage/Coins/Coin". A name may carry an index, "Coin[2]", for the third of
// several siblings of that name in the order they were created (0 is the first). A name without
// an index means the first namesake, in sibling order, under which the rest of the path exists.
class ObjectPath {
public:
    // None, with the reason in `error`, for an empty path, an empty name or a bad index.
    static std::optional<ObjectPath> Parse(std::string_view text, std::string& error);

    // The object the path names now, active or not; none when there is no such object (or no
    // runtime). Walks the names from the roots: cost grows with the siblings along the way.
    engine::GameObject* Find() const;

    const std::string& text() const { return text_; }

private:
    struct Step {
        std::string name;
        std::optional<int> index;
    };

    std::string text_;
    std::vector<Step> steps_;
};

// The path that names `object`, with an index on every name that siblings share, so that
// ObjectPath::Parse(PathOf(object))->Find() finds it again (in the active scene).
std::string PathOf(const engine::GameObject& object);

// The object at a path, or none; a path that does not parse names no object.
engine::GameObject* FindByPath(std::string_view path);

}  // namespace app
