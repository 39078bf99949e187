#include "platform/ini.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

struct Line {
  std::string text;  // without its line end
  std::string eol;   // "\r\n", "\n", "\r", or "" for a last line without one
};

struct Document {
  std::vector<Line> lines;
  std::string eol = "\r\n";  // for new lines: the file's first line end
};

// A GBK trail byte: never a blank, a line end, '=' or ';', but ']' (and
// ASCII letters) can be one, so scans step over whole pairs.
bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// The length of the character at i: 2 for a GBK pair, else 1.
size_t CharLength(std::string_view s, size_t i) {
  return IsGbkLead(s[i]) && i + 1 < s.size() && IsGbkTrail(static_cast<unsigned char>(s[i + 1])) ? 2 : 1;
}

// The first c that is a character of its own, not the trail byte of a pair.
size_t FindChar(std::string_view s, char c, size_t from = 0) {
  for (size_t i = from; i < s.size(); i += CharLength(s, i)) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

bool Load(const std::string& path, Document& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string all = ss.str();
  bool eolSeen = false;
  size_t begin = 0;
  size_t i = 0;
  // CR LF, a lone LF and a lone CR each end a line.
  while (i < all.size()) {
    if (all[i] != '\r' && all[i] != '\n') {
      i += CharLength(all, i);
      continue;
    }
    const size_t eolLength = all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n' ? 2 : 1;
    doc.lines.push_back({all.substr(begin, i - begin), all.substr(i, eolLength)});
    if (!eolSeen) doc.eol = doc.lines.back().eol;
    eolSeen = true;
    i += eolLength;
    begin = i;
  }
  if (begin < all.size()) doc.lines.push_back({all.substr(begin), ""});
  return true;
}

bool Save(const std::string& path, const Document& doc) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const Line& line : doc.lines) out << line.text << line.eol;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Inserts a new line at index at, ending the line before it first when that
// was the file's last line without a line end.
void InsertLine(Document& doc, size_t at, std::string text) {
  if (at > 0 && doc.lines[at - 1].eol.empty()) doc.lines[at - 1].eol = doc.eol;
  doc.lines.insert(doc.lines.begin() + static_cast<long>(at), Line{std::move(text), doc.eol});
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match ignoring the case of ASCII letters only: the bytes of a GBK
// pair are compared as they stand (說 and 誇 differ only in the case their
// trail bytes would have as letters).
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t n = CharLength(a, i);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i += n;
  }
  return true;
}

// The section name of a "[name]" line.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = FindChar(line, ']', 1);
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line; comments and blank lines are not.
bool EntryOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  size_t eq = FindChar(t, '=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

// Index of the section's header line, or -1.
long FindSection(const Document& doc, std::string_view section) {
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    std::string_view name;
    if (SectionOf(doc.lines[i].text, name) && SameName(name, section)) return static_cast<long>(i);
  }
  return -1;
}

// One past the section's last line (the next header or the end).
size_t SectionEnd(const Document& doc, size_t header) {
  size_t i = header + 1;
  std::string_view name;
  while (i < doc.lines.size() && !SectionOf(doc.lines[i].text, name)) ++i;
  return i;
}

long FindKey(const Document& doc, std::string_view section, std::string_view key) {
  long h = FindSection(doc, section);
  if (h < 0) return -1;
  size_t end = SectionEnd(doc, static_cast<size_t>(h));
  for (size_t i = static_cast<size_t>(h) + 1; i < end; ++i) {
    std::string_view k, v;
    if (EntryOf(doc.lines[i].text, k, v) && SameName(k, key)) return static_cast<long>(i);
  }
  return -1;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// The value of key in section (names as asked for, blanks around them
// dropped); false when the file, the section or the key is missing.
bool Lookup(const std::string& path, std::string_view section, std::string_view key, std::string* value) {
  Document doc;
  if (!Load(path, doc)) return false;
  long i = FindKey(doc, Trim(section), Trim(key));
  if (i < 0) return false;
  std::string_view k, v;
  EntryOf(doc.lines[static_cast<size_t>(i)].text, k, v);
  *value = Unquote(v);
  return true;
}

}  // namespace

std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view def) {
  std::string value;
  if (Lookup(path, section, key, &value)) return value;
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
  return std::string(def);
}

int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int def) {
  std::string v;
  if (!Lookup(path, section, key, &v) || v.empty()) return def;
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;  // saturate; the value wraps like a 32-bit word
  }
  if (negative) n = -n;
  return static_cast<int>(static_cast<unsigned int>(n));
}

std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path,
                                                                std::string_view section) {
  std::vector<std::pair<std::string, std::string>> out;
  Document doc;
  if (!Load(path, doc)) return out;
  long h = FindSection(doc, Trim(section));
  if (h < 0) return out;
  size_t end = SectionEnd(doc, static_cast<size_t>(h));
  for (size_t i = static_cast<size_t>(h) + 1; i < end; ++i) {
    std::string_view k, v;
    if (EntryOf(doc.lines[i].text, k, v)) out.emplace_back(std::string(k), Unquote(v));
  }
  return out;
}

namespace {

// Names and values that a line of the file can hold as they stand: a line
// break would start new lines (other keys or sections) and a '=' in a key or
// a ']' in a section name would be read back differently. Only the bytes
// that stand as characters of their own count, not the trail bytes of pairs.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  auto oneLine = [](std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; };
  return oneLine(section) && oneLine(key) && oneLine(value) &&
         FindChar(section, ']') == std::string_view::npos && !key.empty() &&
         FindChar(key, '=') == std::string_view::npos && key.front() != ';' && key.front() != '[';
}

}  // namespace

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (!Writable(section, key, value)) return false;
  Document doc;
  Load(path, doc);
  long i = FindKey(doc, section, key);
  if (i >= 0) {
    // Keep the key as the file spells it.
    std::string_view k, v;
    EntryOf(doc.lines[static_cast<size_t>(i)].text, k, v);
    std::string kept(k);
    kept.push_back('=');
    kept.append(value);
    doc.lines[static_cast<size_t>(i)].text = std::move(kept);
    return Save(path, doc);
  }
  std::string entry(key);
  entry.push_back('=');
  entry.append(value);
  long h = FindSection(doc, section);
  if (h < 0) {
    InsertLine(doc, doc.lines.size(), "[" + std::string(section) + "]");
    InsertLine(doc, doc.lines.size(), std::move(entry));
  } else {
    // After the section's last entry, ahead of any blank lines that end it.
    size_t at = SectionEnd(doc, static_cast<size_t>(h));
    while (at > static_cast<size_t>(h) + 1 && Trim(doc.lines[at - 1].text).empty()) --at;
    InsertLine(doc, at, std::move(entry));
  }
  return Save(path, doc);
}

bool IniWriteInt(const std::string& path, std::string_view section, std::string_view key, int value) {
  return IniWriteString(path, section, key, std::to_string(value));
}

bool IniDeleteKey(const std::string& path, std::string_view section, std::string_view key) {
  Document doc;
  if (!Load(path, doc)) return true;
  long i = FindKey(doc, Trim(section), Trim(key));
  if (i < 0) return true;
  doc.lines.erase(doc.lines.begin() + i);
  return Save(path, doc);
}

}  // namespace platform
