// Page changes: the exact order of page events, nested navigation from
// inside events, and the select rules (jump-disabled and disabled pages).
#include "tests/ui/WizardFixture.h"

#include "framework/core/Exception.h"

namespace uitest {
namespace {

using namespace ui;

TEST_F(WizardTest, LoadingSelectsFirstPageAndIgnoresStoredActivePage) {
  // Writing ActivePage while the wizard loads has no effect; Loaded then
  // selects the first page.
  Build("ABC", false, [this] {
    wizard_->SetActivePage(Page('C'));
    // The write made during loading leaves no page active yet.
    EXPECT_EQ(Active(), "none");
  });
  EXPECT_EQ(Active(), "A");
}

TEST_F(WizardTest, NextFromPageHandlerMovesTwiceInOrder) {
  Build("ABC");
  // The handler moves A to B, then Next's own default move goes on from B to C, and each move
  // raises all four of its events before the next one starts.
  Page('A')->OnNextButtonClick = [this](TWizardCustomPage*, bool&) { wizard_->SelectNextPage(); };
  Press(bkNext);
  EXPECT_EQ(Active(), "C");
  EXPECT_EQ(trace_, (Trace{"A.exit(B)", "B.enter(A)", "B.page", "changed", "B.exit(C)", "C.enter(B)", "C.page",
                           "changed"}));
}

TEST_F(WizardTest, ShowingAPageFromAHandlerThenTheDefaultMove) {
  Build("ABCDEF");
  wizard_->SetActivePage(Page('C'));
  trace_.clear();
  // Showing E makes it active from inside C's handler, so the default move then starts from E and
  // ends on F instead of D.
  Page('C')->OnNextButtonClick = [this](TWizardCustomPage*, bool&) { Page('E')->Show(); };
  Press(bkNext);
  EXPECT_EQ(Active(), "F");
  EXPECT_EQ(trace_, (Trace{"C.exit(E)", "E.enter(C)", "E.page", "changed", "E.exit(F)", "F.enter(E)", "F.page",
                           "changed"}));
}

TEST_F(WizardTest, PageChangeFromOnPageDecidesTheFinalPage) {
  Build("ABC");
  // This handler takes the place of the traced one, so it records B.page itself to keep the trace
  // comparable.
  Page('B')->OnPage = [this](fw::TComponent*) {
    trace_.push_back("B.page");
    wizard_->SelectNextPage();
  };
  wizard_->SelectNextPage();
  EXPECT_EQ(Active(), "C");
  // The outer change only raises its last event after the inner one.
  EXPECT_EQ(trace_, (Trace{"A.exit(B)", "B.enter(A)", "B.page", "B.exit(C)", "C.enter(B)", "C.page", "changed",
                           "changed"}));
}

TEST_F(WizardTest, ActivePageBecomesNewPageOnlyAfterEnter) {
  Build("AB");
  std::vector<std::string> seen;
  Page('A')->OnExitPage = [&](TWizardCustomPage*, TWizardCustomPage*) { seen.push_back(Active()); };
  Page('B')->OnEnterPage = [&](TWizardCustomPage*, TWizardCustomPage*) { seen.push_back(Active()); };
  Page('B')->OnPage = [&](fw::TComponent*) { seen.push_back(Active()); };
  wizard_->SelectNextPage();
  // During A's exit and B's enter the wizard still reports A; only in B's OnPage does it report B.
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "A", "B"}));
}

struct SelectCase {
  const char* name;
  char start;
  int step;  // +1 SelectNextPage, -1 SelectPriorPage
  // Each letter in disabled or no_jump names a page of "ABCD"; an empty string leaves every page
  // as built.
  const char* disabled;
  const char* no_jump;
  char expected;
};
// ctest names the case by this.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectRules : public WizardTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectRules, LandsOnExpectedPage) {
  const SelectCase& c = GetParam();
  Build("ABCD");
  wizard_->SetActivePage(Page(c.start));
  // The start page is selected before any page is disabled, so the start is never one of these
  // pages.
  for (const char* p = c.disabled; *p; ++p) Page(*p)->SetEnabled(false);
  for (const char* p = c.no_jump; *p; ++p) Page(*p)->SetEnableJumpToPage(false);
  // Clearing here keeps only the select's own events, which the no-move check below relies on.
  trace_.clear();
  if (c.step > 0) {
    wizard_->SelectNextPage();
  } else {
    wizard_->SelectPriorPage();
  }
  EXPECT_EQ(Active(), std::string(1, c.expected));
  if (c.expected == c.start) {
    EXPECT_TRUE(trace_.empty()) << "no page event when nothing moves";
  }
}

