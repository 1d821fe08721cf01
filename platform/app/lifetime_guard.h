#pragma once

#include <memory>

namespace webshell {

// Tells a callback that may outlive its owner whether the owner still
// exists. The owner holds the guard; the callback holds a token. Tokens may
// be copied on any thread; the check and the owner's end happen on the main
// loop.
class LifetimeGuard final {
public:
    class Token final {
    public:
        bool ownerAlive() const { return !m_alive.expired(); }

    private:
        friend class LifetimeGuard;
        explicit Token(std::weak_ptr<const bool> alive)
            : m_alive(std::move(alive))
        {
        }

        std::weak_ptr<const bool> m_alive;
    };

    LifetimeGuard() = default;
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    Token token() const { return Token(m_alive); }

    // For an owner whose destructor has work to do after its callbacks must
    // stop finding it.
    void end() { m_alive.reset(); }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace webshell
