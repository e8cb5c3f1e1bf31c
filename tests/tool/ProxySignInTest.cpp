// The sign-ins kept for proxies, and the user name a credential prompt hands back.

#include "tool/ProxySignIn.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxySignIn, ThePromptsCompletionOfABareNameIsTakenOffAndATypedDomainStays) {
  const struct {
    const char* given;
    const char* kept;
  } cases[] = {
      {"127.0.0.1:3129\\bob", "bob"},  // completed by the prompt with its target
      {"CORP\\bob", "CORP\\bob"},      // a domain the user typed
      {"bob@corp.example", "bob@corp.example"},
      {"bob", "bob"},
      {"127.0.0.1:3129\\", "127.0.0.1:3129\\"},  // nothing behind the target: left as given
      {"127.0.0.1:31290\\bob", "127.0.0.1:31290\\bob"},
  };
  for (const auto& c : cases) EXPECT_EQ(proxysignin::TypedUserName(c.given, "127.0.0.1:3129"), c.kept) << c.given;
}

TEST(ProxySignIn, ALaterSignInForTheSameProxyReplacesTheEarlierAndOthersStayApart) {
  EXPECT_FALSE(proxysignin::Kept("proxy.example:8080"));
  proxysignin::Keep("proxy.example:8080", {"ann", "first"});
  proxysignin::Keep("proxy.example:8080", {"ann", "second"});
  proxysignin::Keep("other.example:3128", {"bob", "third"});
  ASSERT_TRUE(proxysignin::Kept("proxy.example:8080"));
  EXPECT_EQ(proxysignin::Kept("proxy.example:8080")->password, "second");
  EXPECT_EQ(proxysignin::Kept("other.example:3128")->user_name, "bob");
  EXPECT_FALSE(proxysignin::Kept("proxy.example:3128"));
}

}  // namespace
