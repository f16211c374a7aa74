// Runs only inside run-with-keyring.sh: the stand-in prompter against the real keyring daemon.
#include "PrivateKeyring.h"

#include <gtest/gtest.h>

using QuorvelTest::PrivateKeyring;

namespace {

TEST(PrivateKeyring, LocksAndUnlocksTheKeyringThroughItsPrompt)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    ASSERT_TRUE(keyring.lockCollection());

    EXPECT_FALSE(keyring.unlock(PrivateKeyring::Answer::dismiss)) << "a dismissed prompt leaves it locked";
    EXPECT_TRUE(keyring.isLocked());
    EXPECT_EQ(keyring.prompts(), 1);

    EXPECT_TRUE(keyring.unlock(PrivateKeyring::Answer::password));
    EXPECT_FALSE(keyring.isLocked());
    EXPECT_EQ(keyring.prompts(), 2);
}

} // namespace
