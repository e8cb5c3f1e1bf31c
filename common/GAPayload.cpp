/*
 * Builds the analytics report. MakeGAPayload fills a record with one event.
 * CDownloaderGAJSONStruct::ToJson turns the record into a rapidjson object holding only the keys
 * IsKeyWritten accepts. BuildGAReportJson prints that object as indented JSON. The helpers check
 * the form of a measurement id, API secret and client id, compose the collect URL, and format GUID
 * fields as text.
 */
#include "common/GAPayload.h"

#include <cstdio>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "base/Encoding.h"

namespace {

// Copying through the allocator makes the value own its characters, so it outlives the source
// string. The explicit length also keeps embedded NULs.
rapidjson::Value CopyString(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
  return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsAsciiLetter(wchar_t c) { return IsAsciiUpper(c) || (c >= L'a' && c <= L'z'); }

}  // namespace

rapidjson::Value CDownloaderGAJSONStruct::ToJson(rapidjson::Document::AllocatorType& allocator) {
  rapidjson::Value object(rapidjson::kObjectType);
  if (IsKeyWritten("client_id")) {
    object.AddMember("client_id", CopyString(payload_.client_id, allocator), allocator);
  }
  if (IsKeyWritten("user_properties")) {
    rapidjson::Value uid(rapidjson::kObjectType);
    uid.AddMember("value", CopyString(payload_.value, allocator), allocator);
    rapidjson::Value properties(rapidjson::kObjectType);
    // AddMember moves uid into properties and leaves uid null, so uid must not be used again.
    properties.AddMember("uid", uid, allocator);
    object.AddMember("user_properties", properties, allocator);
  }
  if (IsKeyWritten("events")) {
    rapidjson::Value events(rapidjson::kArrayType);
    for (const GAEventRecord& event : payload_.events) {
      rapidjson::Value params(rapidjson::kObjectType);
      params.AddMember("event_category", CopyString(event.event_category, allocator), allocator);
      params.AddMember("event_label", CopyString(event.event_label, allocator), allocator);
      rapidjson::Value element(rapidjson::kObjectType);
      element.AddMember("name", CopyString(event.name, allocator), allocator);
      element.AddMember("params", params, allocator);
      events.PushBack(element, allocator);
    }
    object.AddMember("events", events, allocator);
  }
  return object;
}

GAPayloadRecord MakeGAPayload(const std::string& clientId, const std::string& eventName,
                              const std::string& eventCategory) {
  GAPayloadRecord payload;
  payload.client_id = clientId;
  payload.value = clientId;
  // The client id serves as the client id, the user property value and the event label.
  payload.events.push_back(GAEventRecord{eventName, eventCategory, clientId});
  return payload;
}

std::string BuildGAReportJson(const GAPayloadRecord& payload) {
  rapidjson::Document document;
  CDownloaderGAJSONStruct record(payload);
  // The object's storage comes from the document's allocator, so the document must outlive the
  // value until it is printed.
  rapidjson::Value value = record.ToJson(document.GetAllocator());
  rapidjson::StringBuffer text;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
  value.Accept(writer);
  return std::string(text.GetString(), text.GetSize());
}

std::string ToGAReportText(std::wstring_view text) {
  // The round trip through the ANSI code page reduces the text to what that page can hold, and the
  // result is then encoded as UTF-8.
  return encoding::WideToUtf8(encoding::AnsiToWide(encoding::WideToAnsi(text)));
}

std::wstring BuildGAReportUrl(std::wstring_view host, std::wstring_view measurementId, std::wstring_view apiSecret) {
  std::wstring url = L"https://";
  // The parts are appended as given, with no URL encoding.
  url.append(host).append(L"/mp/collect?measurement_id=").append(measurementId);
  url.append(L"&api_secret=").append(apiSecret);
  return url;
}

bool IsMeasurementIdForm(std::wstring_view id) {
  // Checks form only: "G-" followed by ten uppercase letters or digits, twelve characters in all,
  // as in G-ABC123DEF4.
  if (id.size() != 12 || !id.starts_with(L"G-")) return false;
  for (const wchar_t c : id.substr(2)) {
    if (!IsAsciiUpper(c) && !IsAsciiDigit(c)) return false;
  }
  return true;
}

bool IsApiSecretForm(std::wstring_view secret) {
  // Exactly 22 characters, each an ASCII letter or digit.
  if (secret.size() != 22) return false;
  for (const wchar_t c : secret) {
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
  }
  return true;
}

bool IsValidClientId(std::wstring_view id) {
  // Accepts only ASCII letters, digits and hyphens, and rejects the empty string.
  if (id.empty()) return false;
  for (const wchar_t c : id) {
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != L'-') return false;
  }
  return true;
}

std::wstring FormatClientId(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t (&data4)[8]) {
  char text[40];
  // The 8-4-4-4-12 layout gives 36 characters plus the terminator, which fits the 40-byte buffer.
  std::snprintf(text, sizeof(text), "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(data1),
                static_cast<unsigned>(data2), static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3],
                data4[4], data4[5], data4[6], data4[7]);
  return encoding::AnsiToWide(text);
}
