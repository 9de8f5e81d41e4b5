#include "host/headless/key_script.h"

#include <charconv>
#include <map>

#include "cli/quote.h"
#include "platform/cp866.h"
#include "platform/key_codes.h"

namespace {
using Kind = KeyEvent::Kind;

const std::map<std::string_view, KeyEvent>& NamedKeys() {
  static const std::map<std::string_view, KeyEvent> keys = [] {
    std::map<std::string_view, KeyEvent> m = {
        {"Enter", {Kind::Char, key::kEnter}},    {"Esc", {Kind::Char, key::kEsc}},      {"Space", {Kind::Char, key::kSpace}},
        {"Tab", {Kind::Char, key::kTab}},       {"Bksp", {Kind::Char, key::kBackspace}},      {"Up", {Kind::Extended, key::kUp}},
        {"Down", {Kind::Extended, key::kDown}}, {"Left", {Kind::Extended, key::kLeft}}, {"Right", {Kind::Extended, key::kRight}},
        {"Home", {Kind::Extended, key::kHome}}, {"End", {Kind::Extended, key::kEnd}},  {"PgUp", {Kind::Extended, key::kPgUp}},
        {"PgDn", {Kind::Extended, key::kPgDn}}, {"Ins", {Kind::Extended, key::kIns}},  {"Del", {Kind::Extended, key::kDel}},
        {"Break", {Kind::Break, 0}},    {"{", {Kind::Char, '{'}},
    };
    static const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; ++i) m[fkeys[i]] = {Kind::Extended, static_cast<std::uint8_t>(key::kF1 + i)};
    static std::string ctrl[26];
    for (int i = 0; i < 26; ++i) {
      ctrl[i] = std::string("Ctrl-") + static_cast<char>('A' + i);
      m[ctrl[i]] = {Kind::Char, static_cast<std::uint8_t>(i + 1)};
    }
    return m;
  }();
  return keys;
}

bool ParseNumber(std::string_view s, std::uint64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// A snapshot name becomes file names in the snapshot directory, so it may not
// lead out of it, nor hold a character that a listing of file names shows
// as something else (a newline starts what looks like another file).
bool SafeSnapName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// Newlines only lay a key file out: they are dropped inside a token too.
std::string WithoutNewlines(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\n' && c != '\r') out += c;
  return out;
}
}  // namespace

std::optional<KeyScript> ParseKeyScript(std::string_view s, std::string& error) {
  KeyScript script;
  std::uint64_t t = 0;
  bool waitSinceKey = false;
  auto addKey = [&](KeyEvent e) {
    script.keys.push_back({e, t});
    waitSinceKey = false;
  };
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\n' || s[i] == '\r') {
      ++i;
      continue;
    }
    if (s[i] != '{') {
      std::size_t start = i;
      char32_t c = cp866::NextUtf8(s, i);
      int code = cp866::FromUnicode(c);
      if (c == 0xFFFD || code < 0) {
        error = "key script: " + Quoted(s.substr(start, i - start)) + " is not in code page 866";
        return std::nullopt;
      }
      addKey({Kind::Char, static_cast<std::uint8_t>(code)});
      continue;
    }
    // "{{}" types a "{"; any other token runs to the first "}".
    std::size_t close = s.compare(i, 3, "{{}") == 0 ? i + 2 : s.find('}', i + 1);
    if (close == std::string_view::npos) {
      error = "key script: unclosed token at " + Quoted(s.substr(i));
      return std::nullopt;
    }
    const std::string_view raw = s.substr(i + 1, close - i - 1);
    i = close + 1;
    // A snapshot's name is kept as written, so that a newline in it is
    // refused rather than quietly joined up.
    const std::size_t blank = raw.find(' ');
    const bool snap = blank != std::string_view::npos && WithoutNewlines(raw.substr(0, blank)) == "snap";
    const std::string token = snap ? "snap " + std::string(raw.substr(blank + 1)) : WithoutNewlines(raw);
    std::uint64_t n = 0;
    if (auto it = NamedKeys().find(token); it != NamedKeys().end()) {
      addKey(it->second);
    } else if (token.starts_with('#') && ParseNumber(token.substr(1), n) && n <= 255) {
      addKey({Kind::Raw, static_cast<std::uint8_t>(n)});
    } else if (token.starts_with("wait ") && ParseNumber(token.substr(5), n)) {
      if (n > kMaxWaitMs || t + n > kMaxScriptMs) {
        error = "key script: a {wait} is at most " + std::to_string(kMaxWaitMs) + " ms and all of them together " +
                std::to_string(kMaxScriptMs) + " ms: " + Quoted("{" + token + "}");
        return std::nullopt;
      }
      t += n;
      waitSinceKey = true;
    } else if (snap) {
      if (!SafeSnapName(std::string_view(token).substr(5))) {
        error = "key script: snapshot name may not be empty, \".\", \"..\" or hold \"/\" or a control character: " +
                Quoted("{" + token + "}");
        return std::nullopt;
      }
      script.snaps.push_back({token.substr(5), script.keys.size(), waitSinceKey, t});
    } else {
      error = "key script: unknown token " + Quoted("{" + token + "}");
      return std::nullopt;
    }
  }
  return script;
}
