// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Qt: the menu bar, the dump widget (dump_widget.h), the vertical scroll bar, the
// inspector fields, the help window and file drops.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/qt/dump_widget.h"
#include "resources/menu.h"

class QAction;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTextBrowser;

namespace tabulon::qt {

class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainFrame(WindowProcedure& procedure);
  ~MainFrame() override;

  WindowProcedure& procedure() { return procedure_; }
  DumpWidget* dump() const { return dump_; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  // Created (the program's creation ran) and not yet destroyed.
  bool alive() const { return created_ && !destroyed_; }
  bool destroyed() const { return destroyed_; }
  void MarkCreated() { created_ = true; }
  // The procedure is going away: no event reaches it any more.
  void Detach() { destroyed_ = true; }
  // While the window is first shown its size settles; the first size message follows it.
  void SetShowing(bool showing) { showing_ = showing; }
  // One of the program's dialogs or message boxes is open, or the close is asking its question.
  bool DialogOpen() const;
  // The program's close: its question, then the window goes unless it was cancelled.
  void RunClose();
  // A progress box holds the window while long work runs: a close request meanwhile asks nothing and
  // runs once the last hold has ended.
  void Hold(bool held);
  bool held() const { return holds_ > 0; }
  bool showing() const { return showing_; }

  void BuildMenu(const std::vector<resources::MenuPopup>& menu);
  // The key filter must be the application's newest, so that it sees keys before the menu bar's own.
  void InstallKeyRouter();
  QAction* ActionFor(Command command) const;
  void CheckItem(Command command, bool checked);
  void EnableItem(Command command, bool enabled);
  void SetItemText(Command command, const std::string& text);

  void AddField(int id, Rect place, FontKind font, const std::string& name);
  QLineEdit* Field(int id) const;

  void SetScrollRange(int minimum, int maximum);
  void SetScrollPosition(int position);
  int ScrollPosition() const { return scrollPosition_; }

  Focus CurrentFocus() const;
  void GiveFocus(Focus focus);

  void ShowHelp(const QString& text);
  void CloseHelp();
  QWidget* helpWindow() const { return help_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnScrollAction(int action);
  void OnScrollReleased();
  void KeepThumb();
  // The close request held during long work, once the work and its last answer are over.
  void RunHeldClose();
  void LeaveMenuBar();
  void AddMenuItems(QMenu* menu, const std::vector<resources::MenuItem>& items);

  WindowProcedure& procedure_;
  DumpWidget* dump_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  std::map<Command, QAction*> actions_;
  std::map<Command, bool> checked_;
  std::map<int, QLineEdit*> fields_;
  int scrollPosition_ = 0;
  bool created_ = false;
  bool destroyed_ = false;
  bool wasMinimized_ = false;
  bool showing_ = false;
  bool closing_ = false;
  int holds_ = 0;
  bool closeHeld_ = false;
  QPointer<QWidget> focusBeforeMenu_;
  QPointer<QWidget> help_;
  QTextBrowser* helpText_ = nullptr;
  std::unique_ptr<QObject> keyRouter_;
};

}  // namespace tabulon::qt
