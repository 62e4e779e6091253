/*
 * Checks when the owner closes its resource, using plain numbers and pointers in place of system
 * handles. The close functions append what they are given to global lists, so a test can compare
 * which resources were closed, how often and in what order. The fixture empties the lists before
 * each test.
 */
#include "win/unique_res.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<int> closed;
void closeFake(int value) {
    closed.push_back(value);
}
std::vector<void*> closedPointers;
void closePointer(void* value) {
    closedPointers.push_back(value);
}

using unique_fake = kiv::win::unique_res<int, &closeFake, -1>;
using unique_pointer = kiv::win::unique_res<void*, &closePointer, -1>;

class UniqueRes : public ::testing::Test {
  protected:
    void SetUp() override {
        closed.clear();
        closedPointers.clear();
    }
};

TEST_F(UniqueRes, ClosesExactlyOnceWhateverPathItTakes) {
    {
        unique_fake a(3);
        unique_fake b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_TRUE(b);
        unique_fake c(5);
        c = std::move(b);  // 5 is closed here; 3 moves on
        EXPECT_EQ(closed, std::vector<int>{5});
        c = std::move(c);  // self-move keeps the resource
        EXPECT_EQ(c.get(), 3);
    }
    // Leaving the scope closes the 3 that c holds; a and b were moved from, hold -1 and add
    // nothing.
    EXPECT_EQ(closed, (std::vector<int>{5, 3}));
}

TEST_F(UniqueRes, InvalidValueIsNeverClosed) {
    {
        unique_fake empty;
        unique_fake invalid(-1);
        EXPECT_FALSE(invalid);
    }
    EXPECT_TRUE(closed.empty());
    {
        unique_fake zero(0);
        EXPECT_TRUE(zero) << "0 is a real resource where -1 means none";
    }
    EXPECT_EQ(closed, std::vector<int>{0});
}

TEST_F(UniqueRes, ReleaseHandsOverWithoutClosingAndPutResetsFirst) {
    unique_fake a(4);
    EXPECT_EQ(a.release(), 4);
    EXPECT_FALSE(a);
    unique_fake b(6);
    *b.put() = 8;
    // The 6 was closed before 8 went into the slot, and the released 4 never appears in the list.
    EXPECT_EQ(closed, std::vector<int>{6});
    EXPECT_EQ(b.get(), 8);
}

TEST_F(UniqueRes, PointerHandleWithMinusOneAsInvalid) {
    {
        unique_pointer none;
        EXPECT_FALSE(none);
        EXPECT_EQ(none.get(), reinterpret_cast<void*>(std::intptr_t{-1}));
    }
    EXPECT_TRUE(closedPointers.empty());
    {
        unique_pointer null(nullptr);
        // With -1 as the empty value a null pointer counts as a resource, so it is closed once.
        EXPECT_TRUE(null);
    }
    EXPECT_EQ(closedPointers.size(), 1u);
}

}  // namespace
