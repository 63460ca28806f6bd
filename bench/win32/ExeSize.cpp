// win32-exe-size: where the bytes of Windows executables go, side by side,
// for run.sh (the Windows start-up and memory benchmark). A Linux program,
// built with the host compiler by bench/win32/CMakeLists.txt; reads the PE
// files itself, needs nothing else.
//
// Every byte of each file is counted once: the headers (with the padding
// up to the first section), each section's bytes in the file by kind, the
// COFF symbol and string tables that an unstripped mingw executable
// carries after its sections, and whatever else trails the file. The
// resource section is split into font files (RCDATA resources that start
// with a TrueType or OpenType signature: the faces the wizard draws with)
// and the rest (icon, manifest, version). "Stripped" means no symbol table
// and no .debug_* section.
//
// usage: win32-exe-size EXE [EXE...]   (the first is the one the ratios are of:
//                                       first / each other)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct TSection {
  std::string Name;
  uint32_t VirtualSize = 0, Rva = 0, RawSize = 0, RawOffset = 0;
};

struct TBreakdown {
  std::string Path;
  uint64_t File = 0;
  std::map<std::string, uint64_t> Kinds;  // kind -> bytes in the file
  uint64_t Fonts = 0, FontCount = 0;
  bool Stripped = true;
  std::string Error;
};

uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
  return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] | d[at + 1] << 8) : 0;
}
uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  return at + 4 <= d.size()
             ? static_cast<uint32_t>(U16(d, at) | static_cast<uint32_t>(U16(d, at + 2)) << 16)
             : 0;
}

// The kind of bytes a section holds, by the names mingw's linker gives.
std::string KindOf(const std::string& name) {
  if (name == ".text") return "code (.text)";
  if (name == ".rdata") return "read-only data (.rdata)";
  if (name == ".eh_frame" || name == ".eh_fram" || name == ".pdata" || name == ".xdata")
    return "unwind tables (.eh_frame)";
  if (name == ".rsrc") return "resources (.rsrc)";
  if (name == ".reloc") return "relocations (.reloc)";
  if (name == ".idata" || name == ".edata") return "imports (.idata)";
  if (name.rfind(".debug", 0) == 0 || name.rfind(".zdebug", 0) == 0)
    return "debug sections (.debug_*)";
  return "data (.data .bss .tls .CRT)";
}

// Walks the resource directory: type -> name -> language -> data entry.
void CountResources(const std::vector<uint8_t>& d, const TSection& rsrc, TBreakdown& b) {
  auto at = [&](uint32_t offset) { return static_cast<size_t>(rsrc.RawOffset) + offset; };
  auto entries = [&](uint32_t dir) {
    std::vector<std::pair<uint32_t, uint32_t>> list;  // (id or name, offset)
    size_t n = U16(d, at(dir) + 12) + U16(d, at(dir) + 14);
    for (size_t i = 0; i < n && i < 4096; ++i)
      list.emplace_back(U32(d, at(dir) + 16 + i * 8), U32(d, at(dir) + 20 + i * 8));
    return list;
  };
  for (auto [type, type_dir] : entries(0)) {
    if (!(type_dir & 0x80000000u)) continue;
    for (auto [name, name_dir] : entries(type_dir & 0x7FFFFFFFu)) {
      if (!(name_dir & 0x80000000u)) continue;
      for (auto [lang, data_entry] : entries(name_dir & 0x7FFFFFFFu)) {
        if (data_entry & 0x80000000u) continue;
        uint32_t rva = U32(d, at(data_entry)), size = U32(d, at(data_entry) + 4);
        if (type != 10 || rva < rsrc.Rva) continue;  // RT_RCDATA only
        size_t file_at = static_cast<size_t>(rsrc.RawOffset) + (rva - rsrc.Rva);
        uint32_t magic = file_at + 4 <= d.size()
                             ? static_cast<uint32_t>(d[file_at] << 24 | d[file_at + 1] << 16 |
                                                     d[file_at + 2] << 8 | d[file_at + 3])
                             : 0;
        if (magic == 0x00010000u || magic == 0x74727565u /* true */ ||
            magic == 0x4F54544Fu /* OTTO */ || magic == 0x74746366u /* ttcf */) {
          b.Fonts += size;
          ++b.FontCount;
        }
      }
    }
  }
}

