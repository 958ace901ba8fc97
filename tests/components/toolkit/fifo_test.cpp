/*
 * Tests the queue of shots between a writing client and a reading server. A shot passes through
 * GetWriteSpace, CommitWrite, PeekEntries and PopEntries, and the tests check the limits, waiting
 * and refusals along that path. Others cover the creation of queues, the memory they share, the
 * single reader and the reader's bounds while the shared memory changes under it. FifoScene
 * supplies a connected writer and reader; tests of creation make their own target and client.
 */
#include <array>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <random>
#include <span>
#include <thread>
#include <utility>

#include "tests/components/toolkit/toolkit_scene.h"

namespace zeltest {
namespace {

constexpr LONGLONG kGiB = LONGLONG{1} << 30U;
// The leading 28 is InfoSize, the number of bytes of Info that the first test compares.
constexpr CTitleShotFifoInfo kInfo{28, {5, TitleShotDataType_UYVY, 77, 4, 2, 128, 1}};

TEST(Fifo, ShowsTheReaderTheWritersOwnBytes) {
    const FifoScene scene(4096);
    BYTE* space = nullptr;
    ASSERT_OK(scene.writer->GetWriteSpace(100, 100, &space, nullptr, 0));
    EXPECT_TRUE(Peek(*scene.reader, 2).empty());
    // Skips 10 bytes of the granted space and commits the 16 after them, so the entry begins at
    // space + 10.
    ASSERT_OK(scene.writer->CommitWrite(10, 16, &kInfo));

    const auto entries = Peek(*scene.reader, 2);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].cb, 16U);
    EXPECT_EQ(entries[0].InfoSize, 28U);
    EXPECT_EQ(std::memcmp(entries[0].Info, &kInfo.Info, 28), 0);
    // Written through the writer's pointer after the commit and seen through the reader's, which
    // shows that the data is shared and not copied.
    space[10] = 0xA7;
    EXPECT_EQ(entries[0].Data[0], 0xA7);

    // Asking for more than is queued is refused as a whole: the one shot stays.
    EXPECT_RESULT(scene.reader->PopEntries(2), E_INVALIDARG);
    EXPECT_EQ(Peek(*scene.reader, 2).size(), 1U);
    EXPECT_OK(scene.reader->PopEntries(1));
    EXPECT_TRUE(Peek(*scene.reader, 2).empty());
}

TEST(Fifo, UsesNoSpaceUpUntilACommit) {
    const FifoScene scene(1000);
    ASSERT_OK(WriteShot(*scene.writer, 1, 300));
    BYTE* first = nullptr;
    BYTE* again = nullptr;
    ULONG granted = 0;
    // Wishes for 5000 bytes but accepts 100. Of the 1000 bytes 300 are taken, so 700 are granted.
    ASSERT_OK(scene.writer->GetWriteSpace(5000, 100, &first, &granted, 0));
    EXPECT_EQ(granted, 700U);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0U);

    ASSERT_OK(scene.reader->PopEntries(1));
    // The earlier grant was not committed, so this one starts at the same address, now with the
    // whole size free after the pop.
    ASSERT_OK(scene.writer->GetWriteSpace(1000, 1000, &again, &granted, 0));
    EXPECT_EQ(again, first);
    EXPECT_EQ(granted, 1000U);

    // More than the queue can ever hold is refused at once, although a timeout of -1 would wait
    // without end.
    EXPECT_RESULT(scene.writer->GetWriteSpace(1001, 1001, &again, &granted, -1), E_OUTOFMEMORY);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(granted, 0U);
    EXPECT_RESULT(scene.writer->GetWriteSpace(10, 11, &again, &granted, 0), E_INVALIDARG);
    // The two refused requests have not cancelled the grant of 1000 bytes, which can still be
    // committed.
    EXPECT_OK(scene.writer->CommitWrite(0, 1000, &kInfo));
    // In a full queue even a request that accepts 0 bytes runs into the timeout.
    EXPECT_RESULT(scene.writer->GetWriteSpace(10, 0, &again, &granted, 0), kTimedOut);
}

