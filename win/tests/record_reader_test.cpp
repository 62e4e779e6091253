#include "win/record_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

using kiv::win::RecordReader;

namespace {

// The raw-input records' sizes on x86-64 (on i686 each is 8 bytes shorter): a header, a keyboard record, a
// mouse record, and a HID record of a device with long reports.
constexpr std::uint32_t kHeader = 24, kKeyboard = 40, kMouse = 48, kHid = 100;
constexpr std::uint32_t kFailed = static_cast<std::uint32_t>(-1);

// Stands in for the system's reads of the records queued in it, as GetRawInputData answers them: the size,
// then the whole record into a buffer said to hold it. The record is written whole, so a buffer smaller than
// it says is overrun (which the sanitizers see).
class SystemRecords {
  public:
    explicit SystemRecords(std::initializer_list<std::uint32_t> sizes) {
        std::uint8_t fill = 0x11;
        for (const std::uint32_t size : sizes) {
            records_.emplace_back(size, std::byte{fill});
            fill = static_cast<std::uint8_t>(fill + 0x11);
        }
    }

    std::uint32_t operator()(void* data, std::uint32_t* size) {
        const std::vector<std::byte>& record = records_.front();
        const auto recordSize = static_cast<std::uint32_t>(record.size());
        if (!data) {
            *size = recordSize;
            return 0;
        }
        if (*size < recordSize) return kFailed;
        std::memcpy(data, record.data(), record.size());
        return recordSize;
    }

    const std::vector<std::byte>& current() const { return records_.front(); }
    void next() { records_.pop_front(); }

  private:
    std::deque<std::vector<std::byte>> records_;
};

// Records of every size through one reader, in each order: each is read whole into the one buffer, which
// grows whenever a record is larger than every one before it.
TEST(RecordReader, RecordsOfEverySizeInEveryOrderAreReadWhole) {
    for (const auto sizes : {std::initializer_list<std::uint32_t>{kKeyboard, kMouse},
                             {kMouse, kKeyboard},
                             {kKeyboard, kMouse, kKeyboard, kMouse},
                             {kHeader, kKeyboard, kMouse, kHid},
                             {kHid, kMouse, kKeyboard, kHeader},
                             {kMouse, kHid, kKeyboard, kHid, kMouse}}) {
        SystemRecords system(sizes);
        RecordReader reader;
        for (const std::uint32_t size : sizes) {
            ASSERT_EQ(reader.read(system, kHeader), RecordReader::Result::Read) << size;
            ASSERT_EQ(reader.size(), size);
            EXPECT_EQ(std::memcmp(reader.data(), system.current().data(), size), 0) << size;
            system.next();
        }
    }
}

TEST(RecordReader, OnceLargeEnoughNoRecordAllocates) {
    SystemRecords system{kMouse, kKeyboard, kHeader, kMouse};
    RecordReader reader;
    ASSERT_EQ(reader.read(system, kHeader), RecordReader::Result::Read);
    const std::byte* buffer = reader.data();
    for (int i = 0; i < 3; ++i) {
        system.next();
        ASSERT_EQ(reader.read(system, kHeader), RecordReader::Result::Read);
        EXPECT_EQ(reader.data(), buffer);
    }
}

TEST(RecordReader, NoSizeAShortRecordOrAShortReadIsUnreadable) {
    struct Case {
        std::uint32_t sizeAnswer;  // what the size query returns
        std::uint32_t size;        // the size it gives
        std::uint32_t readAnswer;  // what the read returns
    };
    for (auto [sizeAnswer, size, readAnswer] :
         {Case{kFailed, kMouse, kMouse}, Case{0, 0, 0}, Case{0, kHeader - 1, kHeader - 1},
          Case{0, kMouse, kMouse - 1}, Case{0, kMouse, kFailed}, Case{0, kMouse, 0}}) {
        RecordReader reader;
        const auto read = [&](void* data, std::uint32_t* room) -> std::uint32_t {
            if (data) return readAnswer;
            *room = size;
            return sizeAnswer;
        };
        EXPECT_EQ(reader.read(read, kHeader), RecordReader::Result::Unreadable) << size << ' ' << readAnswer;
        EXPECT_EQ(reader.size(), 0u);
    }
}

}  // namespace
