/*
 * Tests a request-header set whose Text() writes each name and value as a "Name: value\r\n" line,
 * ordered by the bytes of the names. Add keeps the first value given for a name and returns false
 * for input that would break that text. AddDefaults fills in four default headers and leaves any
 * name already added alone, so the order of Add and AddDefaults calls does not change the output.
 */
#include <gtest/gtest.h>

#include "tool/HttpHeaderSet.h"

namespace {

const std::string kDefaultAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/80.0.4044.92 Safari/537.36";

// With only the defaults, the order is plain to see: "Accept" comes before "Accept-Language"
// because a prefix sorts first.
TEST(HttpHeaderSet, DefaultsAreWrittenInByteOrderOfTheirNames) {
  CHttpHeader headers;
  headers.AddDefaults();
  EXPECT_EQ(headers.Text(),
            "Accept: */*\r\n"
            "Accept-Language: zh-CN,zh;q=0.9\r\n"
            "Connection: Keep-Alive\r\n"
            "User-Agent: " +
                kDefaultAgent + "\r\n");
}

TEST(HttpHeaderSet, AddedNamesTakeTheirSortedPlaceAndTheFirstValueStays) {
  CHttpHeader headers;
  EXPECT_TRUE(headers.Add("User-Agent", "Probe/1.0"));
  EXPECT_TRUE(headers.Add("X-Trace", "1"));
  EXPECT_TRUE(headers.Add("Content-Type", "text/plain"));
  headers.AddDefaults();
  EXPECT_TRUE(headers.Add("X-Trace", "2"));  // already present: keeps "1"
  // Byte order: upper case before lower case, so "X-Trace" sorts before "accept".
  EXPECT_TRUE(headers.Add("accept", "lower"));
  EXPECT_EQ(headers.Text(),
            "Accept: */*\r\n"
            "Accept-Language: zh-CN,zh;q=0.9\r\n"
            "Connection: Keep-Alive\r\n"
            "Content-Type: text/plain\r\n"
            "User-Agent: Probe/1.0\r\n"
            "X-Trace: 1\r\n"
            "accept: lower\r\n");
}

TEST(HttpHeaderSet, RefusesHeadersThatWouldBreakTheHeaderText) {
  CHttpHeader headers;
  const std::pair<const char*, const char*> refused[] = {
      {"", "value"}, {"Name", ""}, {"Na\r\nme", "v"}, {"Name", "v\r\nInjected: 1"}, {"Name", "v\n"}, {"Na:me", "v"},
  };
  // Each pair is refused on its own account: an empty name or value, a CR or LF in either one, or
  // a colon in the name. Since none of them is stored, Text() stays empty.
  for (const auto& [name, value] : refused) {
    EXPECT_FALSE(headers.Add(name, value)) << name << " / " << value;
  }
  EXPECT_EQ(headers.Text(), "");
}

}  // namespace
