// A record of plain data in named shared memory, created by one process and opened by another.
#pragma once

#include <windows.h>

#include <new>

#include "win/handles.h"

namespace kiv::engine::replay {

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
        if (!mapping_) return false;
        void* view = MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(T));
        view_ = static_cast<T*>(view);
        return view_ != nullptr;
    }

    win::unique_handle mapping_;
    T* view_ = nullptr;
};

}  // namespace kiv::engine::replay
