// Reading records of varying size, as the system hands out raw input: ask for the size, then read into a
// buffer of at least that size. Plain C++, so that the buffer's growth runs on the host under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace kiv::win {

// One buffer for every record, grown to the largest record seen, so that once it is large enough no record
// allocates.
class RecordReader {
  public:
    enum class Result {
        Read,        // data() holds size() bytes of the record
        Unreadable,  // no size, not the whole record, or one shorter than the minimum: dropped
        NoBuffer,    // no memory for a buffer of the record's size
    };

    // read(data, size) is the system's read of the record at hand, as GetRawInputData answers it: with data
    // null it stores the record's size in *size and returns 0; otherwise it copies the record into data,
    // which holds *size bytes, and returns the bytes copied (or -1 when *size is too small). A record shorter
    // than minimum bytes is unreadable.
    template <typename Read>
    Result read(Read&& read, std::uint32_t minimum) noexcept {
        size_ = 0;
        std::uint32_t size = 0;
        if (read(static_cast<void*>(nullptr), &size) != 0 || size < minimum) return Result::Unreadable;
        if (size > capacity_) {
            std::unique_ptr<std::byte[]> larger(new (std::nothrow) std::byte[size]);
            if (!larger) return Result::NoBuffer;
            buffer_ = std::move(larger);
            capacity_ = size;
        }
        // The system is told the record's size and writes the whole record: the buffer must hold it.
        std::uint32_t room = size;
        if (read(static_cast<void*>(buffer_.get()), &room) != size) return Result::Unreadable;
        size_ = size;
        return Result::Read;
    }

    const std::byte* data() const noexcept { return buffer_.get(); }
    std::uint32_t size() const noexcept { return size_; }

  private:
    std::unique_ptr<std::byte[]> buffer_;
    std::uint32_t capacity_ = 0;
    std::uint32_t size_ = 0;
};

}  // namespace kiv::win
