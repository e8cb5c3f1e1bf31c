/*
 * Keeps proxy sign-ins in a process-wide map from "host:port" to credentials, guarded by one mutex
 * so Keep and Kept may run on any thread.
 */
#include "tool/ProxySignIn.h"

#include <map>
#include <mutex>

namespace proxysignin {

namespace {

std::mutex g_mutex;
std::map<std::string, Credentials>& Store() {
  static auto* const store = new std::map<std::string, Credentials>();  // lives as long as the process
  return *store;
}

}  // namespace

void Keep(const std::string& proxy, Credentials credentials) {
  std::lock_guard lock(g_mutex);
  Store()[proxy] = std::move(credentials);
}

std::optional<Credentials> Kept(const std::string& proxy) {
  std::lock_guard lock(g_mutex);
  const auto found = Store().find(proxy);
  if (found == Store().end()) return std::nullopt;
  return found->second;
}

std::string TypedUserName(const std::string& given, const std::string& target) {
  // With target "proxy", "proxy\bob" gives "bob", while "proxy\" alone and "corp\bob" stay as
  // given.
  const std::string completed = target + "\\";
  if (given.size() > completed.size() && given.compare(0, completed.size(), completed) == 0)
    return given.substr(completed.size());
  return given;
}

}  // namespace proxysignin
