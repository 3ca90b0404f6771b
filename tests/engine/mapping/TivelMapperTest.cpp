/*
 * Drives the mapper through its C interface: encoded mappings are loaded into memory the caller
 * provides, then a value set for an id is turned into callbacks. A mapping ties an id to a module,
 * a parameter and a curve of points, and the fixture's callback records what arrives so that tests
 * can compare whole call lists. The mapper has to be initialised before it can load, and loaded
 * before a value reaches a callback. Much of the rest is about failure: what stays loaded after
 * bad data, and which status each misuse returns.
 */
#include "engine/mapping/TivelMapper.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Mappings.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using zelvo::test::encodeMappings;
using zelvo::test::Mapping;

using Call = std::tuple<std::uint32_t, std::int32_t, float>;
using Points = std::vector<std::pair<float, float>>;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The nearest float beyond the allowed range of -1 to 1, so a limit that is too loose by a single
// step is noticed.
const float kJustAboveOne = std::nextafter(1.0f, 2.0f);

// The x values climb by 1/16 from 0, so 10 or 11 points stay in order and within 1. When 11 are
// refused, their number is the only possible ground.
Points risingPoints(int count) {
    Points points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(static_cast<float>(i) / 16, 0.0f);
    return points;
}

class TivelMapper : public testing::Test {
protected:
    static constexpr int kCapacity = 3;
    static constexpr std::uint32_t kRefusingModule = 13;

    // The callback's context is the list of calls, so the mapper holds a pointer into this
    // fixture.
    TivelMapper() {
        EXPECT_EQ(tivel_mapper_init(&mapper, kCapacity, memory.data(), record, &calls), TIVEL_OK);
    }

    // Static, so that it can be passed as a plain C function pointer. It records before it
    // refuses, so a refused call still appears in the list.
    static int record(void* context, std::uint32_t moduleId, std::int32_t parameterId, float value) {
        static_cast<std::vector<Call>*>(context)->emplace_back(moduleId, parameterId, value);
        return moduleId == kRefusingModule ? 1 : 0;
    }

    // The encoded string is gone once this returns, yet tests evaluate afterwards, so the mapper
    // must not keep pointing into it.
    tivel_status load(const std::vector<Mapping>& mappings) { return loadBytes(encodeMappings(mappings)); }
    tivel_status loadBytes(const std::string& bytes) {
        return tivel_mapper_load(mapper, bytes.data(), bytes.size());
    }

    // Hands over the recorded calls and leaves the list empty, so each use sees only its own.
    std::vector<Call> callsFor(std::int32_t id, float value, tivel_status expected = TIVEL_OK) {
        EXPECT_EQ(tivel_mapper_set(mapper, id, value), expected) << id << ", " << value;
        return std::exchange(calls, {});
    }

    // The braces still mean a count and a value, as an integer does not convert implicitly to
    // std::byte. Filling with 0xFF shows up an init that relies on zeroed memory.
    std::vector<std::byte> memory{tivel_mapper_size(kCapacity), std::byte{0xFF}};
    tivel_mapper* mapper = nullptr;
    std::vector<Call> calls;
};

TEST_F(TivelMapper, InterpolatesBetweenPointsAndHoldsBeyondThem) {
    const Points points{{-0.75f, 12.0f}, {-0.1f, -3.0f}, {0.25f, -3.5f}, {0.5f, 40.0f}};
    ASSERT_EQ(load({{4, 65544, 101, points}}), TIVEL_OK);

    for (int step = -40; step <= 40; ++step) {
        const float x = static_cast<float>(step) / 40;
        // The same curve as a sum of saturating ramps, in double.
        double expected = points.front().second;
        // Each segment adds its rise times the share of it already passed. At x = 0 the first ramp
        // is complete, 12 - 15 = -3, the second adds -0.5 × 0.1 / 0.35, about -0.143, and the
        // third nothing yet.
        for (std::size_t k = 1; k < points.size(); ++k) {
            const auto [x0, y0] = std::pair<double, double>(points[k - 1]);
            const auto [x1, y1] = std::pair<double, double>(points[k]);
            expected += (y1 - y0) * std::clamp((x - x0) / (x1 - x0), 0.0, 1.0);
        }
        const auto near = testing::FloatNear(static_cast<float>(expected), 1e-5f);
        EXPECT_THAT(callsFor(4, x), ElementsAre(testing::FieldsAre(65544, 101, near))) << x;
    }
}

TEST_F(TivelMapper, EvaluatesEveryMappingOfAnIdInOrderDespiteARefusal) {
    // A single point holds its value everywhere, so -1 still gives 7, and a mapping without points
    // gives 0. The refusal shows in the status but does not keep the third mapping from being
    // called.
    ASSERT_EQ(load({{1, kRefusingModule, 5, {{0.5f, 7.0f}}}, {2, 20, 6, {}}, {1, 0xFFFFFFFF, 0, {}}}),
              TIVEL_OK);
    EXPECT_THAT(callsFor(1, -1.0f, TIVEL_ERR_CALLBACK),
                ElementsAre(Call{kRefusingModule, 5, 7.0f}, Call{0xFFFFFFFF, 0, 0.0f}));
    // An id without a mapping is no error as long as others are loaded.
    EXPECT_THAT(callsFor(3, 0.0f), IsEmpty());
}

