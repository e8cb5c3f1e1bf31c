/*
 * Turns the preview's command-line words into a PreviewRequest. ParseArguments reads them as
 * option and value pairs. Numbers go through WholeNumber with each option's range, and each
 * --state value goes through ParseState, which matches progress by hand and the other names
 * against kNamedStates. The first problem stops parsing and leaves its message in error, with ok
 * false.
 */
#include "Window/preview/PreviewRequest.h"

#include <optional>

namespace preview {
namespace {

// A whole decimal number within [low, high], or nothing.
std::optional<int> WholeNumber(const std::wstring& text, int low, int high) {
  // At most four digits and no sign, so the value stays under 10,000 before the range check and
  // cannot overflow.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// takesControl marks the states written NAME=CONTROL; the rest are a bare NAME.
struct NamedState {
  const wchar_t* name;
  StateKind kind;
  bool takesControl;
};

const NamedState kNamedStates[] = {
    {L"hot", StateKind::kHot, true},           {L"pushed", StateKind::kPushed, true},
    {L"disabled", StateKind::kDisabled, true}, {L"panel", StateKind::kPanel, false},
    {L"error", StateKind::kError, false},      {L"tip", StateKind::kTip, false},
    {L"finish", StateKind::kFinish, false},    {L"waiting", StateKind::kWaiting, false},
};

std::optional<StateChange> ParseState(const std::wstring& text, std::wstring& error) {
  // Only the first '=' splits, so "hot=a=b" names control "a=b". Without any '=', value is empty.
  const size_t equals = text.find(L'=');
  const std::wstring name = text.substr(0, equals);
  const std::wstring value = equals == std::wstring::npos ? L"" : text.substr(equals + 1);
  // progress takes a number, so it is matched before the table. "progress" alone gives an empty
  // value, which WholeNumber refuses.
  if (name == L"progress") {
    const auto percent = WholeNumber(value, 0, 100);
    if (!percent) {
      error = L"progress takes a percent from 0 to 100: " + text;
      return std::nullopt;
    }
    return StateChange{StateKind::kProgress, L"", *percent};
  }
  for (const NamedState& state : kNamedStates) {
    if (name != state.name) continue;
    // Both "hot" and "hot=" are refused here, while for a bare state even an empty "panel=" is
    // refused below.
    if (state.takesControl && value.empty()) {
      error = L"the state names a control: " + text;
      return std::nullopt;
    }
    if (!state.takesControl && equals != std::wstring::npos) {
      error = L"the state takes no value: " + text;
      return std::nullopt;
    }
    return StateChange{state.kind, value, 0};
  }
  error = L"unknown state: " + text;
  return std::nullopt;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::wstring>& arguments) {
  ParsedArguments parsed;
  PreviewRequest& request = parsed.request;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& option = arguments[i];
    // Every option takes the next word as its value. A last word without one, whether a known
    // option or not, therefore ends with a missing-value error.
    if (i + 1 == arguments.size()) {
      parsed.error = L"missing value after " + option;
      return parsed;
    }
    const std::wstring& value = arguments[++i];
    // A repeated option keeps its last value, except --state, whose changes accumulate in
    // command-line order.
    if (option == L"--window") {
      request.window = value;
    } else if (option == L"--language") {
      request.language = value;
    } else if (option == L"--page") {
      const auto page = WholeNumber(value, 0, 99);
      if (!page) {
        parsed.error = L"--page takes a page number: " + value;
        return parsed;
      }
      request.page = *page;
    } else if (option == L"--state") {
      const auto state = ParseState(value, parsed.error);
      if (!state) return parsed;
      request.states.push_back(*state);
    } else if (option == L"--dpi") {
      const auto dpi = WholeNumber(value, 48, 480);
      if (!dpi) {
        parsed.error = L"--dpi takes a display's DPI from 48 to 480: " + value;
        return parsed;
      }
      request.dpi = *dpi;
    } else if (option == L"--png") {
      request.output = value;
    } else {
      parsed.error = L"unknown option " + option;
      return parsed;
    }
  }
  // language defaults to English, so this fails when --window is absent or when --language is
  // given an empty value.
  if (request.window.empty() || request.language.empty()) {
    parsed.error = L"--window names the skin to show";
    return parsed;
  }
  // ok is set only here; each early return leaves it false, with the request holding what was
  // parsed so far.
  parsed.ok = true;
  return parsed;
}

const wchar_t* Usage() {
  return L"usage: skin_preview --window NAME [--language NAME] [--page N] [--state STATE]... [--dpi DPI] [--png FILE]\n"
         L"  NAME: main, WinMessageBox or WinStopInstallBox (\"_rtl\" is chosen by the language)\n"
         L"  STATE: progress=PERCENT, hot=CONTROL, pushed=CONTROL, disabled=CONTROL, panel, error, tip, finish\n"
         L"  DPI: the display's, 96 for 100 %, 144 for 150 %, 192 for 200 %\n";
}

}  // namespace preview
