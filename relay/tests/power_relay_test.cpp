/*
 * Checks the relay's rules without real windows by running PowerRelay against a fake platform that
 * records each post, box and registration. A test sets the fake's answers, calls the relay's
 * handlers in the order under test and then compares the records. The free functions
 * forwardedEvent and needsHiding are tested directly on values.
 */
#include "relay/power_relay.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace kiv::relay;

namespace {

// Answers from fields that a test may change between calls, which lets a target appear or be
// replaced while the same relay lives on.
class FakePlatform : public RelayPlatform {
  public:
    bool otherRelay = false;
    std::optional<WindowId> target;
    // Empty stands for a system that refuses the registration.
    std::optional<NotificationId> nextRegistration = NotificationId{0x5a5a};

    int lookups = 0;
    std::vector<std::pair<WindowId, PostedMessage>> posts;
    int notFoundBoxes = 0;
    std::vector<NotificationId> registered;
    std::vector<NotificationId> unregistered;

    bool relayWindowExists() override { return otherRelay; }
    std::optional<WindowId> findTarget() override {
        ++lookups;
        return target;
    }
    void post(WindowId to, const PostedMessage& message) override { posts.emplace_back(to, message); }
    void showNotFound() override { ++notFoundBoxes; }
    std::optional<NotificationId> registerSuspendResume() override {
        // Records successful registrations only, so the list can be compared with the releases.
        if (nextRegistration) registered.push_back(*nextRegistration);
        return nextRegistration;
    }
    void unregisterSuspendResume(NotificationId registration) override {
        unregistered.push_back(registration);
    }
};

constexpr WindowId kTarget{0x1234};
// Needs the full width of intptr_t: where that is 64 bits, a cut to 32 bits would turn it into -6
// and the comparison would fail.
constexpr std::intptr_t kWideData = std::numeric_limits<std::intptr_t>::max() - 5;

TEST(ForwardedEvent, PassesSuspendAndBothResumesOnUnchanged) {
    for (auto code : {kSuspend, kResumeSuspend, kResumeAutomatic}) {
        for (std::intptr_t data :
             {std::intptr_t{0}, std::intptr_t{-1}, kWideData, std::numeric_limits<std::intptr_t>::min()}) {
            // The message number is written out, so a changed constant in the header fails here
            // instead of changing both sides.
            EXPECT_EQ(forwardedEvent(code, data), (PostedMessage{0x0218, code, data}))
                << "event " << code << " data " << data;
        }
    }
}

TEST(ForwardedEvent, DropsEveryOtherEvent) {
    // Mostly the neighbours of the accepted codes 4, 7 and 18. The value 4 + 0x10000 would pass as
    // a suspend if the code were cut to 16 bits.
    for (std::uintptr_t code :
         {std::uintptr_t{0}, std::uintptr_t{1}, std::uintptr_t{3}, std::uintptr_t{5}, std::uintptr_t{6},
          std::uintptr_t{8}, std::uintptr_t{10}, std::uintptr_t{17}, std::uintptr_t{19}, kPowerSettingChange,
          std::uintptr_t{4} + 0x10000, std::numeric_limits<std::uintptr_t>::max()})
        EXPECT_FALSE(forwardedEvent(code, 1)) << "event " << code;
}

TEST(PowerRelay, ForwardsToTheTargetFoundAtTheTimeOfTheEvent) {
    FakePlatform platform;
    PowerRelay relay(platform);

    relay.onPowerBroadcast(kSuspend, 11);  // no target yet: dropped silently
    platform.target = kTarget;
    relay.onPowerBroadcast(kResumeAutomatic, kWideData);
    relay.onPowerBroadcast(kPowerSettingChange, 12);
    platform.target = WindowId{0x9999};  // the program restarted with a new window
    relay.onPowerBroadcast(kResumeSuspend, 13);

    using Post = std::pair<WindowId, PostedMessage>;
    // Two of the four events arrive: the first had no target and the setting change is filtered
    // out although a target exists. The differing window ids show that the target is looked up for
    // each event and not remembered.
    EXPECT_EQ(platform.posts,
              (std::vector<Post>{{kTarget, {0x0218, 18, kWideData}}, {WindowId{0x9999}, {0x0218, 7, 13}}}));
    // A missing target is reported only for the cancel command, never for a power event.
    EXPECT_EQ(platform.notFoundBoxes, 0);
}

TEST(PowerRelay, ARepeatedEventIsForwardedEachTime) {
    FakePlatform platform;
    platform.target = kTarget;
    PowerRelay relay(platform);
    for (auto code : {kSuspend, kSuspend, kResumeAutomatic, kResumeAutomatic, kResumeSuspend, kResumeSuspend})
        relay.onPowerBroadcast(code, 5);
    // Dropping repeats would leave three posts; the assertion also stops the test before the loop
    // indexes past the end.
    ASSERT_EQ(platform.posts.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 2) EXPECT_EQ(platform.posts[i], platform.posts[i + 1]);
}

TEST(PowerRelay, CancelTellsTheTargetOrShowsNotFoundAndNeverBoth) {
    struct Case {
        std::optional<WindowId> target;
        std::size_t wantPosts;
        int wantBoxes;
    };
    for (auto [target, wantPosts, wantBoxes] : {Case{kTarget, 1, 0}, Case{std::nullopt, 0, 1}}) {
        FakePlatform platform;
        platform.target = target;
        PowerRelay relay(platform);
        relay.onCancelCommand();
        // Fatal on a mismatch, because posts[0] is read next when one post is expected.
        ASSERT_EQ(platform.posts.size(), wantPosts);
        if (wantPosts) {
            EXPECT_EQ(platform.posts[0].second, (PostedMessage{1570, 7, 0}));
        }
        EXPECT_EQ(platform.notFoundBoxes, wantBoxes);
    }
}

TEST(PowerRelay, RunsOnlyWhenNoOtherRelayWindowExists) {
    FakePlatform platform;
    PowerRelay relay(platform);
    EXPECT_TRUE(relay.mayStart());
    platform.otherRelay = true;
    // The same relay object now gives the other answer, so the result must not be cached.
    EXPECT_FALSE(relay.mayStart());
}

TEST(PowerRelay, ReleasesTheNotificationRegistrationItHoldsExactlyOnce) {
    FakePlatform platform;
    PowerRelay relay(platform);
    EXPECT_FALSE(relay.registered());
    relay.onInitDialog();
    // The fake would hand out the same id again, so only the count of registrations reveals a
    // second call to the platform.
    relay.onInitDialog();
    EXPECT_TRUE(relay.registered());
    EXPECT_EQ(platform.registered.size(), 1u);
    relay.onDestroy();
    relay.onDestroy();
    EXPECT_FALSE(relay.registered());
    // The list holds one entry after two onDestroy calls, and it is the id that the registration
    // returned.
    EXPECT_EQ(platform.unregistered, std::vector<NotificationId>{NotificationId{0x5a5a}});
}

TEST(PowerRelay, AFailedRegistrationLeavesNothingToRelease) {
    FakePlatform platform;
    platform.nextRegistration.reset();
    PowerRelay relay(platform);
    relay.onInitDialog();
    EXPECT_FALSE(relay.registered());
    relay.onDestroy();
    // onDestroy must return before it reaches the platform, since there is no id to pass.
    EXPECT_TRUE(platform.unregistered.empty());
}

TEST(NeedsHiding, HoldsForEveryPlacementButHiddenAtTheOriginWithNoSize) {
    EXPECT_FALSE(needsHiding(kHiddenPlacement));
    // The first five placements each differ from the hidden one in a single field, so leaving any
    // field out of the comparison fails a case; the last differs in all five.
    for (const Placement& placement : {Placement{0, 0, 0, 0, true}, Placement{1, 0, 0, 0, false},
                                       Placement{0, -1, 0, 0, false}, Placement{0, 0, 538, 0, false},
                                       Placement{0, 0, 0, 322, false}, Placement{100, 100, 538, 322, true}})
        EXPECT_TRUE(needsHiding(placement))
            << placement.x << "," << placement.y << " " << placement.width << "x" << placement.height
            << (placement.visible ? " shown" : " hidden");
}

}  // namespace
