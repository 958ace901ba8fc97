#pragma once

namespace zeltest {

// How often this program has called operator new. The DLLs have their own, which is not counted.
int AllocationCount();

}  // namespace zeltest
