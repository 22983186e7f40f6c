// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/hash_dialog.h"

#include "analysis/scope.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

// Hashes the selection or the whole file before the dialog opens, then compares pasted text with
// the finished values. HashesCommand fills the report and runs the dialog; OnExpected passes the
// text to AnswerExpected, which reads the stored values and not the document.
class HashesAnswers final : public HashesProcedure {
 public:
  explicit HashesAnswers(const HashValues& values) : values_(values) {}
  Answer OnExpected(const std::string& text) override { return AnswerExpected(values_, text); }

 private:
  // Borrowed: the values must outlive this object, as HashesCommand's local, declared before it,
  // does.
  const HashValues& values_;
};

}  // namespace

HashesProcedure::Answer AnswerExpected(const HashValues& values, const std::string& expected) {
  // Blanks alone normalize to nothing and get the prompt rather than the mismatch message.
  if (NormalizedHash(expected).empty()) return {-1, "Paste a published value to compare it."};
  const int row = MatchingHash(values, expected);
  if (row < 0) return {-1, "The expected value matches none of these."};
  return {row,
          text::Format("The expected value matches the %s.", {HashName(kHashKinds[static_cast<std::size_t>(row)])})};
}

void HashesCommand(Program& program) {
  const ScopeRange range = SelectionOrFile(program);
  program.host.SetWaitCursor(true);
  const HashValues values = HashAll(program.document, range.offset, range.length);
  program.host.SetWaitCursor(false);

  HashesReport report;
  report.caption = "Tabulon Hashes";
  report.scope = DescribeRange(range);
  for (std::size_t i = 0; i < kHashKinds.size(); ++i) report.rows.push_back({HashName(kHashKinds[i]), values[i]});
  HashesAnswers answers(values);
  program.host.RunHashes(report, answers);
}

}  // namespace tabulon
