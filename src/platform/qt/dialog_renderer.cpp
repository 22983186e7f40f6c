// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_renderer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

namespace tabulon::qt {

namespace {

// MulDiv: the product divided with rounding, as the dialog manager scales its units.
int ScaleRounded(int value, int numerator, int denominator) {
  // The product is taken in 64 bits, since two ints multiplied can overflow an int.
  long long product = static_cast<long long>(value) * numerator;
  // Half the denominator, added before the truncating division, rounds to the nearest: 7 * 7 / 4
  // is (49 + 2) / 4 = 12.
  long long half = denominator / 2;
  // A negative product is rounded as its absolute value and negated, so halves move away from zero
  // on both sides: 6 over 4 gives 2 and -6 over 4 gives -2.
  return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

// "&Offset" without its mnemonic marks, for controls that have no mnemonic to offer.
QString WithoutMnemonics(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the mark and copies the character after it unexamined, so "&&" leaves one "&". A lone
    // "&" at the very end has nothing to mark and is kept.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// A modal dialog built from a template, and at the same time the handle through which its
// procedure reads and changes the controls. Build makes one widget for each control of the
// template; clicks, list choices, Enter, Escape and the close box all reach the procedure through
// Command. Nothing closes the window by itself: the procedure calls End, which makes Run return.
class TemplateDialog : public QDialog, public DialogHandle {
 public:
  TemplateDialog(QWidget* owner, const DialogTemplate& dialog, DialogProcedure& procedure)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
        procedure_(procedure) {
    setObjectName(QString::fromStdString(dialog.name));
    setWindowTitle(QString::fromStdString(dialog.caption));
    setModal(true);
    // The order matters from here: the units are measured from this font, and both the window's
    // size and Build need the units.
    QFont font = DialogFont(dialog);
    setFont(font);
    units_ = UnitsOf(font);
    setFixedSize(units_.X(dialog.width), units_.Y(dialog.height));
    Build(dialog);
  }

  // OnInit runs before the window is shown. If it already calls End, exec is skipped and the
  // dialog never appears.
  int Run() {
    procedure_.OnInit(*this);
    if (!ended_) {
      running_ = true;
      exec();
      running_ = false;
    }
    return result_;
  }

  // --- DialogHandle -------------------------------------------------------------------------------
  void SetText(int id, const std::string& utf8) override {
    // The widget's type decides what its text means: a caption, the content of an edit field, or
    // the entry to choose in a list. Unknown ids are ignored.
    Control* c = Find(id);
    if (!c) return;
    QString text = QString::fromStdString(utf8);
    if (auto* label = qobject_cast<QLabel*>(c->widget)) {
      // QLabel reads "&" as a mnemonic only when it has a buddy; without one the marks would show,
      // so they are taken out.
      label->setText(label->buddy() ? text : WithoutMnemonics(text));
      c->rawText = text;
    } else if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) {
      edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
      // findText gives -1 for a text that is not in the list, which leaves the box with no choice.
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    } else if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
      const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
      list->clearSelection();
      // Choosing a row here emits itemSelectionChanged, so the procedure gets the list's command
      // before SetText returns. Clearing the selection above sends none.
      if (!found.isEmpty()) list->setCurrentItem(found.front(), QItemSelectionModel::ClearAndSelect);
    } else if (auto* group = qobject_cast<QGroupBox*>(c->widget)) {
      group->setTitle(WithoutMnemonics(text));
      c->rawText = text;
    } else if (auto* button = qobject_cast<QAbstractButton*>(c->widget)) {
      button->setText(text);
    }
  }

  std::string GetText(int id) const override {
    const Control* c = Find(id);
    if (!c) return {};
    QString text;
    // The widget may show the caption without its marks, so the text as it was set comes from
    // rawText.
    if (qobject_cast<QLabel*>(c->widget) || qobject_cast<QGroupBox*>(c->widget))
      text = c->rawText;
    else if (auto* edit = qobject_cast<QLineEdit*>(c->widget))
      text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(c->widget))
      text = combo->currentText();
    else if (auto* list = qobject_cast<QListWidget*>(c->widget))
      text = list->selectedItems().isEmpty() ? QString() : list->selectedItems().front()->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(c->widget))
      text = button->text();
    return LimitDialogText(text.toStdString());
  }

  // Checks `id` and clears the other checkable buttons numbered first to last, both ends included.
  // An `id` outside that range leaves them all clear.
  void CheckRadio(int first, int last, int id) override {
    for (auto& c : controls_)
      if (c.layout.id >= first && c.layout.id <= last) SetButton(c, c.layout.id == id);
  }

