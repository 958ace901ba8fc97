#pragma once

#include <utility>

namespace zel {

// Runs an action on every way out of a scope, unless it is dismissed first.
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : m_Action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() {
        if (m_bArmed) {
            m_Action();
        }
    }

    void Dismiss() { m_bArmed = false; }

private:
    Action m_Action;
    bool m_bArmed = true;
};

}  // namespace zel
