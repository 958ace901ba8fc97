#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// Walks over regions and names. The board's callbacks run in the middle of them and may call back into the target, so
// the list is read anew at each step and its element is kept alive for the step.
namespace zeltv {

template <class Element, class Step>
void WalkForward(const std::vector<std::shared_ptr<Element>>& list, Step step) {
    for (size_t i = 0; i < list.size(); ++i) {
        step(*std::shared_ptr<Element>(list[i]));
    }
}

// In this direction, an element may leave the list during its own step.
template <class Element, class Step>
void WalkBackward(const std::vector<std::shared_ptr<Element>>& list, Step step) {
    for (size_t left = list.size(); left > 0; left = std::min(left - 1, list.size())) {
        step(*std::shared_ptr<Element>(list[left - 1]));
    }
}

}  // namespace zeltv
