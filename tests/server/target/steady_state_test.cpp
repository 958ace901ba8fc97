#include <atomic>
#include <cstdlib>
#include <list>

#include "tests/support/import_redirect.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

std::atomic<int> allocations = 0;

void* CountedAllocation(size_t bytes) {
    ++allocations;
    return std::malloc(bytes);
}

void* CountedAlignedAllocation(size_t bytes, size_t alignment) {
    ++allocations;
    return _aligned_malloc(bytes, alignment);
}

TEST(SteadyState, FrameCallAllocatesNothing) {
    Board board(VideoFormat{}.InBands(2));
    board.SetSound();
    const Client client(board);
    const Region video = client.AddRegion({0, 0, 64, 48}, 1);
    const Region title = client.AddRegion({8, 8, 40, 40}, 2);
    title.Name(L"a name that is too long for a string to hold in place");

    std::list<CImportRedirect> redirects;
    for (const wchar_t* dll : {L"ZelTavrix.dll", L"ZelToolkit.dll", L"ZelConvertImage.dll"}) {
        redirects.emplace_back(dll, "malloc", &CountedAllocation);
        redirects.emplace_back(dll, "_aligned_malloc", &CountedAlignedAllocation);
    }
    // The title comes and goes, and is smaller than its region.
    LONG shot = 0;
    const auto allocationsOfTenFrames = [&] {
        for (const LONG end = shot + 10; shot < end; ++shot) {
            video.Show(Picture::Pattern(64, 48), {.number = shot, .type = TitleShotDataType_UYVY});
            title.Show(Picture::Pattern(16, 16), {.number = shot, .alpha = shot % 3 * 100});
        }
        allocations = 0;
        board.RenderFrames(10);
        return allocations.load();
    };

    EXPECT_GT(allocationsOfTenFrames(), 0);
    for (const Output output : {Output::kComposed, Output::kPassThrough, Output::kCells}) {
        board.Prefer(output);
        EXPECT_EQ(allocationsOfTenFrames(), 0) << "output " << static_cast<int>(output);
    }
    board.Prefer(Output::kComposed);
    board.SetDeviceSize(40, 30);
    allocationsOfTenFrames();
    EXPECT_EQ(allocationsOfTenFrames(), 0);
}

}  // namespace
}  // namespace zeltest
