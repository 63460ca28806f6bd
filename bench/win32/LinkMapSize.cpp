// win32-link-map-size: where the wizard's code and data come from, by
// library, side by side for one or more link maps (the map the win32 build
// writes beside the exe, and the map of an earlier build). A Linux program
// for run.sh, built with the host compiler like win32-exe-size.
//
// Reads the "Linker script and memory map" part of a GNU ld map: each input
// section placed in the exe, with its size and the archive member or object
// it came from, summed by archive (the startup objects together). Debug
// sections are left out: the stripped exe has none.
//
// usage: win32-link-map-size MAP [MAP...]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TSizes {
  std::string Path;
  std::map<std::string, uint64_t> ByLibrary;
  uint64_t Total = 0;
};

// "dir/libfoo.a(member.obj)" -> "libfoo.a"; a plain object file is startup code.
std::string LibraryOf(const std::string& source) {
  std::string file = source.substr(0, source.find('('));
  file = file.substr(file.rfind('/') + 1);
  if (source.find('(') == std::string::npos && file.size() > 2 &&
      (file.ends_with(".o") || file.ends_with(".obj")))
    return "(startup objects)";
  return file;
}

bool Hex(const std::string& token, uint64_t& value) {
  if (token.rfind("0x", 0) != 0) return false;
  value = std::stoull(token.substr(2), nullptr, 16);
  return true;
}

void Add(TSizes& sizes, const std::string& section, uint64_t size, const std::string& source) {
  if (section.rfind(".debug", 0) == 0 || source.empty() || source[0] == '*') return;
  sizes.ByLibrary[LibraryOf(source)] += size;
  sizes.Total += size;
}

// 1234567 -> "1,234,567", as win32-exe-size writes sizes.
std::string Grouped(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

bool Read(const std::string& path, TSizes& sizes) {
  std::ifstream in(path);
  if (!in) return false;
  sizes.Path = path;
  std::string line, pending;  // pending: a section name too long to share its line
  bool placed = false;
  while (std::getline(in, line)) {
    if (line.rfind("Linker script and memory map", 0) == 0) placed = true;
    if (!placed || line.empty() || line[0] != ' ') {
      pending.clear();
      continue;
    }
    std::istringstream tokens(line);
    std::string first, address, size_text, source;
    tokens >> first;
    uint64_t ignored = 0, size = 0;
    if (first[0] == '.') {
      if (!(tokens >> address >> size_text)) {
        pending = first;
        continue;
      }
      std::getline(tokens >> std::ws, source);
      if (Hex(address, ignored) && Hex(size_text, size)) Add(sizes, first, size, source);
      pending.clear();
    } else if (!pending.empty() && Hex(first, ignored) && (tokens >> size_text) && Hex(size_text, size)) {
      std::getline(tokens >> std::ws, source);
      Add(sizes, pending, size, source);
      pending.clear();
    } else {
      pending.clear();
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32-link-map-size MAP [MAP...]\n");
    return 2;
  }
  std::vector<TSizes> all(argc - 1);
  std::map<std::string, uint64_t> order;  // largest in the first map first
  for (int i = 1; i < argc; ++i) {
    if (!Read(argv[i], all[i - 1])) {
      std::fprintf(stderr, "win32-link-map-size: cannot read %s\n", argv[i]);
      return 1;
    }
    for (const auto& [library, size] : all[i - 1].ByLibrary) order.try_emplace(library, 0);
  }
  std::multimap<uint64_t, std::string, std::greater<>> rows;
  for (const auto& [library, unused] : order) {
    auto found = all[0].ByLibrary.find(library);
    rows.emplace(found == all[0].ByLibrary.end() ? 0 : found->second, library);
  }
  std::printf("%-30s", "bytes placed, by library");
  for (const TSizes& s : all) std::printf(" %20.20s", s.Path.substr(s.Path.rfind('/') + 1).c_str());
  std::printf("\n");
  auto row = [&](const std::string& label, auto&& size_of) {
    std::printf("%-30.30s", label.c_str());
    for (const TSizes& s : all) {
      std::printf(" %20s", Grouped(size_of(s)).c_str());
    }
    std::printf("\n");
  };
  for (const auto& [unused, library] : rows)
    row(library, [&](const TSizes& s) {
      auto found = s.ByLibrary.find(library);
      return found == s.ByLibrary.end() ? uint64_t{0} : found->second;
    });
  row("total", [](const TSizes& s) { return s.Total; });
  return 0;
}
