#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// Walks over regions and names. The board's callbacks run in the middle of them and may call back into the target, so
// the list is read anew at each step and its element is kept alive for the step. A place that is empty is passed over.
namespace zeltv {

template <class Element, class Step>
void WalkForward(const std::vector<std::shared_ptr<Element>>& list, Step step) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]) {
            step(*std::shared_ptr<Element>(list[i]));
        }
    }
}

// In this direction, an element may leave the list during its own step.
template <class Element, class Step>
void WalkBackward(const std::vector<std::shared_ptr<Element>>& list, Step step) {
    for (size_t left = list.size(); left > 0; left = std::min(left - 1, list.size())) {
        if (list[left - 1]) {
            step(*std::shared_ptr<Element>(list[left - 1]));
        }
    }
}

// In order of the keys. An element may be added or leave the map during any step.
template <class Key, class Element, class Step>
void WalkInOrder(const std::map<Key, std::shared_ptr<Element>>& map, Step step) {
    for (auto next = map.begin(); next != map.end();) {
        const auto [key, element] = *next;
        step(*element);
        next = map.upper_bound(key);
    }
}

}  // namespace zeltv
