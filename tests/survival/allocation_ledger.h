#pragma once

#include <cstdint>
#include <string>

// An account of the heap blocks, strings and task memory that the three DLLs hold, and a way to refuse them those and
// the system's mappings and threads. Any thread may call these.
namespace zeltest::ledger {

// Keeps the account from now until the process ends. The DLLs bind the string functions at their first use, so it
// throws if one of them is loaded already.
void Open();

// The handles that may come late without being a leak: a lock gets its event when two threads first meet at it.
inline constexpr int kLateHandles = 8;

struct Holdings {
    size_t blocks = 0;
    size_t bytes = 0;

    bool Exceeds(const Holdings& other) const { return blocks > other.blocks || bytes > other.bytes; }
};

Holdings Held();

// Counts the requests afresh, and refuses the one of this number. The first request is 1.
void Refuse(int64_t request);
// Refuses no more, and tells whether that request was made.
bool Relent();

// The newest blocks that are held, with the refusal that was set when each was made.
std::string DescribeNewest(size_t blocks);

}  // namespace zeltest::ledger
