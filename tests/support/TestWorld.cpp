/*
 * Gives tests access to the test world. It reads settings from environment variables and puts
 * files into the web server's document root by writing them aside and renaming. It swaps the
 * server's TLS identity for an object's lifetime and builds fault-server addresses. It also sets
 * up the process's diagnostic log once. Appended remembers a file's size when it is made, and Text
 * and Lines return only what was added after that; ServedBy polls those lines until a logged
 * request matches.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "log/Logger.h"
#include "tests/support/TestFiles.h"

namespace testsupport {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give empty text, and callers cannot tell them apart.
  return value ? value : "";
}

std::string RequiredEnvironment(const char* name) {
  const std::string value = Environment(name);
  // EXPECT rather than ASSERT: the test is marked failed but goes on, using the empty value.
  EXPECT_FALSE(value.empty()) << name << " is not set: run the test through the harness";
  return value;
}

std::string WorldPath(const std::string& name) {
#ifdef _WIN32
  // On Windows the name gets "_WIN" appended, so each platform reads its own form of the same
  // path.
  return Environment((name + "_WIN").c_str());
#else
  return Environment(name.c_str());
#endif
}

bool WorldIsUp(std::string& why) {
  // Only these two variables are checked. The first one missing is named in `why`.
  for (const char* name : {"NEXVALE_TEST_WWW", "NEXVALE_TEST_FAULT_PORT"}) {
    if (Environment(name).empty()) {
      why = std::string(name) +
            " is not set: these tests need the loopback servers of the test world (run them through "
            "scripts/test.sh or tests/harness/run-in-namespace.sh)";
      return false;
    }
  }
  return true;
}

void ServeFile(const std::string& name, const std::string& content) {
  // The random suffix gives concurrent calls for the same name different temporary files, so each
  // rename moves a complete file.
  static std::mt19937 random{std::random_device{}()};
  const std::filesystem::path target = std::filesystem::path(WorldPath("NEXVALE_TEST_WWW")) / name;
  std::filesystem::create_directories(target.parent_path());
  const std::filesystem::path temporary = target.string() + ".part" + std::to_string(random());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the rename.
  std::ofstream(temporary, std::ios::binary) << content;
  std::filesystem::rename(temporary, target);
}

namespace {

// Replaces nginx's identity file in one rename, so a handshake reads the old file or the new.
void ShowIdentity(const char* variable) {
  const std::filesystem::path target = WorldPath("NEXVALE_TEST_MAKER_IDENTITY");
  std::ifstream source(std::filesystem::path(WorldPath(variable)), std::ios::binary);
  std::ostringstream bytes;
  bytes << source.rdbuf();
  // A fatal assertion in a void helper returns from ShowIdentity only. The target is then left
  // unchanged, both when the source is missing and when it is empty.
  ASSERT_FALSE(bytes.str().empty()) << variable << " names no identity: run the test through the harness";
  const std::filesystem::path temporary = target.string() + ".part";
  std::ofstream(temporary, std::ios::binary) << bytes.str();
  std::filesystem::rename(temporary, target);
}

}  // namespace

// The constructor shows the untrusted identity and the destructor restores the trusted one, so the
// swap lasts exactly as long as the object.
UntrustedMakerCertificate::UntrustedMakerCertificate() { ShowIdentity("NEXVALE_TEST_UNTRUSTED_IDENTITY"); }

UntrustedMakerCertificate::~UntrustedMakerCertificate() { ShowIdentity("NEXVALE_TEST_TRUSTED_IDENTITY"); }

std::string PatternBytes(std::size_t size) {
  std::string out(size, '\0');
  // The result is always lowercase letters. For example, i = 0 gives 'a', i = 1 gives 'h' and i =
  // 2 gives 'o'.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return out;
}

namespace {

// Every byte other than an ASCII letter or digit becomes % followed by two uppercase hex digits.
// For example, a space becomes %20 and "\r\n" becomes %0D%0A, so any response can travel as one
// path segment.
std::string Percent(const std::string& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string FaultServerUrl(const std::string& pathAndQuery) {
  // If the port variable is unset, the address ends at the colon and the path follows directly.
  return "http://127.0.0.1:" + Environment("NEXVALE_TEST_FAULT_PORT") + pathAndQuery;
}

std::string RangedContent(std::size_t size) {
  std::string out(size, '\0');
  // Only the low 8 bits after the shift are kept, so offset 0 gives byte 0. The bytes must match
  // the fault server's ranged file byte for byte.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(((i * 2654435761ULL) >> 13) & 0xFF);
  return out;
}

std::string ScriptedUrl(const std::string& response, const std::string& action) {
  return FaultServerUrl("/raw/" + Percent(response) + "?" + action);
}

std::wstring DiagnosticLogPath() {
  // Function-local statics make the folder and the logger setup happen on the first call only. The
  // folder then lives until the process ends, so the log stays readable.
  static TempFolder folder(L"request-log");
  static const bool setUp = [] {
    InitLogger(L"nexvale_down.log", folder.path().c_str());
    return true;
  }();
  (void)setUp;
  return folder.path() + L"nexvale_down.log";
}

Appended::Appended(std::wstring path) : path_(std::move(path)) {
  // A missing file gives a start of 0, so once it is created, Text returns all of it.
  start_ = PathExists(path_) ? ReadFileBytes(path_).size() : 0;
}

std::string Appended::Text() const {
  if (!PathExists(path_)) return {};
  const std::string all = ReadFileBytes(path_);
  // A file that has shrunk below the remembered size gives empty text.
  return all.size() > start_ ? all.substr(start_) : std::string();
}

std::vector<std::string> Appended::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(Text());
  for (std::string line; std::getline(in, line);) {
    // A trailing carriage return is dropped, so CRLF and LF logs compare alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ServedBy(const Appended& portsLog, const std::string& method, const std::string& uri) {
  // nginx logs a request after answering it, so the client may be a moment ahead of the log.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    std::vector<std::string> ports;
    for (const std::string& line : portsLog.Lines()) {
      std::istringstream fields(line);
      std::string address, loggedMethod, loggedUri;
      // Fields are split on whitespace: address, method, then URI. A shorter line leaves the
      // missing fields empty.
      fields >> address >> loggedMethod >> loggedUri;
      if (loggedMethod == method && loggedUri == uri) ports.push_back(address);
    }
    // Each pass rereads every appended line, so the result holds all matches at that moment. It
    // returns on the first non-empty result, or empty once the deadline has passed, polling every
    // 50 ms.
    if (!ports.empty() || std::chrono::steady_clock::now() > deadline) return ports;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace testsupport