  bool IsChecked(int id) const override {
    const Control* c = Find(id);
    auto* button = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    return button && button->isCheckable() && button->isChecked();
  }

  void SetChecked(int id, bool checked) override {
    if (Control* c = Find(id)) SetButton(*c, checked);
  }

  void Enable(int id, bool enabled) override {
    if (Control* c = Find(id)) c->widget->setEnabled(enabled);
  }

  bool IsEnabled(int id) const override {
    const Control* c = Find(id);
    return c && c->widget->isEnabled();
  }

  void FillList(int id, const std::vector<std::string>& items) override {
    Control* c = Find(id);
    if (auto* list = c ? qobject_cast<QListWidget*>(c->widget) : nullptr) {
      // Without the blocker, clearing a list that has a chosen row could send its command while it
      // is being refilled.
      const QSignalBlocker quiet(list);
      list->clear();
      QStringList rows;
      rows.reserve(static_cast<qsizetype>(items.size()));
      for (const auto& item : items) rows.append(QString::fromStdString(item));
      list->addItems(rows);
      list->setCurrentRow(-1);
      return;
    }
    auto* combo = c ? qobject_cast<QComboBox*>(c->widget) : nullptr;
    if (!combo) return;
    combo->clear();
    for (const auto& item : items) combo->addItem(QString::fromStdString(item));
    // A filled list selects nothing until the program chooses an entry.
    combo->setCurrentIndex(-1);
  }

  void SetFocus(int id) override {
    Control* c = Find(id);
    if (!c) return;
    c->widget->setFocus(Qt::OtherFocusReason);
    // The old content is selected so that typing replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) edit->selectAll();
  }

  void SetLargeFont(int id) override {
    Control* c = Find(id);
    if (!c) return;
    // Only face and size change; weight, slant, underline and strikeout carry over from the
    // control's present font.
    QFont current = c->widget->font();
    QFont large(QStringLiteral("Arial"));
    large.setStyleHint(QFont::SansSerif);
    large.setPixelSize(20);
    large.setWeight(current.weight());
    large.setItalic(current.italic());
    large.setUnderline(current.underline());
    large.setStrikeOut(current.strikeOut());
    c->widget->setFont(large);
  }

