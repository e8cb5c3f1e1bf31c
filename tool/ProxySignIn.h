#pragma once
// The sign-ins the user gave for proxies during this run, kept in memory only (never written to
// disk or to the log), so one answer serves every later connection through the same proxy.

#include <optional>
#include <string>

namespace proxysignin {

struct Credentials {
  std::string user_name;  // UTF-8, as Basic authentication sends them
  std::string password;
};

// Any thread. `proxy` is "host:port"; a later sign-in for the same proxy replaces the earlier.
void Keep(const std::string& proxy, Credentials credentials);
// The sign-in kept for `proxy`, if the user gave one.
std::optional<Credentials> Kept(const std::string& proxy);

// The user name as the user typed it into a credential prompt for `target`: some prompts complete
// a bare name as "target\name", which the proxy does not know; a domain the user typed stays.
std::string TypedUserName(const std::string& given, const std::string& target);

}  // namespace proxysignin
