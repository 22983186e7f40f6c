// SPDX-License-Identifier: GPL-3.0-or-later
// A long save in the real window: its box comes up with the bytes written so far, and its Cancel
// (Escape, as the close box) leaves the file, its folder and the document as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "document/spans.h"
#include "platform/long_work.h"
#include "qt/qt_program.h"

namespace tabulon::qt {
namespace {

namespace fs = std::filesystem;

Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The visible box of that caption, if one is up.
QDialog* BoxCalled(const QString& caption) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget);
        dialog && dialog->isVisible() && dialog->windowTitle() == caption)
      return dialog;
  return nullptr;
}

TEST_F(QtProgram, ASlowSaveShowsItsBoxAndItsCancelLeavesTheFileAndTheEditsAsTheyWere) {
  fs::create_directories(config);
  std::ofstream(config + "/Tabulon.ini") << "[Settings]\r\nInsert Mode=1\r\n";
  const Bytes original = Counting(12 << 20);
  Start(original);
  // Insert Byte: the save writes a whole new file.
  QTest::keyClick(dump(), Qt::Key_Insert);
  Settle();
  ASSERT_EQ(program.document.size, original.size() + 1);
  const std::vector<std::string> names = Names(dir.path().toStdString());
  const QString title = frame()->windowTitle();

  // Each slice of the save takes a tenth of a second; the user presses Escape once the box has shown
  // two counts.
  LongWork::SetSliceHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  QStringList texts;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QDialog* box = BoxCalled(QStringLiteral("Tabulon Save File"));
    if (!box) return;
    for (QLabel* label : box->findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("Saving ")) && (texts.empty() || texts.back() != label->text()))
        texts.push_back(label->text());
    if (texts.size() >= 2) QTest::keyClick(box, Qt::Key_Escape);
  });
  watch.start(20);
  QTest::keyClick(dump(), Qt::Key_F2);
  watch.stop();
  LongWork::SetSliceHook(nullptr);
  Settle();

  ASSERT_GE(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith(QString::fromStdString("Saving " + path + "\n"))) << texts[0].toStdString();
  EXPECT_TRUE(texts.back().contains(QStringLiteral(" of %1 bytes").arg(original.size() + 1)))
      << texts.back().toStdString();
  EXPECT_EQ(BoxCalled(QStringLiteral("Tabulon Save File")), nullptr) << "the box is gone";
  EXPECT_EQ(FileBytes(path), original);
  EXPECT_EQ(Names(dir.path().toStdString()), names) << "no temporary stays";
  EXPECT_TRUE(program.document.modified);
  EXPECT_EQ(frame()->windowTitle(), title);
  ASSERT_EQ(program.document.size, original.size() + 1);
  EXPECT_EQ(ByteAt(program.document, 0), 0);
  EXPECT_EQ(ByteAt(program.document, 1), original[0]);

  // Saved again without Cancel, the file holds the edit.
  QTest::keyClick(dump(), Qt::Key_F2);
  Settle();
  EXPECT_FALSE(program.document.modified);
  EXPECT_EQ(FileBytes(path).size(), original.size() + 1);
}

}  // namespace
}  // namespace tabulon::qt