TEST(Fifo, RefusesACommitBeyondTheGrantedSpace) {
    const FifoScene scene(4096);
    // No space has been granted yet, so even an empty commit is refused.
    EXPECT_RESULT(scene.writer->CommitWrite(0, 0, &kInfo), E_UNEXPECTED);
    BYTE* space = nullptr;
    ASSERT_OK(scene.writer->GetWriteSpace(100, 100, &space, nullptr, 0));
    // Pairs of skip and bytes. The last two would wrap to 1 if they were added in 32 bits and so
    // pass for a small commit.
    const std::array<std::pair<ULONG, ULONG>, 4> beyond{{{0, 101}, {1, 100}, {0xFFFFFFFF, 2}, {2, 0xFFFFFFFF}}};
    for (const auto& [skip, bytes] : beyond) {
        EXPECT_RESULT(scene.writer->CommitWrite(skip, bytes, &kInfo), E_INVALIDARG) << skip << " + " << bytes;
    }
    EXPECT_RESULT(scene.writer->CommitWrite(0, 100, nullptr), E_POINTER);
    EXPECT_TRUE(Peek(*scene.reader, 1).empty());

    CTitleShotFifoInfo lying = kInfo;
    // The size of the info is handed to the reader as the writer gave it, not corrected.
    lying.InfoSize = 0xFFFFFFFF;
    // 40 + 60 uses the grant to its last byte, which also shows that the refused commits left it
    // intact. A commit ends the grant, so the next one is unexpected.
    EXPECT_OK(scene.writer->CommitWrite(40, 60, &lying));
    EXPECT_RESULT(scene.writer->CommitWrite(0, 1, &kInfo), E_UNEXPECTED);
    EXPECT_EQ(Peek(*scene.reader, 1).at(0).InfoSize, 0xFFFFFFFF);
}

TEST(Fifo, HasTheSizeAskedForOrAnAcceptableOne) {
    constexpr LONGLONG kWild = std::numeric_limits<LONGLONG>::max();
    // A size below the least acceptable one is raised to it, as 100 is to 5000. Cut to 32 bits, 4
    // GiB + 64 would look like 64 bytes and wrongly succeed.
    const struct {
        LONGLONG size, least;
        HRESULT result;
        LONGLONG real;
    } cases[] = {
        {12345, 100, S_OK, 12345},
        {100, 5000, S_OK, 5000},
        {0, 0, S_OK, 0},
        {-1, 0, E_INVALIDARG, 0},
        {100, -1, E_INVALIDARG, 0},
        {kWild, kWild, E_OUTOFMEMORY, 0},
        {4 * kGiB + 64, 4 * kGiB + 64, E_OUTOFMEMORY, 0},
    };
    const auto target = MakeTarget();
    const ToolkitClient client(target.Get());
    zel::ZelComPtr<IUnknown> fifo;
    // Starts at -1 so that the 0 expected after a failure must really have been written.
    LONGLONG real = -1;
    for (const auto& asked : cases) {
        SCOPED_TRACE(testing::Message() << asked.size << ", at least " << asked.least);
        EXPECT_RESULT(client.fifos->CreateFifo(1, asked.size, asked.least, asked.least, &real, fifo.Put()),
                      asked.result);
        EXPECT_EQ(real, asked.real);
        EXPECT_EQ(static_cast<bool>(fifo), asked.result == S_OK);
    }
    // A wild size with a modest minimum succeeds with less than was asked for, at most 2 GiB.
    ASSERT_OK(client.fifos->CreateFifo(1, kWild, 4096, 4096, &real, fifo.Put()));
    EXPECT_LE(real, 2 * kGiB);
    EXPECT_OK(WriteShot(*zel::ZelComPtr<IZelRAMClientFifo>(fifo), 1, 4096));
}

// Queues of half a GiB, as many as the board allows, which is no more than half of the machine's memory.
std::vector<zel::ZelComPtr<IUnknown>> FillTheMemory(IZelRAMClientFifoMgr& fifos) {
    MEMORYSTATUSEX memory{};
    // GlobalMemoryStatusEx fails unless the length is set beforehand.
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatusEx(&memory);
    std::vector<zel::ZelComPtr<IUnknown>> filled;
    zel::ZelComPtr<IUnknown> fifo;
    while (fifos.CreateFifo(1, kGiB / 2, kGiB / 2, 0, nullptr, fifo.Put()) == S_OK) {
        filled.push_back(fifo);
        // Ends the loop if the board grants too much. With 16 GiB of memory, 16 queues make the
        // permitted 8 GiB and the 17th is a failure.
        if (filled.size() * kGiB / 2 > memory.ullTotalPhys / 2) {
            ADD_FAILURE() << filled.size() << " queues of half a GiB";
            break;
        }
    }
    return filled;
}

