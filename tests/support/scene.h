#pragma once

// A board, a client and a painted shot in a line each, on the real library:
//
//     Board board;
//     Client client(board);
//     Region title = client.AddRegion({8, 4, 40, 20}, 1);
//     title.Show(Picture::Solid(32, 16, kRed));
//     EXPECT_EQ(board.Render().At(8, 4), kRed);
//
// A step of the scene that the library refuses throws, which fails the test and names the call. A call whose result is
// the subject of the test goes through As<Interface>() instead.

#include "tests/support/results.h"
#include "tests/support/scene/bare_region.h"
#include "tests/support/scene/board.h"
#include "tests/support/scene/calls.h"
#include "tests/support/scene/client.h"
#include "tests/support/scene/picture.h"
#include "tests/support/scene/pixel_types.h"
#include "tests/support/scene/reference_compositor.h"
#include "tests/support/scene/track.h"

namespace zeltest {

// EXPECT_TRUE(Matches(...)) says where two pictures differ by more than the tolerance.
inline testing::AssertionResult Matches(const Picture& actual, const Picture& expected, int tolerance = 0) {
    const std::string difference = DescribeDifference(actual, expected, tolerance);
    return difference.empty() ? testing::AssertionSuccess() : testing::AssertionFailure() << difference;
}

}  // namespace zeltest
