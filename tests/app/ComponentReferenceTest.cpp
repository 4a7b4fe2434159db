/*
 * Holds the generated component reference to its promises: the Markdown document in the docs
 * folder equals the generator's output exactly, a field declared by a registered type carries a
 * description, and the plain-text listing shows kind, default, range and meaning in a set layout.
 * The tests reach the global registry through one helper that registers the game's components
 * first, so a test can also run on its own.
 */
#include "app/ComponentReference.h"

#include "game/GameComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const engine::ComponentRegistry& GameRegistry() {
    game::RegisterGameComponents();
    return engine::ComponentRegistry::Global();
}

TEST(ComponentReference, DocsComponentsMdIsTheGeneratedReference) {
    const auto file = std::filesystem::path(__FILE__).parent_path() / "../../docs/components.md";
    // Binary mode keeps the line endings as they are on disk. A file that cannot be opened leaves
    // the text empty, which fails the comparison below.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole documents; the
    // message gives the command that brings the file up to date.
    EXPECT_TRUE(text.str() ==
                app::ComponentReference(GameRegistry(), app::ReferenceFormat::Markdown))
        << "docs/components.md is out of date: run\n"
           "  build/release/app/runner components --markdown > docs/components.md";
}

TEST(ComponentReference, EveryDesignerFieldSaysWhatItMeans) {
    for (const engine::ComponentType* type : GameRegistry().Types()) {
        for (const engine::FieldDescription& field : type->declaredFields()) {
            EXPECT_FALSE(field.description.empty())
                << type->name() << "." << field.name
                << " needs a one-line meaning where it is registered";
        }
    }
}

TEST(ComponentReference, ListsKindDefaultRangeAndMeaningWithTheBasesFieldsFirst) {
    const std::string text = app::ComponentReference(GameRegistry(), app::ReferenceFormat::Text);
    // The leading newline ties the match to the start of a line, so a mention of the type inside
    // another entry is not taken for its heading.
    const std::size_t runner = text.find("\nRunCharacterController (");
    ASSERT_NE(runner, std::string::npos) << text;
    // Cuts out one entry, up to the next blank line, so that a line of another component cannot
    // satisfy the checks below.
    const std::string entry = text.substr(runner + 1, text.find("\n\n", runner) - runner);
    EXPECT_NE(entry.find("RunCharacterController (under RunCharacterAnimationController; needs "
                         "CharacterController, Animator on the same object)"),
              std::string::npos)
        << entry;
    // A missing speed line makes find return npos, the largest value, and fails the comparison; a
    // missing autoWalking is caught by the next check.
    EXPECT_LT(entry.find("  speed: float, default 1, range 0..1000 - travel speed"),
              entry.find("  autoWalking"))
        << entry;
    EXPECT_NE(entry.find("  autoWalking: bool, default false - walk forward on its own"),
              std::string::npos)
        << entry;
    EXPECT_NE(text.find("  direction: int, default 1, range 0..2 - axis the capsule lies along"),
              std::string::npos);
    EXPECT_NE(text.find("  followOffsetSpace: VirtualCamera.OffsetSpace (World, Target), default "
                        "World"),
              std::string::npos);
    EXPECT_NE(text.find("  sharedMaterial: material asset reference, default null"),
              std::string::npos);
    EXPECT_NE(text.find("Collider (a base type, not added itself)"), std::string::npos);
    // Entries start their lines; fields named after transforms (deadTransform) may appear.
    EXPECT_FALSE(text.starts_with("Transform")) << "objects place themselves";
    EXPECT_EQ(text.find("\nTransform"), std::string::npos) << "objects place themselves";
}

}  // namespace
