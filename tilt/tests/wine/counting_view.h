// The system's view with every join and leave of another thread's input counted, for the test builds.
#pragma once

#include <atomic>
#include <cstdint>

#include "tilt/window_view.h"

namespace kiv::tilt::testing {

class CountingView final : public ForwardingView {
  public:
    explicit CountingView(WindowView& system) noexcept : ForwardingView(system) {}

    bool joinInput(ThreadId thread) override {
        const bool joined = ForwardingView::joinInput(thread);
        if (joined) joins.fetch_add(1);
        return joined;
    }
    void leaveInput(ThreadId thread) override {
        leaves.fetch_add(1);
        ForwardingView::leaveInput(thread);
    }

    std::atomic<std::int32_t> joins{0};
    std::atomic<std::int32_t> leaves{0};
};

}  // namespace kiv::tilt::testing