// From A going forward: with B jump-disabled the move lands on C, but with B and C both
// jump-disabled it lands on C too, since only one jump-disabled page is passed over. A disabled B
// followed by a jump-disabled C ends on D, and when B, C and D are all disabled, or at either end
// of the list, the wizard stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Wizard, SelectRules,
    ::testing::Values(SelectCase{"plain", 'A', +1, "", "", 'B'},
                      SelectCase{"jump_disabled_skipped", 'A', +1, "", "B", 'C'},
                      SelectCase{"second_jump_disabled_not_skipped", 'A', +1, "", "BC", 'C'},
                      SelectCase{"disabled_skipped", 'A', +1, "B", "", 'C'},
                      SelectCase{"disabled_then_jump_disabled", 'A', +1, "B", "C", 'D'},
                      SelectCase{"no_enabled_page_after", 'A', +1, "BCD", "", 'A'},
                      SelectCase{"end_of_list", 'D', +1, "", "", 'D'},
                      SelectCase{"prior_jump_disabled", 'D', -1, "", "C", 'B'},
                      SelectCase{"start_of_list", 'A', -1, "", "", 'A'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardTest, SelectEventCanCancelOrRedirect) {
  Build("ABC");
  // Setting the target to null cancels the move, and no page event is raised.
  wizard_->OnSelectNextPage = [](TWizard*, TWizardCustomPage*, TWizardCustomPage*& to) { to = nullptr; };
  wizard_->SelectNextPage();
  EXPECT_EQ(Active(), "A");
  EXPECT_TRUE(trace_.empty());

  // The handler gets A and B as the move's ends; changing the target to C means A's exit already
  // names C.
  wizard_->OnSelectNextPage = [this](TWizard*, TWizardCustomPage* from, TWizardCustomPage*& to) {
    EXPECT_EQ(from, Page('A'));
    EXPECT_EQ(to, Page('B'));
    to = Page('C');
  };
  wizard_->SelectNextPage();
  EXPECT_EQ(Active(), "C");
  EXPECT_EQ(trace_.front(), "A.exit(C)");
}

TEST_F(WizardTest, ChangingEventReplacingTargetByActivePageCancels) {
  Build("ABC");
  wizard_->OnActivePageChanging = [this](TWizard*, TWizardCustomPage*& to) {
    trace_.push_back("changing(" + to->Name() + ")");
    // Giving back the active page as the target cancels, so only this handler's own entry appears
    // in the trace.
    to = wizard_->ActivePage();
  };
  wizard_->SelectNextPage();
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(trace_, (Trace{"changing(B)"}));
}

TEST_F(WizardTest, WritingActivePageIgnoresDisabledAndForeignPages) {
  Build("ABC");
  Page('B')->SetEnabled(false);
  // Neither a disabled page nor a page parented to another wizard becomes active, and neither
  // raises an event.
  wizard_->SetActivePage(Page('B'));
  EXPECT_EQ(Active(), "A");
  auto* other = fw::Create<TWizard>(form_);
  other->SetParent(form_);
  auto* foreign = fw::Create<TWizardInteriorPage>(form_);
  foreign->SetParent(other);
  wizard_->SetActivePage(foreign);
  EXPECT_EQ(Active(), "A");
  EXPECT_TRUE(trace_.empty());
  try {
    wizard_->IsMovingForward(Page('A'), foreign);
    FAIL() << "pages of two wizards";
  } catch (const EWizardError& e) {
    EXPECT_EQ(e.Message(), "The pages belong to another wizard");
  }
  // A null start counts as moving forward and a null target as moving back; pages of different
  // wizards raise EWizardError instead.
  EXPECT_TRUE(wizard_->IsMovingForward(nullptr, Page('A')));
  EXPECT_TRUE(wizard_->IsMovingForward(Page('A'), Page('C')));
  EXPECT_FALSE(wizard_->IsMovingForward(Page('C'), Page('A')));
  EXPECT_FALSE(wizard_->IsMovingForward(Page('C'), nullptr));
}

TEST_F(WizardTest, PageListBindsPagesAndChecksIndices) {
  Build("ABC");
  EXPECT_EQ(wizard_->PageCount(), 3);
  EXPECT_EQ(Page('C')->IndexInWizard(), 2);
  EXPECT_EQ(wizard_->Pages().Items(1), Page('B'));
  try {
    // An index past the end raises EListError with the index in its message; -1 raises it as well.
    wizard_->Pages().Items(3);
    FAIL() << "index past the end";
  } catch (const fw::EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  EXPECT_THROW(wizard_->Pages().Items(-1), fw::EListError);
  auto* loose = fw::Create<TWizardInteriorPage>(form_);
  // A page without a wizard reports index -1.
  EXPECT_EQ(loose->IndexInWizard(), -1);
}

TEST_F(WizardTest, DisablingTheActivePageMovesOn) {
  Build("ABC");
  wizard_->SetActivePage(Page('B'));
  // Disabling the active page first moves forward to the next enabled page; when every page is
  // disabled no page is active.
  Page('B')->SetEnabled(false);
  EXPECT_EQ(Active(), "C");
  Page('C')->SetEnabled(false);  // nothing after C: back to the nearest enabled before it
  EXPECT_EQ(Active(), "A");
  Page('A')->SetEnabled(false);
  EXPECT_EQ(Active(), "none");
}

TEST_F(WizardTest, DestroyingTheActivePageActivatesTheNextOne) {
  Build("ABC");
  wizard_->SetActivePage(Page('B'));
  trace_.clear();
  delete Page('B');
  // Erasing index 1 drops B from the fixture's page list, so that list no longer holds the deleted
  // page; the wizard itself drops B, as PageCount and C's index show.
  pages_.erase(pages_.begin() + 1);
  EXPECT_EQ(Active(), "C");
  EXPECT_EQ(wizard_->PageCount(), 2);
  EXPECT_EQ(Page('C')->IndexInWizard(), 1);
}

TEST_F(WizardTest, OnlyTheActivePageIsVisible) {
  Build("ABC");
  // After each select only the active page reports Visible.
  wizard_->SelectLastPage();
  EXPECT_EQ(Active(), "C");
  EXPECT_FALSE(Page('A')->Visible());
  EXPECT_FALSE(Page('B')->Visible());
  EXPECT_TRUE(Page('C')->Visible());
  wizard_->SelectFirstPage();
  EXPECT_EQ(Active(), "A");
  EXPECT_TRUE(Page('A')->Visible());
  EXPECT_FALSE(Page('C')->Visible());
}

}  // namespace
}  // namespace uitest