TEST_F(TivelMapper, RefusesValuesOutsideTheRangeAndNegativeIds) {
    ASSERT_EQ(load({{1, 10, 1, {{-1.0f, 1.0f}, {1.0f, 2.0f}}}}), TIVEL_OK);
    for (const float value : {kJustAboveOne, -kJustAboveOne, kInfinity, kNan})
        EXPECT_THAT(callsFor(1, value, TIVEL_ERR_ARGUMENT), IsEmpty());
    EXPECT_THAT(callsFor(-1, 0.0f, TIVEL_ERR_ARGUMENT), IsEmpty());
}

TEST_F(TivelMapper, ABadMappingEndsTheLoadAndThoseBeforeItStay) {
    const Mapping good{1, 10, 1, risingPoints(10)};
    // Most rows name parameter 2 where the good mapping has 1, so a bad one that slipped through
    // would show as a different call.
    const std::vector<Mapping> refused{
        {-1, 10, 2, {}},
        {1, 10, -2, {}},
        {1, 10, 2, risingPoints(11)},
        {1, 10, 2, {{-kJustAboveOne, 0.0f}}},
        {1, 10, 2, {{0.0f, 0.0f}, {kJustAboveOne, 0.0f}}},
        {1, 10, 2, {{0.5f, 0.0f}, {0.5f, 1.0f}}},
        {1, 10, 2, {{0.5f, 0.0f}, {0.25f, 1.0f}}},
        {1, 10, 2, {{kNan, 0.0f}}},
        {1, 10, 2, {{0.0f, kNan}}},
        {1, 10, 2, {{0.0f, -kInfinity}}},
    };
    for (std::size_t row = 0; row < refused.size(); ++row) {
        // The good mapping stands on both sides of the bad one: exactly one call proves that the
        // first was kept and the last never reached.
        EXPECT_EQ(load({good, refused[row], good}), TIVEL_ERR_DECODE) << row;
        EXPECT_THAT(callsFor(1, 0.0f), ElementsAre(Call{10, 1, 0.0f})) << row;
    }

    // Four mappings for three places: the load reports failure, but the first three stay in use.
    EXPECT_EQ(load(std::vector(kCapacity + 1, good)), TIVEL_ERR_DECODE);
    EXPECT_EQ(callsFor(1, 0.0f).size(), kCapacity);

    std::string truncated = encodeMappings({good, good});
    truncated.pop_back();
    EXPECT_EQ(loadBytes(truncated), TIVEL_ERR_DECODE);
    EXPECT_EQ(callsFor(1, 0.0f).size(), 1U);
}

TEST_F(TivelMapper, ALoadReplacesEverything) {
    // Having no mappings at all has its own status, before the first load and again after an empty
    // one, which itself succeeds.
    EXPECT_THAT(callsFor(1, 0.0f, TIVEL_ERR_NO_MAPPINGS), IsEmpty());
    ASSERT_EQ(load({{1, 10, 1, {}}}), TIVEL_OK);
    EXPECT_EQ(load({}), TIVEL_OK);
    EXPECT_THAT(callsFor(1, 0.0f, TIVEL_ERR_NO_MAPPINGS), IsEmpty());
}

TEST_F(TivelMapper, NeitherLoadingNorEvaluatingAllocates) {
    const std::string bytes = encodeMappings({{1, 10, 1, risingPoints(10)}});
    // The callback appends to this list, so its room is reserved and the bytes are encoded before
    // counting starts; otherwise the test's own allocations would count.
    calls.reserve(1);
    const zelvo::test::AllocationCounter allocations;
    loadBytes(bytes);
    tivel_mapper_set(mapper, 1, 0.1f);
    EXPECT_EQ(allocations.count(), 0);
    // Also proves that the load worked, since its status is not checked above.
    EXPECT_EQ(calls.size(), 1U);
}

TEST_F(TivelMapper, ReportsMissingArguments) {
    EXPECT_EQ(tivel_mapper_init(nullptr, 1, memory.data(), record, nullptr), TIVEL_ERR_ARGUMENT);
    EXPECT_EQ(tivel_mapper_init(&mapper, 0, memory.data(), record, nullptr), TIVEL_ERR_ARGUMENT);
    EXPECT_EQ(tivel_mapper_init(&mapper, 1, nullptr, record, nullptr), TIVEL_ERR_ARGUMENT);
    EXPECT_EQ(tivel_mapper_load(mapper, nullptr, 0), TIVEL_ERR_ARGUMENT);

    // A missing callback is accepted here and reported when a value is set, ahead of the fact that
    // nothing is loaded.
    ASSERT_EQ(tivel_mapper_init(&mapper, 1, memory.data(), nullptr, nullptr), TIVEL_OK);
    EXPECT_EQ(tivel_mapper_set(mapper, 1, 0.0f), TIVEL_ERR_CALLBACK);

    // Takes the handle's address; afterwards both loading and setting are refused as bad
    // arguments.
    tivel_mapper_release(&mapper);
    EXPECT_EQ(load({}), TIVEL_ERR_ARGUMENT);
    EXPECT_EQ(tivel_mapper_set(mapper, 1, 0.0f), TIVEL_ERR_ARGUMENT);
}

} // namespace
