// The bencode codec and the state record decoded from it.

#include <gtest/gtest.h>

#include "download/http/bencode.h"
#include "download/http/error.h"
#include "download/http/state_file.h"

namespace httpdl {
namespace {

TEST(Bencode, EncodesKeysInAscendingByteOrder) {
  bencode::value dict = bencode::value::make_dictionary();
  dict.set("zeta", bencode::value::make_integer(-5));
  // The explicit length keeps the embedded NUL, so the value has three bytes and its encoded
  // length prefix is 3.
  dict.set("Alpha", bencode::value::make_string(std::string("a\0b", 3)));
  bencode::value list = bencode::value::make_list();
  list.append(bencode::value::make_integer(0));
  list.append(bencode::value::make_string(""));
  dict.set("m", list);
  dict.set("zeta", bencode::value::make_integer(7));  // replaced, not repeated
  const std::string text = bencode::encode(dict);
  // Keys come out sorted by raw byte, so "Alpha" with its uppercase A precedes "m" and "zeta"; the
  // length 33 is passed because the NUL inside the literal would otherwise end it after "a".
  EXPECT_EQ(text, std::string("d5:Alpha3:a\0b1:mli0e0:e4:zetai7ee", 33));

  bencode::value back;
  // decode returns an error code that is empty on success, so ASSERT_FALSE means the text was
  // accepted; re-encoding must then reproduce it byte for byte.
  ASSERT_FALSE(bencode::decode(text, back));
  EXPECT_EQ(bencode::encode(back), text);
}

// Both ends of the signed 64-bit range decode exactly; one past either end is among the refused
// cases below.
TEST(Bencode, IntegerLimits) {
  bencode::value v;
  ASSERT_FALSE(bencode::decode("i9223372036854775807e", v));
  EXPECT_EQ(v.integer(), INT64_MAX);
  ASSERT_FALSE(bencode::decode("i-9223372036854775808e", v));
  EXPECT_EQ(v.integer(), INT64_MIN);
}

TEST(Bencode, RefusesMalformedInput) {
  const char* const cases[] = {
      "",                       // nothing
      "i12",                    // unterminated integer
      "ie",                     // no digits
      "i-0e",                   // negative zero
      "i012e",                  // leading zero
      "i9223372036854775808e",  // beyond 64 bits
      "i-9223372036854775809e",
      "i99999999999999999999999e",
      "5:abc",                      // length past the end
      "99999999999999999999999:a",  // length that overflows
      "01:a",                       // leading zero in a length
      "3abc",                       // no colon
      "l",                          // unterminated list
      "d3:keye",                    // key without value
      "di1ei2ee",                   // key that is not a string
      "d1:bi1e1:ai2ee",             // keys out of order
      "d1:ai1e1:ai2ee",             // repeated key
      "e",                          // stray end
      "i1ei2e",                     // trailing value
      "x",                          // unknown type
  };
  // Every form of bad input is reported with the same invalid_entry_type code, and the streamed
  // text names the case that failed.
  for (const char* text : cases) {
    bencode::value v;
    EXPECT_EQ(bencode::decode(text, v), make_error_code(errors::invalid_entry_type)) << '"' << text << '"';
  }
}

TEST(Bencode, NestingLimit) {
  bencode::value v;
  // kMaxDepth nested empty lists followed by as many closers decode; wrapping them in one more
  // list crosses the limit, and decode then returns an error, which EXPECT_TRUE checks.
  const std::string allowed = std::string(bencode::kMaxDepth, 'l') + std::string(bencode::kMaxDepth, 'e');
  EXPECT_FALSE(bencode::decode(allowed, v));
  const std::string deeper = 'l' + allowed + 'e';
  EXPECT_TRUE(bencode::decode(deeper, v));
  // Deep input fails at the limit instead of exhausting anything.
  EXPECT_TRUE(bencode::decode(std::string(1000000, 'l'), v));
}

// A consistent record: 100000 bytes in pieces of 16384 need ceil(100000 / 16384) = 7 pieces, and 7
// pieces need ceil(7 / 8) = 1 bitfield byte.
download_state Sample() {
  download_state state;
  state.file_size = 100000;
  state.final_url = "https://dl.nexvale.example/a/setup.exe?x=1";
  state.requested_url = "https://dl.nexvale.example/latest";
  state.piece_size = 16384;
  state.piece_num = 7;
  state.bitfield = std::string("\xFC", 1);
  return state;
}

TEST(StateFile, EncodesTheRecordAndReadsItBack) {
  const std::string text = encode_download_state(Sample());
  // The fields appear in ascending key order, with length prefixes 42 and 33 for the two
  // addresses; the sample sets no validator, and the text has no validator key.
  EXPECT_EQ(text,
            "d8:bitfield1:\xFC"
            "9:file_sizei100000e9:final_url42:https://dl.nexvale.example/a/setup.exe?x=1"
            "9:piece_numi7e10:piece_sizei16384e13:requested_url33:https://dl.nexvale.example/latest"
            "e");
  download_state back;
  ASSERT_FALSE(decode_download_state(text, back));
  EXPECT_EQ(encode_download_state(back), text);
  EXPECT_TRUE(is_consistent(back));
}

TEST(StateFile, OlderRecordsWithoutTheRequestedAddressOrVersionAreRead) {
  download_state back;
  // Fields set before decoding must be reset when the record lacks them, not kept from the earlier
  // contents.
  back.requested_url = "left over";
  back.validator = "left over";
  ASSERT_FALSE(
      decode_download_state("d8:bitfield0:9:file_sizei0e9:final_url0:9:piece_numi0e10:piece_sizei16384ee", back));
  EXPECT_EQ(back.requested_url, "");
  EXPECT_EQ(back.validator, "");
  // An empty file with zero pieces, an empty bitfield and the smallest piece size is itself
  // consistent.
  EXPECT_TRUE(is_consistent(back));
}

TEST(StateFile, TheFilesVersionIsKeptWhenKnown) {
  download_state state = Sample();
  state.validator = "\"5f1-93a80\"";
  const std::string text = encode_download_state(state);
  // The validator's length prefix of 11 counts its two quote characters, and its key sorts after
  // requested_url, so it is the last entry before the closing e.
  EXPECT_NE(text.find("9:validator11:\"5f1-93a80\"e"), std::string::npos) << text;
  download_state back;
  ASSERT_FALSE(decode_download_state(text, back));
  EXPECT_EQ(back.validator, state.validator);
}

TEST(StateFile, UndecodableRecordsAreTheEngineError) {
  const std::string good = encode_download_state(Sample());
  struct Case {
    const char* what;
    std::string text;
  };
  // Trailing bytes, including a complete second record, make the whole text undecodable;
  // requested_url and validator may be absent, but when present they must be strings, like the
  // required fields.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"cut in a string", good.substr(0, 20)},
      {"trailing bytes", good + "x"},
      {"second record", good + good},
      {"not a dictionary", "li1ee"},
      {"missing bitfield", "d9:file_sizei0e9:final_url0:9:piece_numi0e10:piece_sizei16384ee"},
      {"size as a string", "d8:bitfield0:9:file_size1:09:final_url0:9:piece_numi0e10:piece_sizei16384ee"},
      {"url as an integer", "d8:bitfield0:9:file_sizei0e9:final_urli0e9:piece_numi0e10:piece_sizei16384ee"},
      {"requested_url as an integer",
       "d8:bitfield0:9:file_sizei0e9:final_url0:9:piece_numi0e10:piece_sizei16384e13:requested_urli1ee"},
      {"validator as an integer",
       "d8:bitfield0:9:file_sizei0e9:final_url0:9:piece_numi0e10:piece_sizei16384e9:validatori1ee"},
  };
  for (const Case& c : cases) {
    download_state state;
    EXPECT_EQ(decode_download_state(c.text, state), make_error_code(errors::invalid_entry_type)) << c.what;
  }
}

TEST(StateFile, LyingRecordsAreInconsistent) {
  struct Case {
    const char* what;
    void (*change)(download_state&);
  };
  // Each case breaks one rule of the sample, such as 6 or 8 pieces where the sizes need exactly 7,
  // or a bitfield of zero or two bytes where 7 pieces need one.
  const Case cases[] = {
      {"negative size", [](download_state& s) { s.file_size = -1; }},
      {"piece too small", [](download_state& s) { s.piece_size = 16383; }},
      {"piece too large",
       [](download_state& s) {
         // The piece count is set to 1 so that the only broken rule is the piece size above 16
         // MiB; the 16383 case shows the smallest allowed size is 16384.
         s.piece_size = 16 * 1024 * 1024 + 1;
         s.piece_num = 1;
       }},
      {"zero piece", [](download_state& s) { s.piece_size = 0; }},
      {"too few pieces", [](download_state& s) { s.piece_num = 6; }},
      {"too many pieces", [](download_state& s) { s.piece_num = 8; }},
      {"huge piece count", [](download_state& s) { s.piece_num = INT64_MAX; }},
      {"short bitfield", [](download_state& s) { s.bitfield.clear(); }},
      {"long bitfield", [](download_state& s) { s.bitfield += '\0'; }},
      {"huge size", [](download_state& s) { s.file_size = INT64_MAX; }},
  };
  // Checking the untouched sample first ensures each failure below comes from its own change.
  ASSERT_TRUE(is_consistent(Sample()));
  for (const Case& c : cases) {
    download_state state = Sample();
    c.change(state);
    EXPECT_FALSE(is_consistent(state)) << c.what;
  }
}

}  // namespace
}  // namespace httpdl
