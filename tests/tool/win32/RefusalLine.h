#pragma once
// The log line of a request refused on its TLS attempt: Windows names the refused check and the
// certificate ("certificate refused (…)"), Wine reports a failed channel only ("secure
// connection refused (…)"); either way the WinHTTP error and what was not done close it.

#include <gtest/gtest.h>

#include <string>

inline void ExpectRefusalLine(const std::string& log, const std::string& start, const std::string& ending) {
  const size_t line = log.find(start);
  ASSERT_NE(line, std::string::npos) << log;
  const std::string said = log.substr(line, log.find_first_of("\r\n", line) - line);
  EXPECT_TRUE(said.find("]: certificate refused (") != std::string::npos ||
              said.find("]: secure connection refused (") != std::string::npos)
      << said;
  EXPECT_NE(said.find("; WinHTTP error 12"), std::string::npos) << said;
  EXPECT_TRUE(said.ends_with(ending)) << said;
}
