// Helpers of the widget tests: a shown, active window around the widget under test, typing into an edit with
// real key events, and a prompter whose message box takes the keyboard focus while it is open, as a real box
// does.
#pragma once

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <ostream>

#include "jemanager/scripted_prompter.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace WidgetsTest {

// A top-level window holding the widget and a line edit that can take the focus from it.
class Window {
 public:
  explicit Window(QWidget* widget) {
    auto* layout = new QVBoxLayout(&top_);
    layout->addWidget(widget);
    other_ = new QLineEdit(&top_);
    other_->setObjectName(QStringLiteral("otherEdit"));
    layout->addWidget(other_);
    top_.show();
    QApplication::setActiveWindow(&top_);
  }
  QWidget& top() { return top_; }
  QLineEdit* other() { return other_; }

 private:
  QWidget top_;
  QLineEdit* other_;
};

// Focuses the edit, selects its text and types over it.
inline void typeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// While its box is open the focus is on another widget; when the box closes the focus comes back.
class FocusTakingPrompter : public JEditor::ScriptedPrompter {
 public:
  explicit FocusTakingPrompter(QWidget* box) : box_(box) {}
  int message(const Message& message) override {
    QWidget* before = QApplication::focusWidget();
    box_->setFocus();
    const int answer = ScriptedPrompter::message(message);
    if (before) before->setFocus();
    return answer;
  }

 private:
  QWidget* box_;
};

inline QStringList questionTexts(const JEditor::ScriptedPrompter& prompter) {
  QStringList texts;
  for (const auto& question : prompter.questions()) texts.append(question.caption + " | " + question.text);
  return texts;
}

}  // namespace WidgetsTest
