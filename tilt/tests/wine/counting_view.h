// The system's view with every join and leave of another thread's input counted, for the test builds.
#pragma once

#include <atomic>
#include <cstdint>

#include "tilt/window_view.h"

namespace kiv::tilt::testing {

class CountingView final : public WindowView {
  public:
    explicit CountingView(WindowView& system) noexcept : system_(system) {}

    Point cursorPos() override { return system_.cursorPos(); }
    WindowId windowAt(Point point) override { return system_.windowAt(point); }
    std::string_view className(WindowId window, ClassNameBuffer& buffer) override {
        return system_.className(window, buffer);
    }
    WindowId parent(WindowId window) override { return system_.parent(window); }
    std::uint32_t style(WindowId window) override { return system_.style(window); }
    Rect rect(WindowId window) override { return system_.rect(window); }
    ThreadId threadOf(WindowId window) override { return system_.threadOf(window); }
    ThreadId ownThread() override { return system_.ownThread(); }
    bool joinInput(ThreadId thread) override {
        const bool joined = system_.joinInput(thread);
        if (joined) joins.fetch_add(1);
        return joined;
    }
    void leaveInput(ThreadId thread) override {
        leaves.fetch_add(1);
        system_.leaveInput(thread);
    }
    WindowId focus() override { return system_.focus(); }
    void forEachDescendant(WindowId window, DescendantVisitor& visitor) override {
        system_.forEachDescendant(window, visitor);
    }

    std::atomic<std::int32_t> joins{0};
    std::atomic<std::int32_t> leaves{0};

  private:
    WindowView& system_;
};

}  // namespace kiv::tilt::testing
