#include "jkworld/cell.h"

#include "jkstore/field_info.h"
#include "jkworld/mover.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"

namespace {

const JtKnowableDescription<JtCell> kCellKnowable("LJtStorable<JtCell>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtCell, "LJtKnowable<JtCell>;", JT_FIELD(JtCell, root_, "@LJtMover;"),
                        JT_FIELD(JtCell, environment_, "@LJtEnvironment;"),
                        JT_FIELD_FLAGS(JtCell, nbody_, "*LJtNBody;", FieldInfo::kTransient),
                        JT_FIELD_FLAGS(JtCell, updateList_, "*LJtUpdateList;", FieldInfo::kTransient))

JtCell::JtCell() : nbody_(nullptr), updateList_(nullptr) {}

JtCell::JtCell(unsigned int) : JtCell() { init(); }

JtCell::JtCell(JtRegBlank* blank) : JtKnowable<JtCell>(blank), nbody_(nullptr), updateList_(nullptr) {}

JtCell::JtCell(const JtCell& other)
    : JtKnowable<JtCell>(other),
      root_(other.root_),
      environment_(other.environment_),
      nbody_(nullptr),
      updateList_(nullptr) {}

JtCell::~JtCell() { delete updateList_; }

JtCell& JtCell::operator=(const JtCell& other) {
  JtKnowable<JtCell>::operator=(other);
  root_ = other.root_;
  environment_ = other.environment_;
  return *this;
}

void JtCell::init() {
  if (!updateList_) updateList_ = new JtUpdateList;
  if (root_.valid()) return;
  JtProtector<JtMover> root(new JtMover);
  root_ = root->self();
  root->cellRoot(true);
  root->cell(self());
}

void JtCell::loaded() { init(); }

bool JtCell::inScope() const { return JtWorld::theWorld()->inScope(self()); }

void JtCell::emptyUpdateList() {
  if (updateList_) updateList_->empty();
}

// The cells keep no body index here: no ray meets a body.
bool JtCell::intersect(const Maths::Rayf&, bool, unsigned int, JtMover*, JtIntersection&) { return false; }

// The cells keep no body index here: there is no entry to move.
void JtCell::update(JtBody*, Maths::Box3f*, Maths::Box3f*, JtCell*, JtCell*, bool) {}