  // The first call fixes the result and later ones do nothing. Before exec has started there is no
  // loop to leave, so only the flags are set and Run sees them.
  void End(int result) override {
    if (ended_) return;
    ended_ = true;
    result_ = result;
    if (running_) QDialog::done(result);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Shift and the keypad flag, which the numeric Enter carries, do not change what these keys
    // mean. With other modifiers the key is left to Qt.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
      QDialog::keyPressEvent(event);
      return;
    }
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // A focused push button takes Enter; otherwise the default button, or OK.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
          button->click();
        } else if (Control* def = DefaultButton()) {
          // A disabled default button swallows Enter: nothing is clicked and no OK is sent in its
          // place. The cast holds because Build makes a QPushButton for this kind.
          if (def->widget->isEnabled()) static_cast<QPushButton*>(def->widget)->click();
        } else {
          Command(kDialogOk);
        }
        return;
      }
      case Qt::Key_Escape:
        Command(kDialogCancel);
        return;
      default:
        QDialog::keyPressEvent(event);
    }
  }

  void closeEvent(QCloseEvent* event) override {
    if (ended_) {
      event->accept();
      return;
    }
    // The window stays open unless the procedure answers the cancel command with End.
    event->ignore();
    Command(kDialogCancel);
  }

  // Only the procedure ends the dialog; Qt's own accept and reject become commands 1 and 2.
  void accept() override { Command(kDialogOk); }
  void reject() override { Command(kDialogCancel); }

 private:
  // One control of the template with its widget. The dialog is the widget's Qt parent and deletes
  // it; `group` is set for radio buttons only, and `rawText` keeps the caption with its "&" marks.
  struct Control {
    ControlTemplate layout;
    QWidget* widget = nullptr;
    QButtonGroup* group = nullptr;
    QString rawText;
  };

  // Works in two passes: the first creates and places the widgets in template order, which is also
  // Qt's default Tab order; the second sets label texts, since a label's buddy may come later in
  // the template.
  void Build(const DialogTemplate& dialog) {
    bool tabStops = false;
    // If no control has the tab stop flag, the flags are taken to say nothing and the widgets keep
    // Qt's own focus policies.
    for (const auto& layout : dialog.controls) tabStops = tabStops || (layout.flags & kControlTabStop);
    QButtonGroup* group = nullptr;
    std::vector<QWidget*> behind;
    controls_.reserve(dialog.controls.size());
    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
      const ControlTemplate& layout = dialog.controls[index];
      Control c;
      c.layout = layout;
      QString caption = QString::fromStdString(layout.caption);
      // Both edges from their own units, so that controls that meet in the template meet in pixels
      // and never cover each other by a rounded pixel.
      const int left = units_.X(layout.x), top = units_.Y(layout.y);
      // With an average width of 7, x 3 and width 3 give edges 5 and 11, so 6 pixels. Scaling the
      // width alone gives 5 and leaves a gap before a neighbour at x 6.
      QRect place(left, top, units_.X(layout.x + layout.width) - left, units_.Y(layout.y + layout.height) - top);
      // Ends the current run of radio buttons; the next one opens a new group.
      if (layout.flags & kControlGroupStart) group = nullptr;
      switch (layout.kind) {
        case ControlKind::Edit: {
          auto* edit = new QLineEdit(this);
          edit->setFrame(true);
          c.widget = edit;
          break;
        }
        case ControlKind::StaticLeft:
        case ControlKind::StaticRight:
        case ControlKind::StaticCenter: {
          auto* label = new QLabel(this);
          label->setTextFormat(Qt::PlainText);
          Qt::Alignment align = layout.kind == ControlKind::StaticLeft    ? Qt::AlignLeft
                                : layout.kind == ControlKind::StaticRight ? Qt::AlignRight
                                                                          : Qt::AlignHCenter;
          label->setAlignment(align | Qt::AlignTop);
          label->setWordWrap(!(layout.flags & kControlNoWrap));
          c.widget = label;
          break;
        }
        case ControlKind::GroupBox: {
          auto* box = new QGroupBox(this);
          box->setFocusPolicy(Qt::NoFocus);
          c.widget = box;
          behind.push_back(box);
          break;
        }
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton: {
          auto* button = new QPushButton(caption, this);
          // QDialog would otherwise make a focused button the default one; keyPressEvent decides
          // that itself.
          button->setAutoDefault(false);
          button->setDefault(layout.kind == ControlKind::DefaultPushButton);
          c.widget = button;
          break;
        }
        case ControlKind::AutoRadioButton: {
          auto* radio = new QRadioButton(caption, this);
          // All radio buttons share the dialog as parent, so without groups of their own Qt would
          // treat them as one exclusive set.
          if (!group) {
            group = new QButtonGroup(this);
            group->setExclusive(true);
          }
          group->addButton(radio);
          c.group = group;
          c.widget = radio;
          break;
        }
        case ControlKind::AutoCheckBox:
          c.widget = new QCheckBox(caption, this);
          break;
        case ControlKind::DropDownList: {
          auto* combo = new QComboBox(this);
          combo->setEditable(false);
          // The template's height includes the dropped-down list; the closed box is one line high.
          place.setHeight(combo->sizeHint().height());
          c.widget = combo;
          break;
        }
        case ControlKind::ListBox: {
          auto* list = new QListWidget(this);
          list->setSelectionMode(QAbstractItemView::SingleSelection);
          list->setUniformItemSizes(true);
          const int id = layout.id;
          // A row chosen by a click or the keys, and a click on the row already chosen. The list taking
          // the focus makes a row current without choosing it, which is no command.
          connect(list, &QListWidget::itemSelectionChanged, this, [this, id, list] {
            // Clearing the selection also emits this signal, and that is no choice.
            if (!list->selectedItems().isEmpty()) Command(id);
          });
          connect(list, &QListWidget::itemClicked, this, [this, id] { Command(id); });
          c.widget = list;
          break;
        }
        case ControlKind::Icon: {
          // At most 32 pixels, and within the template's place.
          auto* label = new QLabel(this);
          // A place of 40 by 24 pixels gives a side of 24.
          const int side = std::min({32, place.width(), place.height()});
          QPixmap pixmap = QApplication::windowIcon().pixmap(side, side);
          if (!pixmap.isNull()) label->setPixmap(pixmap);
          place.setSize(QSize(side, side));
          c.widget = label;
          break;
        }
      }
      if (layout.flags & kControlFixedFont) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSize(font().pointSize());
        c.widget->setFont(fixed);
      }
      c.widget->setObjectName(QStringLiteral("control%1").arg(layout.id));
      c.widget->setProperty("controlId", layout.id);
      c.widget->setGeometry(place);
      if (layout.flags & kControlDisabled) c.widget->setEnabled(false);
      // Such controls can still be clicked into, but Tab passes them by. Radio buttons keep Qt's
      // policy whatever their flag says.
      if (tabStops && TakesFocus(layout.kind) && layout.kind != ControlKind::AutoRadioButton &&
          !(layout.flags & kControlTabStop))
        c.widget->setFocusPolicy(Qt::ClickFocus);
      if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
        int id = layout.id;
        // `clicked` comes from the user or from click(), not from setChecked, so CheckRadio and
        // SetChecked send no commands.
        connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id); });
      }
      controls_.push_back(std::move(c));
      controls_.back().rawText = caption;
    }
    // Texts of static controls and group boxes, now that a label can find the control its mnemonic
    // leads to (the next one that takes the focus).
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      Control& c = controls_[i];
      // An icon is a QLabel too, and setting a text would remove its pixmap.
      if (auto* label = qobject_cast<QLabel*>(c.widget); label && c.layout.kind != ControlKind::Icon) {
        if (c.rawText.contains(QLatin1Char('&')))
          for (std::size_t k = i + 1; k < controls_.size(); ++k)
            if (TakesFocus(controls_[k].layout.kind)) {
              label->setBuddy(controls_[k].widget);
              break;
            }
        label->setText(label->buddy() ? c.rawText : WithoutMnemonics(c.rawText));
      } else if (auto* box = qobject_cast<QGroupBox*>(c.widget)) {
        box->setTitle(WithoutMnemonics(c.rawText));
      }
    }
    // Group boxes go beneath the controls they frame, which they could otherwise cover and keep
    // from the mouse.
    for (QWidget* widget : behind) widget->lower();
    // The first control that takes the focus has it when the dialog opens, unless the procedure moves it.
    for (auto& c : controls_)
      if (TakesFocus(c.layout.kind) && c.widget->isEnabled() && c.widget->focusPolicy() & Qt::TabFocus) {
        c.widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) edit->selectAll();
        break;
      }
  }

  void SetButton(Control& c, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(c.widget);
    if (!button || !button->isCheckable()) return;
    // An exclusive group refuses to clear its checked button; clearing is the program's right.
    if (!checked && c.group && c.group->exclusive() && button->isChecked()) {
      // Exclusivity is lifted for this one change only, so that the user's next click again leaves
      // a single button checked.
      c.group->setExclusive(false);
      button->setChecked(false);
      c.group->setExclusive(true);
      return;
    }
    button->setChecked(checked);
  }

  Control* DefaultButton() {
    for (auto& c : controls_)
      if (c.layout.kind == ControlKind::DefaultPushButton) return &c;
    return nullptr;
  }

  // Once End has been called, the procedure hears nothing more, even from events still arriving
  // while the window closes.
  void Command(int id) {
    if (ended_) return;
    procedure_.OnCommand(*this, id);
  }

  // The first control with the id wins. kNoControlId finds nothing, even if a control carries it.
  Control* Find(int id) {
    for (auto& c : controls_)
      if (c.layout.id == id && id != kNoControlId) return &c;
    return nullptr;
  }
  const Control* Find(int id) const {
    for (const auto& c : controls_)
      if (c.layout.id == id && id != kNoControlId) return &c;
    return nullptr;
  }

  DialogProcedure& procedure_;
  DialogUnits units_;
  std::vector<Control> controls_;
  bool ended_ = false;
  bool running_ = false;
  // What Run returns unless End sets another result.
  int result_ = kDialogCancel;
};

}  // namespace

