#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <random>

// How long a survival test runs and which dice it throws. scripts/soak sets both.
namespace zeltest {

inline int64_t Setting(const char* variable, int64_t otherwise) {
    const char* text = std::getenv(variable);
    const int64_t value = text != nullptr ? std::stoll(text) : otherwise;
    std::cout << variable << "=" << value << std::endl;
    return value;
}

inline int64_t TrialCount(int64_t brief) {
    return Setting("ZEL_SOAK_COUNT", brief);
}

inline uint32_t TrialSeed() {
    return static_cast<uint32_t>(Setting("ZEL_SOAK_SEED", 1));
}

// The same seed gives the same throws with any standard library. One thread at a time uses it.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_Engine(seed) {}

    uint32_t Any() { return m_Engine(); }
    int Below(size_t limit) { return static_cast<int>(Any() % limit); }
    bool OneIn(int chances) { return Below(chances) == 0; }

    template <class Value>
    Value OneOf(std::initializer_list<Value> values) {
        return values.begin()[Below(values.size())];
    }

    template <class Range>
    auto& Among(Range& range) {
        return range[Below(std::size(range))];
    }

private:
    std::mt19937 m_Engine;
};

}  // namespace zeltest
