/*
 * Tests the life of a singleton service: created on first use, adopted if an instance is already
 * loaded, and made anew after the engine destroys it. A small service counts its initialisations,
 * and the number of data assets shows that no duplicate is left behind.
 */
#include "game/core/Singleton.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

class CountingService : public game::Singleton<CountingService> {
public:
    // Shared by all instances and kept between tests, so a test that reads it must reset it first;
    // own counts for one object.
    static inline int initializations = 0;
    int own = 0;
    void Initialize() override {
        SingletonBase::Initialize();
        ++initializations;
        ++own;
        // Inside Initialize the service is already stored: no second initialisation.
        EXPECT_EQ(Instance(), this);
    }
};

TEST(SingletonTest, FirstUseCreatesAndInitialisesOnceThenSharesTheObject) {
    testing_support::TestContext context;
    CountingService::initializations = 0;
    CountingService* first = CountingService::Instance();
    EXPECT_EQ(CountingService::Instance(), first);
    context.Step(3);
    EXPECT_EQ(CountingService::Instance(), first);
    EXPECT_EQ(CountingService::initializations, 1);
    EXPECT_EQ(engine::DataAssets::Count(), 1u);
}

TEST(SingletonTest, AdoptsAnAlreadyLoadedAssetAndInitialisesIt) {
    testing_support::TestContext context;
    // Creating the asset directly does not initialise it; the first Instance call does.
    auto* loaded = engine::DataAssets::Create<CountingService>();
    EXPECT_EQ(loaded->own, 0);
    EXPECT_EQ(CountingService::Instance(), loaded);
    EXPECT_EQ(loaded->own, 1);
}

TEST(SingletonTest, AfterTheEngineDestroysTheServiceTheNextUseMakesAFreshOne) {
    testing_support::TestContext context;
    engine::Ref<CountingService> first(CountingService::Instance());
    engine::Destroy(first.get());
    context.Step();
    // The Ref turns false once the object is destroyed, which a raw pointer could not show.
    EXPECT_FALSE(first);
    CountingService* second = CountingService::Instance();
    EXPECT_EQ(second->own, 1);
    EXPECT_EQ(engine::DataAssets::Count(), 1u);
}

}  // namespace