// The board sweeps up the queues that their clients have let go twenty times a second. A request that comes while it
// is still unmapping one must wait for the memory, and not be given less.
TEST(Fifo, LeavesTheBoardHalfOfTheMemoryAndGivesWhatIsReleasedToTheNextRequest) {
    const auto target = MakeTarget();
    const ToolkitClient client(target.Get());
    auto fifos = FillTheMemory(*client.fifos);
    ASSERT_FALSE(fifos.empty());
    fifos.pop_back();
    LONGLONG real = 0;
    zel::ZelComPtr<IUnknown> fifo;
    // Asks for far more than is left. The released queue gives half a GiB, and what remained after
    // filling was too little for another, so the answer lies between half a GiB and one.
    ASSERT_OK(client.fifos->CreateFifo(1, 2 * kGiB, 4096, 0, &real, fifo.Put()));
    EXPECT_GE(real, kGiB / 2);
    EXPECT_LE(real, kGiB);

    fifos.push_back(std::move(fifo));
    for (int turn = 0; turn < 1000; ++turn) {
        // Releases the queue right before asking for the same amount again. Many turns are needed
        // for some requests to arrive while the old mapping is still being removed.
        fifos.back() = nullptr;
        ASSERT_OK(client.fifos->CreateFifo(1, kGiB / 2, kGiB / 2, 0, nullptr, fifos.back().Put())) << "turn " << turn;
    }
}

TEST(Fifo, HoldsAsManyShotsAsItsSizeAllowsAllTheWayRound) {
    // The third size is exactly 2 * 100,001, so nothing may be lost to padding. In the last two
    // the number of shots is the limit and not the bytes; a queue of size 0 still takes shots
    // without data.
    const struct {
        ULONG bytes;
        LONG shots;
        LONGLONG size;
    } cases[] = {
        {720 * 2 * 576, 4, (720 * 2 * 576 + 4096) * 4 + 4096},
        {720 * 2 * 576, 1, 720 * 2 * 576 + 4096 + 4096},
        {100'001, 2, 200'002},
        {1, kMaxQueuedShots, 1'000'000},
        {0, kMaxQueuedShots, 0},
    };
    for (const auto& queue : cases) {
        SCOPED_TRACE(testing::Message() << queue.shots << " shots of " << queue.bytes);
        const FifoScene scene(queue.size);
        for (LONG shot = 0; shot < queue.shots * 4 + 8; ++shot) {
            // From here on the queue is full: a write must time out, and the oldest shot, numbered
            // shot - queue.shots, must be intact. One pop then makes room for exactly one more.
            // Four rounds and eight shots lead well past the end of the space.
            if (shot >= queue.shots) {
                ASSERT_RESULT(WriteShot(*scene.writer, shot, queue.bytes), kTimedOut);
                ASSERT_TRUE(IsShot(Peek(*scene.reader, 1).at(0), shot - queue.shots, queue.bytes));
                ASSERT_OK(scene.reader->PopEntries(1));
            }
            ASSERT_OK(WriteShot(*scene.writer, shot, queue.bytes));
        }
    }
}

TEST(Fifo, KeepsMovingWithShotsOfAnySizeWhileOneStaysOnAir) {
    constexpr ULONG kLargest = 200'000;
    const FifoScene scene(3 * kLargest);
    std::mt19937 random(1);
    std::deque<std::pair<LONG, ULONG>> queued;
    for (LONG shot = 0; shot < 2000; ++shot) {
        // About half of the shots are below 200 bytes and the rest go up to 199,999, so large and
        // small ones meet in changing positions. The fixed seed repeats the same order in each
        // run.
        const ULONG bytes = random() % 2 == 0 ? random() % 200 : random() % kLargest;
        while (WriteShot(*scene.writer, shot, bytes) != S_OK) {
            // A write may fail only while two or more shots are queued. The one on air must never
            // block the next, whatever their sizes. This also ends the loop if writing fails for
            // another reason.
            ASSERT_GT(queued.size(), 1U);
            ASSERT_TRUE(IsShot(Peek(*scene.reader, 1).at(0), queued.front().first, queued.front().second));
            ASSERT_OK(scene.reader->PopEntries(1));
            queued.pop_front();
        }
        // Mirrors the queue, so the front is what the reader must see next.
        queued.emplace_back(shot, bytes);
    }
}

