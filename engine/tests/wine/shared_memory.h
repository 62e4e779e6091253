// A record of plain data in named shared memory, created by one process and opened by another.
#pragma once

#include "win/testing/shared_record.h"

namespace kiv::engine::replay {

using win::testing::SharedRecord;

}  // namespace kiv::engine::replay
