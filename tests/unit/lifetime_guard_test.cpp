/*
 * Tests LifetimeGuard tokens: a token and its copies report the owner alive until the guard is
 * destroyed or end() is called, and tokens taken after end() report no owner.
 */
#include "platform/app/lifetime_guard.h"

#include <gtest/gtest.h>

#include <memory>

namespace webshell {
namespace {

TEST(LifetimeGuard, TokensSeeTheOwnerUntilItIsDestroyedOrEnded)
{
    auto guard = std::make_unique<LifetimeGuard>();
    const LifetimeGuard::Token early = guard->token();
    const LifetimeGuard::Token copy = early;
    EXPECT_TRUE(early.ownerAlive());
    EXPECT_TRUE(copy.ownerAlive());
    // Destroying the guard must reach tokens that outlive it, including copies.
    guard.reset();
    EXPECT_FALSE(early.ownerAlive());
    EXPECT_FALSE(copy.ownerAlive());

    LifetimeGuard ended;
    const LifetimeGuard::Token token = ended.token();
    ended.end();
    EXPECT_FALSE(token.ownerAlive());
    // A token taken after the end sees no owner either.
    EXPECT_FALSE(ended.token().ownerAlive());
}

} // namespace
} // namespace webshell