TBreakdown Analyse(const std::string& path) {
  TBreakdown b;
  b.Path = path;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  b.File = d.size();
  uint32_t pe = U32(d, 0x3C);
  if (d.size() < 64 || d[0] != 'M' || d[1] != 'Z' || U32(d, pe) != 0x4550u) {
    b.Error = "not a PE file";
    return b;
  }
  size_t coff = pe + 4;
  uint16_t sections = U16(d, coff + 2);
  uint32_t symbols_at = U32(d, coff + 8), symbols = U32(d, coff + 12);
  uint16_t optional_size = U16(d, coff + 16);
  size_t table = coff + 20 + optional_size;
  size_t strings_at = static_cast<size_t>(symbols_at) + static_cast<size_t>(symbols) * 18;
  std::vector<TSection> list;
  for (uint16_t i = 0; i < sections; ++i) {
    size_t s = table + i * 40u;
    if (s + 40 > d.size()) break;
    TSection section;
    section.Name.assign(reinterpret_cast<const char*>(&d[s]),
                        strnlen(reinterpret_cast<const char*>(&d[s]), 8));
    // "/N": a long name, at offset N of the string table.
    if (section.Name.size() > 1 && section.Name[0] == '/' && symbols_at) {
      size_t name_at = strings_at + std::strtoul(section.Name.c_str() + 1, nullptr, 10);
      if (name_at < d.size())
        section.Name.assign(
            reinterpret_cast<const char*>(&d[name_at]),
            strnlen(reinterpret_cast<const char*>(&d[name_at]), d.size() - name_at));
    }
    section.VirtualSize = U32(d, s + 8);
    section.Rva = U32(d, s + 12);
    section.RawSize = U32(d, s + 16);
    section.RawOffset = U32(d, s + 20);
    list.push_back(section);
  }
  uint64_t first_raw = d.size(), end_raw = 0, counted = 0;
  for (const TSection& s : list) {
    if (!s.RawSize) continue;
    uint64_t size = s.RawSize;
    b.Kinds[KindOf(s.Name)] += size;
    counted += size;
    if (s.RawOffset < first_raw) first_raw = s.RawOffset;
    if (s.RawOffset + size > end_raw) end_raw = s.RawOffset + size;
    if (KindOf(s.Name).rfind("debug", 0) == 0) b.Stripped = false;
    if (s.Name == ".rsrc") CountResources(d, s, b);
  }
  b.Kinds["headers"] = first_raw;
  counted += first_raw;
  if (symbols_at && symbols_at < d.size()) {
    b.Stripped = false;
    uint64_t tables = d.size() - symbols_at;  // symbols, then the string table, to the end
    b.Kinds["symbol table (COFF symbols, strings)"] = tables;
    counted += tables;
  }
  if (b.File > counted) b.Kinds["other (padding, trailing data)"] = b.File - counted;
  return b;
}

std::string Bytes(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32-exe-size EXE [EXE...]\n");
    return 2;
  }
  std::vector<TBreakdown> all;
  for (int i = 1; i < argc; ++i) {
    all.push_back(Analyse(argv[i]));
    if (!all.back().Error.empty()) {
      std::fprintf(stderr, "win32-exe-size: %s: %s\n", argv[i], all.back().Error.c_str());
      return 1;
    }
  }
  const char* rows[] = {"code (.text)",
                        "read-only data (.rdata)",
                        "unwind tables (.eh_frame)",
                        "data (.data .bss .tls .CRT)",
                        "imports (.idata)",
                        "relocations (.reloc)",
                        "resources (.rsrc)",
                        "  of which font files",
                        "  of which the rest (icon, manifest, version)",
                        "debug sections (.debug_*)",
                        "symbol table (COFF symbols, strings)",
                        "headers",
                        "other (padding, trailing data)"};
  std::printf("%-46s", "bytes in the file");
  for (const TBreakdown& b : all) std::printf(" %20s", Name(b.Path).substr(0, 20).c_str());
  for (size_t i = 1; i < all.size(); ++i) std::printf("  ratio");
  std::printf("\n");
  auto row = [&](const std::string& label, auto value) {
    std::printf("%-46s", label.c_str());
    for (const TBreakdown& b : all) std::printf(" %20s", Bytes(value(b)).c_str());
    for (size_t i = 1; i < all.size(); ++i) {
      uint64_t first = value(all[0]), other = value(all[i]);
      if (other)
        std::printf(" %6.1f", static_cast<double>(first) / static_cast<double>(other));
      else
        std::printf(" %6s", "-");
    }
    std::printf("\n");
  };
  row("file", [](const TBreakdown& b) { return b.File; });
  for (const char* label : rows) {
    std::string key = label;
    if (key == "  of which font files") {
      row(key, [](const TBreakdown& b) { return b.Fonts; });
    } else if (key.rfind("  of which the rest", 0) == 0) {
      row(key, [](const TBreakdown& b) {
        auto it = b.Kinds.find("resources (.rsrc)");
        return (it == b.Kinds.end() ? 0 : it->second) - b.Fonts;
      });
    } else {
      row(key, [&](const TBreakdown& b) {
        auto it = b.Kinds.find(key);
        return it == b.Kinds.end() ? uint64_t{0} : it->second;
      });
    }
  }
  for (const TBreakdown& b : all)
    std::printf("%s: %s, %llu font file(s) among its resources\n", Name(b.Path).c_str(),
                b.Stripped ? "stripped (no symbol table, no debug sections)"
                           : "NOT stripped (carries a symbol table and/or debug sections)",
                static_cast<unsigned long long>(b.FontCount));
  return 0;
}
