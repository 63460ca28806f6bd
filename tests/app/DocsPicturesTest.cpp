// The page pictures under docs/ are the headless rendering of the real form.
// UW_UPDATE_DOCS=1 writes them anew.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/app/FormFixture.h"
#include "tests/support/PngFile.h"

namespace apptest {
namespace {

// Reads the whole file as bytes. A missing file yields an empty string, which the test reports as
// missing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DocsPage {
  TUpgradePage page;
  const char* file;
};

TEST_F(FormTest, DocsPicturesMatchTheHeadlessRendering) {
  // Only the variable's presence counts, so any value, even 0, switches to rewriting.
  const bool update = std::getenv("UW_UPDATE_DOCS") != nullptr;
  for (DocsPage page : {DocsPage{TUpgradePage::Welcome, "welcome.png"}, DocsPage{TUpgradePage::Connection, "connection.png"},
                        DocsPage{TUpgradePage::Result, "result.png"}, DocsPage{TUpgradePage::Transfer, "transfer.png"}}) {
    GoToPage(page.page);
    const std::string docs = std::string(UW_SOURCE_DIR) + "/docs/" + page.file;
    if (update) {
      // When rewriting, the picture is written over the docs file and not compared.
      fw::test::SaveWindowPng(*display_, Window(), docs);
      continue;
    }
    // The fresh rendering goes to the working folder under a page- prefix and stays there for
    // inspection.
    const std::string fresh = std::string("page-") + page.file;
    fw::test::SaveWindowPng(*display_, Window(), fresh);
    std::string expected = ReadFile(docs);
    ASSERT_FALSE(expected.empty()) << docs << " is missing";
    // Compares the PNG files byte for byte, so any difference in pixels or encoding fails.
    EXPECT_TRUE(expected == ReadFile(fresh))
        << docs << " differs from the rendering in " << fresh << "; run with UW_UPDATE_DOCS=1 to renew it";
  }
}

}  // namespace
}  // namespace apptest
