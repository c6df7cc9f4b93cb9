/*
 * Makes animations through the run-time handles and turns menus into plain texts, so that a test
 * can compare a whole menu with one string list. Keys are written between open and close and the
 * segments follow; the plinth's animation goes through the same slide, and both menu functions
 * walk submenus by calling themselves.
 */
#include "anim_support.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "jserver/playback.h"

namespace JDataTest {

J::Animation slideAnimation(const char* name, const Maths::Vec3<float>& from, const Maths::Vec3<float>& by,
                            float seconds, const J::Database& database) {
  J::Animation animation = J::Animation::create(name, database);
  animation.open();
  animation.addKey(0, J::Animation::kLinear, 0.0f, Maths::Vec4<float>(from.x, from.y, from.z, 1.0f));
  // Keys hold absolute positions: a start at x = 2 moved by 1.5 ends at 3.5.
  animation.addKey(0, J::Animation::kLinear, seconds,
                   Maths::Vec4<float>(from.x + by.x, from.y + by.y, from.z + by.z, 1.0f));
  animation.addKey(1, J::Animation::kLinear, 0.0f, Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(2, J::Animation::kLinear, 0.0f, Maths::Vec4<float>(1.0f, 1.0f, 1.0f, 1.0f));
  animation.close();
  // For two seconds, "away" covers 0 to 1 and "back" 1 to 2, both on the same outward slide.
  animation.addSegment("away", 0.0f, seconds / 2);
  animation.addSegment("back", seconds / 2, seconds);
  return animation;
}

J::Animation animatePlinth(const J::Database& database) {
  const J::Group plinth = J::Group::find("plinth");
  J::AnimationBundle::create("plinth", database).addEntry(plinth, 0);
  return slideAnimation("plinth", plinth.position(), Maths::Vec3<float>(1.5f, 0.0f, 0.0f), 2.0f, database);
}

QStringList menuTexts(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      texts.append(QStringLiteral("-"));
    } else if (action->menu()) {
      texts.append(action->text() + QStringLiteral(">(") + menuTexts(*action->menu()).join(", ") +
                   QStringLiteral(")"));
    } else {
      texts.append(action->text());
    }
  }
  return texts;
}

QAction* menuEntry(const QMenu& menu, const QString& path) {
  // "A/B/C" splits into "A" and "B/C"; a text with a slash of its own cannot be reached.
  const QString first = path.section(QLatin1Char('/'), 0, 0);
  const QString rest = path.section(QLatin1Char('/'), 1);
  for (QAction* action : menu.actions()) {
    if (action->text() != first) continue;
    if (rest.isEmpty()) return action;
    return action->menu() ? menuEntry(*action->menu(), rest) : nullptr;
  }
  return nullptr;
}

}  // namespace JDataTest
