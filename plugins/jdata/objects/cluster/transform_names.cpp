/*
 * Looks up the names tied to a cluster's transforms: one function asks the knowledge base about a
 * single transform, the other gathers the markups of all transforms in one pass.
 */
#include "cluster/transform_names.h"

#include "common/anim_target.h"
#include "jserver/concept.h"

namespace JEditor {

QString transformDesignName(const J::Cluster& cluster, unsigned int index) {
  const J::Concept subject(cluster);
  // Index 3 asks for "_Tools_ClusterIdx_3".
  const J::Concept relation(QStringLiteral("_Tools_ClusterIdx_%1").arg(index).toUtf8().constData());
  if (!subject.valid() || !relation.valid()) return QString();
  const J::Query query = J::Query::create(subject, relation);
  if (!query.valid()) return QString();
  return QString::fromUtf8(static_cast<const char*>(J::Concept::valueAsText(query.current())));
}

std::map<unsigned int, QStringList> transformMarkups(const J::Cluster& cluster) {
  std::map<unsigned int, QStringList> markups;
  const AnimTarget target = createAnimTarget(J::AnimationBundle(), cluster);
  if (!target) return markups;
  const unsigned int count = target->markupCount();
  for (unsigned int entry = 0; entry < count; ++entry) {
    const char* name = nullptr;
    int transformIndex = -1;
    // The sign is tested before the cast below, which would turn -1 into 4294967295 and file the
    // name under a transform that does not exist.
    if (!target->markup(entry, &name, &transformIndex) || transformIndex < 0) continue;
    // The first markup of a transform creates its list; later ones are appended, so a transform
    // can carry several.
    markups[static_cast<unsigned int>(transformIndex)].append(QString::fromUtf8(name));
  }
  return markups;
}

}  // namespace JEditor
