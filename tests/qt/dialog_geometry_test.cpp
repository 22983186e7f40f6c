// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog template rendered at scale factors 1 and 2: no control covers another (a group box
// holds its controls), and a screenshot of each into TABULON_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/dialog_renderer.h"
#include "qt/qt_support.h"
#include "resources/dialogs.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

class Closing : public DialogProcedure {
 public:
  void OnInit(DialogHandle&) override {}
  void OnCommand(DialogHandle& dialog, int id) override {
    if (id == 2) dialog.End(2);
  }
};

struct Placed {
  QString name;
  QRect rect;
  bool group;
};

// The pairs of controls whose rectangles cover each other, but a group box and a control it holds.
std::vector<std::string> Overlaps(const std::vector<Placed>& controls) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t k = i + 1; k < controls.size(); ++k) {
      const Placed& a = controls[i];
      const Placed& b = controls[k];
      if (!a.rect.intersects(b.rect)) continue;
      if ((a.group && a.rect.contains(b.rect)) || (b.group && b.rect.contains(a.rect))) continue;
      const auto show = [](const Placed& p) {
        return p.name.toStdString() + " (" + std::to_string(p.rect.x()) + "," + std::to_string(p.rect.y()) + " " +
               std::to_string(p.rect.width()) + "x" + std::to_string(p.rect.height()) + ")";
      };
      found.push_back(show(a) + " covers " + show(b));
    }
  return found;
}

// Renders each template as the program shows it and checks the controls' rectangles; the scale
// factor is the one this process runs with.
void CheckEveryTemplate() {
  const char* shots = std::getenv("TABULON_SCREENSHOT_DIR");
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
  for (const DialogTemplate* t :
       {&resources::AboutDialog(), &resources::SetDisplayWidthDialog(), &resources::GotoDialog(),
        &resources::BlockFillDialog(), &resources::BlockDeleteDialog(), &resources::HexPrintDialog(),
        &resources::SendPortDialog(), &resources::AsciiExportDialog(), &resources::ExportExistsDialog(),
        &resources::FindDialog(), &resources::ReplaceDialog()}) {
    SCOPED_TRACE(t->name + " at scale " + scale.toStdString());
    std::vector<Placed> controls;
    bool shown = false;
    WhenModalShows<QDialog>([&](QDialog* dialog) {
      shown = true;
      for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property("controlId").isValid() && child->isVisible())
          controls.push_back({child->objectName(), child->geometry(), qobject_cast<QGroupBox*>(child) != nullptr});
      if (shots)
        dialog->grab().save(QDir(QString::fromLocal8Bit(shots))
                                .filePath(QStringLiteral("%1-x%2.png").arg(QString::fromStdString(t->name), scale)));
      dialog->reject();
    });
    Closing procedure;
    RunTemplateDialog(nullptr, *t, procedure);
    ASSERT_TRUE(shown);
    EXPECT_GT(controls.size(), 1u);
    EXPECT_EQ(Overlaps(controls), std::vector<std::string>{});
  }
}

TEST(QtDialogGeometry, NoControlCoversAnotherAtScaleOne) {
  if (qEnvironmentVariableIsSet("TABULON_SCALED_CHILD")) GTEST_SKIP() << "the scaled run checks its own scale";
  CheckEveryTemplate();
}

// The scale factor is read when the application starts: this test runs the same binary again with
// QT_SCALE_FACTOR=2 and only the test below.
TEST(QtDialogGeometry, NoControlCoversAnotherAtScaleTwo) {
  if (qEnvironmentVariableIsSet("TABULON_SCALED_CHILD")) {
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    EXPECT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    CheckEveryTemplate();
    return;
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
  env.insert(QStringLiteral("TABULON_SCALED_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=QtDialogGeometry.NoControlCoversAnotherAtScaleTwo")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace tabulon::qt
