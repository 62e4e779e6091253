// One owner for everything the system hands out: a handle, a key, a timer-resolution request.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace kiv::win {

// Move-only owner of a resource of type T that is released with Close. Invalid is the "no resource" value,
// given as an integer so that pointer handles whose empty value is -1 (INVALID_HANDLE_VALUE) fit too.
template <typename T, auto Close, std::intptr_t Invalid = 0>
class unique_res {
  public:
    static T invalid() noexcept {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(Invalid);
        else
            return static_cast<T>(Invalid);
    }

    unique_res() noexcept = default;
    explicit unique_res(T value) noexcept : value_(value) {}
    unique_res(const unique_res&) = delete;
    unique_res& operator=(const unique_res&) = delete;
    unique_res(unique_res&& other) noexcept : value_(other.release()) {}
    unique_res& operator=(unique_res&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_res() { reset(); }

    T get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != invalid(); }

    [[nodiscard]] T release() noexcept { return std::exchange(value_, invalid()); }

    void reset(T value = invalid()) noexcept {
        T old = std::exchange(value_, value);
        if (old != invalid()) Close(old);
    }

    // For out-parameters of the system's functions: releases what is held and hands out the slot.
    T* put() noexcept {
        reset();
        return &value_;
    }

  private:
    T value_ = invalid();
};

}  // namespace kiv::win
