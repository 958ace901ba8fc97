/*
 * Keeps account of the memory that three DLLs hold, and can make one chosen request of theirs
 * fail. Open loads the DLLs and redirects their imports to the replacements here, which ask
 * IsGranted, call the real function and enter or strike the block. Tests then use Refuse before an
 * operation and Relent after it, and compare Held or read DescribeNewest to find what was left
 * behind. All of this shares one account under one lock, since the DLLs may call from several
 * threads.
 */
#include "tests/survival/allocation_ledger.h"

#include <windows.h>

#include <malloc.h>
#include <objbase.h>
#include <oleauto.h>
#include <process.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tests/support/import_redirect.h"

namespace zeltest::ledger {
namespace {

struct Block {
    size_t bytes;
    // Rises with each entry, so it gives the order of allocation.
    uint64_t serial;
    // The request number that was set to fail when the block was entered, or 0 for none.
    int64_t refusal;
};

struct Account {
    std::mutex lock;
    std::unordered_map<void*, Block> blocks;
    uint64_t serial = 0;
    int64_t requests = 0;
    int64_t refused = 0;
};

// Never destroyed, because the DLLs free their memory after this program's statics have gone.
Account& account = *new Account;

// Counts each request and refuses just the one whose number was set. After Refuse(3), requests 1
// and 2 pass, 3 fails and 4 passes again. With refused at 0 nothing fails, because the count is at
// least 1 when it is compared.
bool IsGranted() {
    const std::scoped_lock lock(account.lock);
    return ++account.requests != account.refused;
}

template <class Memory>
Memory* Enter(Memory* memory, size_t bytes) {
    const std::scoped_lock lock(account.lock);
    if (memory != nullptr) {
        account.blocks[memory] = {bytes, ++account.serial, account.refused};
    }
    return memory;
}

// An address that was not entered, such as null or a block from Calloc, is passed over without
// effect.
void Strike(void* memory) {
    const std::scoped_lock lock(account.lock);
    account.blocks.erase(memory);
}

void* Malloc(size_t bytes) {
    return IsGranted() ? Enter(std::malloc(bytes), bytes) : nullptr;
}

// Only the runtime calls it, for records of threads that it uses again and never frees. They are not entered.
void* Calloc(size_t count, size_t bytes) {
    return IsGranted() ? std::calloc(count, bytes) : nullptr;
}

void* Realloc(void* memory, size_t bytes) {
    if (!IsGranted()) {
        return nullptr;
    }
    // Struck before the call for the same reason as in Free: the old address may be in use again
    // once realloc returns.
    Strike(memory);
    return Enter(std::realloc(memory, bytes), bytes);
}

void* AlignedMalloc(size_t bytes, size_t alignment) {
    return IsGranted() ? Enter(_aligned_malloc(bytes, alignment), bytes) : nullptr;
}

void* TaskMemAlloc(size_t bytes) {
    return IsGranted() ? Enter(CoTaskMemAlloc(bytes), bytes) : nullptr;
}

template <auto Allocate, class... Arguments>
BSTR AllocString(Arguments... arguments) {
    BSTR text = IsGranted() ? Allocate(arguments...) : nullptr;
    // SysStringByteLen gives 0 for a null string, so a refused request passes through here and is
    // not entered.
    return Enter(text, SysStringByteLen(text));
}

template <auto Release, class Memory = void>
void Free(Memory* memory) {
    // The entry has to go first. Once the memory is released, another thread may be given the same
    // address, and striking it then would erase that thread's entry.
    Strike(memory);
    Release(memory);
}

// For what the system counts itself.
template <auto Request>
struct Refusable;

template <class Result, class... Arguments, Result (*Request)(Arguments...)>
struct Refusable<Request> {
    // Result{} is null or 0, by which the functions redirected here report failure. Their results
    // are not entered, so Held does not show them.
    static Result Call(Arguments... arguments) { return IsGranted() ? Request(arguments...) : Result{}; }
};

template <class Function>
FARPROC AsProcedure(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

// Looked up, because this program's own import of it is redirected too.
const auto systemGetProcAddress = reinterpret_cast<decltype(&GetProcAddress)>(
    reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProcAddress")));

// This program frees the strings that the DLLs hand out.
FARPROC BindFree(HMODULE module, const char* name) {
    return std::string_view(name) == "SysFreeString" ? AsProcedure(Free<SysFreeString, OLECHAR>)
                                                     : systemGetProcAddress(module, name);
}

// Stands in for GetProcAddress inside the DLLs. Watch redirects no string functions by import, so
// they are caught here, when a DLL looks them up by name.
FARPROC Bind(HMODULE module, const char* name) {
    const std::pair<std::string_view, FARPROC> allocators[] = {
        {"SysAllocString", AsProcedure(AllocString<SysAllocString, const OLECHAR*>)},
        {"SysAllocStringLen", AsProcedure(AllocString<SysAllocStringLen, const OLECHAR*, UINT>)},
        {"SysAllocStringByteLen", AsProcedure(AllocString<SysAllocStringByteLen, LPCSTR, UINT>)},
    };
    for (const auto& [known, allocator] : allocators) {
        if (known == name) {
            return allocator;
        }
    }
    return BindFree(module, name);
}

template <class Function>
void RedirectForGood(const wchar_t* dll, const char* name, Function* replacement) {
    new CImportRedirect(dll, name, replacement);
}

void Watch(const wchar_t* dll) {
    // A DLL that is already loaded may hold blocks that were never entered, so it is turned away.
    // For the same reason Open works only once in a process.
    if (GetModuleHandleW(dll) != nullptr || LoadLibraryW(dll) == nullptr) {
        throw std::runtime_error("The ledger has to load the DLLs itself, in a process of its own");
    }
    RedirectForGood(dll, "malloc", Malloc);
    RedirectForGood(dll, "calloc", Calloc);
    RedirectForGood(dll, "realloc", Realloc);
    RedirectForGood(dll, "free", Free<std::free>);
    RedirectForGood(dll, "_aligned_malloc", AlignedMalloc);
    RedirectForGood(dll, "_aligned_free", Free<_aligned_free>);
    RedirectForGood(dll, "CoTaskMemAlloc", TaskMemAlloc);
    RedirectForGood(dll, "CoTaskMemFree", Free<CoTaskMemFree>);
    RedirectForGood(dll, "GetProcAddress", Bind);
    RedirectForGood(dll, "VirtualAlloc", Refusable<&VirtualAlloc>::Call);
    RedirectForGood(dll, "CreateFileMappingW", Refusable<&CreateFileMappingW>::Call);
    RedirectForGood(dll, "MapViewOfFile", Refusable<&MapViewOfFile>::Call);
    RedirectForGood(dll, "CreateEventW", Refusable<&CreateEventW>::Call);
    RedirectForGood(dll, "CreateThread", Refusable<&CreateThread>::Call);
    RedirectForGood(dll, "_beginthreadex", Refusable<&_beginthreadex>::Call);
}

}  // namespace

void Open() {
    for (const wchar_t* dll : {L"ZelTavrix.dll", L"ZelToolkit.dll", L"ZelConvertImage.dll"}) {
        Watch(dll);
    }
    RedirectForGood(nullptr, "GetProcAddress", BindFree);
}

Holdings Held() {
    const std::scoped_lock lock(account.lock);
    Holdings held{account.blocks.size()};
    for (const auto& [memory, block] : account.blocks) {
        held.bytes += block.bytes;
    }
    return held;
}

void Refuse(int64_t request) {
    const std::scoped_lock lock(account.lock);
    account.requests = 0;
    account.refused = request;
}

// Tells whether the refused request was reached, and ends the refusal. After Refuse(5), four
// requests give false, so a test that raises the number step by step knows that it has passed the
// last one.
bool Relent() {
    const std::scoped_lock lock(account.lock);
    return account.requests >= std::exchange(account.refused, 0);
}

std::string DescribeNewest(size_t blocks) {
    const std::scoped_lock lock(account.lock);
    std::vector<Block> held;
    for (const auto& [memory, block] : account.blocks) {
        held.push_back(block);
    }
    std::ranges::sort(held, std::greater(), &Block::serial);
    // Asking for more blocks than are held gives all of them.
    held.resize(std::min(blocks, held.size()));
    std::string text;
    for (const Block& block : held) {
        text += std::to_string(block.bytes) + " bytes under refusal " + std::to_string(block.refusal) + "\n";
    }
    return text;
}

}  // namespace zeltest::ledger
