#include "platform/ini.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace platform {
namespace {

struct Line {
  std::string text;  // without its line end
};

struct Document {
  std::vector<Line> lines;
  std::string eol = "\r\n";
  bool finalEol = true;
};

bool Load(const std::string& path, Document& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string all = ss.str();
  doc.eol = all.find("\r\n") != std::string::npos || all.find('\n') == std::string::npos ? "\r\n" : "\n";
  size_t pos = 0;
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    std::string line = all.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    doc.lines.push_back({line});
    if (nl == std::string::npos) {
      doc.finalEol = false;
      break;
    }
    pos = nl + 1;
  }
  return true;
}

bool Save(const std::string& path, const Document& doc) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
      out << doc.lines[i].text;
      if (i + 1 < doc.lines.size() || doc.finalEol) out << doc.eol;
    }
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The section name of a "[name]" line.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line; comments and blank lines are not.
bool EntryOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  size_t eq = t.find('=');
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

}  // namespace

std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view def) {
  Document doc;
  if (!Load(path, doc)) return std::string(def);
  long i = FindKey(doc, section, key);
  if (i < 0) return std::string(def);
  std::string_view k, v;
  EntryOf(doc.lines[static_cast<size_t>(i)].text, k, v);
  return Unquote(v);
}

int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int def) {
  static const char kMissing[] = "\x01missing";
  std::string v = IniReadString(path, section, key, kMissing);
  if (v == kMissing) return def;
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
  long h = FindSection(doc, section);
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
// a ']' in a section name would be read back differently.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  auto oneLine = [](std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; };
  return oneLine(section) && oneLine(key) && oneLine(value) &&
         section.find(']') == std::string_view::npos && !Trim(key).empty() &&
         key.find('=') == std::string_view::npos && Trim(key).front() != ';' && Trim(key).front() != '[';
}

}  // namespace

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
  if (!Writable(section, key, value)) return false;
  Document doc;
  Load(path, doc);
  std::string entry(key);
  entry.push_back('=');
  entry.append(value);
  long i = FindKey(doc, section, key);
  if (i >= 0) {
    // Keep the key as the file spells it.
    std::string_view k, v;
    EntryOf(doc.lines[static_cast<size_t>(i)].text, k, v);
    std::string kept(k);
    kept.push_back('=');
    kept.append(value);
    doc.lines[static_cast<size_t>(i)].text = std::move(kept);
  } else {
    long h = FindSection(doc, section);
    if (h < 0) {
      if (!doc.lines.empty() && !doc.finalEol) doc.finalEol = true;
      doc.lines.push_back({"[" + std::string(section) + "]"});
      doc.lines.push_back({entry});
      doc.finalEol = true;
    } else {
      // After the section's last entry, ahead of any blank lines that end it.
      size_t end = SectionEnd(doc, static_cast<size_t>(h));
      size_t at = end;
      while (at > static_cast<size_t>(h) + 1 && Trim(doc.lines[at - 1].text).empty()) --at;
      if (at == doc.lines.size()) doc.finalEol = true;
      doc.lines.insert(doc.lines.begin() + static_cast<long>(at), Line{entry});
    }
  }
  return Save(path, doc);
}

bool IniWriteInt(const std::string& path, std::string_view section, std::string_view key, int value) {
  return IniWriteString(path, section, key, std::to_string(value));
}

bool IniDeleteKey(const std::string& path, std::string_view section, std::string_view key) {
  Document doc;
  if (!Load(path, doc)) return true;
  long i = FindKey(doc, section, key);
  if (i < 0) return true;
  doc.lines.erase(doc.lines.begin() + i);
  return Save(path, doc);
}

}  // namespace platform