QFont DialogFont(const DialogTemplate& dialog) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  // Without a font name the size is 9 points, whatever fontPoints says; with one it is fontPoints,
  // or 8 if that is not positive. The name does not change the face.
  font.setPointSize(dialog.fontName.empty() ? 9 : (dialog.fontPoints > 0 ? dialog.fontPoints : 8));
  return font;
}

// A horizontal unit is a quarter of the average character width: with a width of 7, 50 units are
// 87.5, rounded to 88 pixels.
int DialogUnits::X(int units) const {
  return ScaleRounded(units, averageCharWidth, 4);
}
// A vertical unit is an eighth of the character height: with a height of 15, 14 units are 26.25,
// rounded to 26 pixels.
int DialogUnits::Y(int units) const {
  return ScaleRounded(units, charHeight, 8);
}

DialogUnits UnitsOf(const QFont& font) {
  QFontMetrics fm(font);
  int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  DialogUnits units;
  // 52 letters divided by 26 give twice the average width; adding 1 before halving rounds it. An
  // advance of 390 gives 15, then 16 / 2 = 8.
  units.averageCharWidth = (letters / 26 + 1) / 2;
  units.charHeight = fm.height();
  return units;
}

// Blocks until the dialog has ended. The procedure is held by reference and must live until then.
int RunTemplateDialog(QWidget* owner, const DialogTemplate& dialog, DialogProcedure& procedure) {
  TemplateDialog window(owner, dialog, procedure);
  return window.Run();
}

}  // namespace tabulon::qt