TEST(Fifo, WaitsForSpaceUntilTheTimeoutAPopOrTheReadersEnd) {
    FifoScene scene(100);
    ASSERT_OK(WriteShot(*scene.writer, 1, 100));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_RESULT(WriteShot(*scene.writer, 2, 100, 60), kTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    // Of the negative timeouts, -1 waits without end, while this one must return.
    EXPECT_RESULT(WriteShot(*scene.writer, 2, 100, std::numeric_limits<LONG>::min()), kTimedOut);

    const auto writeWhenThereIsSpace = [&] { return WriteShot(*scene.writer, 2, 100, -1); };
    auto written = std::async(std::launch::async, writeWhenThereIsSpace);
    // Still waiting after 100 ms shows that the write is blocked, so the pop below is what lets it
    // finish.
    EXPECT_EQ(written.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_OK(scene.reader->PopEntries(1));
    EXPECT_OK(written.get());

    // Shot 2 fills the queue again, so this write blocks as well. Releasing the reader must wake
    // it with an error and not leave it waiting.
    written = std::async(std::launch::async, writeWhenThereIsSpace);
    EXPECT_EQ(written.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    scene.reader.Release();
    EXPECT_RESULT(written.get(), RPC_E_DISCONNECTED);
}

TEST(Fifo, HasOneReaderAtATime) {
    FifoScene scene(4096);
    ASSERT_OK(WriteShot(*scene.writer, 1, 10));
    ASSERT_OK(WriteShot(*scene.writer, 2, 10));
    ASSERT_OK(scene.reader->PopEntries(1));
    const zel::ZelComPtr<IZelRAMServerFifoMgrEx> manager(scene.target);
    CTitleFifoId id = IdOf(scene.writer);
    // Differs from the real identifier in its high part alone, so a lookup must compare both
    // parts.
    CTitleFifoId unknown{id.Low, id.High + 1};
    zel::ZelComPtr<IUnknown> second;
    EXPECT_RESULT(manager->OpenServerFifo(&id, second.Put()), zel::HResultFromWin32(ERROR_BUSY));
    EXPECT_RESULT(manager->OpenServerFifo(&unknown, second.Put()), zel::kNotFound);

    scene.reader.Release();
    // Once the first reader is gone another may open the queue. It begins with shot 2, because
    // shot 1 was already popped.
    EXPECT_TRUE(IsShot(Peek(*scene.target->OpenFifo(id), 2).at(0), 2, 10));
}

TEST(Fifo, ReportsWhatItHolds) {
    const FifoScene scene(1000);
    for (const ULONG bytes : {400, 100, 250}) {
        ASSERT_OK(WriteShot(*scene.writer, 0, bytes));
    }
    ASSERT_OK(scene.reader->PopEntries(1));
    ULONG shots = 0;
    std::array<LONGLONG, 4> bytes{};
    const zel::ZelComPtr<IZelRAMServerFifoStat> statistics(scene.reader);
    ASSERT_OK(statistics->GetFifoStat(&shots, &bytes[0], &bytes[1], &bytes[2], &bytes[3]));
    EXPECT_EQ(shots, 2U);
    // Popping the 400 leaves 100 + 250 = 350 bytes held and 1000 - 350 = 650 free.
    EXPECT_EQ(bytes, (std::array<LONGLONG, 4>{1000, 350, 650, 250}));
}

TEST(Fifo, ReaderStaysInsideTheMappingWhateverIsScribbled) {
    const FifoScene scene(4096);
    BYTE* space = nullptr;
    ASSERT_OK(scene.writer->GetWriteSpace(64, 64, &space, nullptr, 0));
    ASSERT_OK(scene.writer->CommitWrite(0, 64, &kInfo));
    const auto mappingOf = [](const void* address) {
        MEMORY_BASIC_INFORMATION pages{};
        VirtualQuery(address, &pages, sizeof(pages));
        // RegionSize counts from the address asked about, so the second query starts at the base
        // of the mapping to get its extent from there.
        VirtualQuery(pages.AllocationBase, &pages, sizeof(pages));
        return std::span(static_cast<BYTE*>(pages.BaseAddress), pages.RegionSize);
    };
    const std::span<BYTE> readable = mappingOf(Peek(*scene.reader, 1).at(0).Data);
    // Scribbles through the writer's mapping; volatile keeps the compiler from dropping stores
    // that nothing here reads.
    const std::span words(reinterpret_cast<volatile uint32_t*>(mappingOf(space).data()), readable.size() / 4);

    // Wild values alone would only ever make the count of shots absurd; these also pass for counts, offsets and sizes.
    std::atomic<uint32_t> popped = 0;
    const auto scribble = [&](std::mt19937& random) {
        // popped + 3 stays close to the real number of shots, and the third value lies between 0
        // and twice the size, so about half of those are offsets inside the mapping.
        const std::array<uint32_t, 4> values{static_cast<uint32_t>(random()), popped + 3,
                                             static_cast<uint32_t>(random() % (2 * readable.size())), 0xFFFFFFFF};
        // Half of the writes go to the first 64 words, the others anywhere.
        words[random() % (random() % 2 == 0 ? 64 : words.size())] = values[random() % values.size()];
    };
    // Has a generator of its own, since std::mt19937 may not be shared between threads. The
    // destructor of the jthread asks it to stop and joins it, also when an assertion leaves the
    // test early, before the words and the scene go away.
    const std::jthread duringCalls([&](const std::stop_token& stop) {
        for (std::mt19937 random(2); !stop.stop_requested();) {
            scribble(random);
        }
    });

    std::mt19937 betweenCalls(3);
    const zel::ZelComPtr<IZelRAMServerFifoStat> statistics(scene.reader);
    std::array<CTitleShotFifoEntry, 3> entries{};
    // Counts entries and not turns, so the test cannot pass by having the reader refuse
    // everything.
    for (int seen = 0; seen < 20'000;) {
        scribble(betweenCalls);
        ULONG count = 0;
        // The result is not checked because a refusal is acceptable here; count then stays 0
        // unless the call sets it.
        scene.reader->PeekEntries(entries.size(), entries.data(), &count);
        ASSERT_LE(count, entries.size());
        for (const CTitleShotFifoEntry& entry : std::span(entries).first(count)) {
            ASSERT_GE(entry.Data, readable.data());
            // The size is widened first, so that a huge cb cannot wrap around in 32 bits and pass.
            ASSERT_LE(entry.Data - readable.data() + LONGLONG{entry.cb}, std::ssize(readable));
            ++seen;
        }
        popped += scene.reader->PopEntries(1) == S_OK ? 1 : 0;
        std::array<LONGLONG, 4> bytes{};
        ASSERT_OK(statistics->GetFifoStat(&count, &bytes[0], &bytes[1], &bytes[2], &bytes[3]));
        // The figures may be wrong after the scribbling, but they must stay within what a queue
        // can hold.
        ASSERT_LE(count, kMaxQueuedShots);
        ASSERT_GE(bytes[2], 0);
    }
}

TEST(Fifo, NeedsOneServerAndAClientThatItCanWatch) {
    const auto target = MakeTarget();
    const auto fifos = Create<IZelRAMClientFifoMgr>(zeltk::CLINFO_ZelRAMClientFifoMgr.clsid);
    zel::ZelComPtr<IUnknown> fifo;
    // A client manager without a server cannot create a queue.
    EXPECT_RESULT(fifos->CreateFifo(1, 64, 64, 64, nullptr, fifo.Put()), E_UNEXPECTED);
    EXPECT_RESULT(fifos->AttachServer(nullptr), E_POINTER);
    // Succeeds after the refused null, which therefore did not count as attaching. A second server
    // is refused, even if it is the same one.
    EXPECT_OK(fifos->AttachServer(target.Get()));
    EXPECT_RESULT(fifos->AttachServer(target.Get()), E_UNEXPECTED);

    // An earlier process that had this one's identifier.
    CFifoTicket ticket{.Writer = {GetCurrentProcessId(), 1}, .Reader = {}, .Id = {}};
    const zel::ZelComPtr<IZelRAMServerFifoMgr> manager(target);
    EXPECT_RESULT(manager->CreateFifo(1, 64, &ticket), E_ACCESSDENIED);
    // The same ticket now gives E_INVALIDARG, so the size is judged before the writer.
    EXPECT_RESULT(manager->CreateFifo(1, -1, &ticket), E_INVALIDARG);
}

}  // namespace
}  // namespace zeltest
