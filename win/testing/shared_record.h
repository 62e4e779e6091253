// A record of plain data in named shared memory, created by one process and opened by another: how the
// Windows tests read what their test-only programs saw.
#pragma once

#include <windows.h>

#include "win/handles.h"

namespace kiv::win::testing {

template <typename T>
class SharedRecord {
  public:
    SharedRecord() = default;
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;
    ~SharedRecord() {
        if (view_) UnmapViewOfFile(view_);
    }

    // Creates the record zero-filled (a new mapping is all zeros).
    bool create(const char* name) noexcept {
        mapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(T), name));
        return map();
    }
    bool open(const char* name) noexcept {
        mapping_.reset(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name));
        return map();
    }

    T* get() const noexcept { return view_; }
    T* operator->() const noexcept { return view_; }
    explicit operator bool() const noexcept { return view_ != nullptr; }

  private:
    bool map() noexcept {
        if (view_) UnmapViewOfFile(view_);
        view_ = nullptr;
        if (!mapping_) return false;
        view_ = static_cast<T*>(MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(T)));
        return view_ != nullptr;
    }

    unique_handle mapping_;
    T* view_ = nullptr;
};

}  // namespace kiv::win::testing
