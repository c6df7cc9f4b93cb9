/*
 * Fills the combo box with the cluster's transforms and writes the chosen one's values into the
 * labels. Both the combo box and the frame buttons lead to showCurrentTransform, which starts from
 * the transform's own matrix and multiplies on the matrices of its parents and of the instance's
 * group as the frame requires. Position and orientation are then read back from the resulting
 * matrix. A change of the object refills the list first, because the display depends on the
 * current row.
 */
#include "cluster/cluster_transform_pp_impl.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <map>

#include "cluster/radians_to_degrees.h"
#include "cluster/transform_names.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/maths_helpers.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jserver/group.h"
#include "jserver/instance.h"

namespace JEditor {

namespace {

// Six significant digits hide the noise of widening a float: 0.1f shows as 0.1, and 1234567 as
// 1.23457e+06.
QString number(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

void showVector(QLabel* x, QLabel* y, QLabel* z, const Maths::Vec3f& values) {
  x->setText(number(values.x));
  y->setText(number(values.y));
  z->setText(number(values.z));
}

Maths::Matrix4f ownMatrix(const J::TransformIterator& at) {
  return MathsHelpers::matrix(at.position(), at.orientation(), at.scale());
}

// The order matters: callers pass the inner frame first and the outer one second.
Maths::Matrix4f times(const Maths::Matrix4f& a, const Maths::Matrix4f& b) {
  Maths::Matrix4f product;
  product.product(a, b);
  return product;
}

// The matrix carried from the transform up through each parent to a root. A walk longer than the cluster
// has transforms would run round a loop in a damaged tree, so it stops there.
Maths::Matrix4f inCluster(const J::Cluster& cluster, unsigned int index, Maths::Matrix4f matrix) {
  J::TransformIterator at = cluster.transforms();
  // An index the cluster does not have returns the matrix as it came.
  if (!at.index(index)) return matrix;
  const unsigned int most = cluster.transformCount();
  unsigned int parent = 0;
  // Moving the iterator to the parent lets the body read the parent's matrix and the next
  // getParent go one level higher. For the chain 2 below 1 below 0, a start at 2 gives M2 * M1,
  // then M2 * M1 * M0; at root 0 getParent fails and the loop ends.
  for (unsigned int steps = 0; steps < most && at.getParent(parent) && at.index(parent); ++steps) {
    matrix = times(matrix, ownMatrix(at));
  }
  return matrix;
}

QString itemText(unsigned int index, const QString& name, const QStringList& markups) {
  const QString namePart = name.isEmpty() ? QString() : QStringLiteral(", name:") + name;
  const QString markupPart = markups.isEmpty() ? QString() : QStringLiteral(", markup:") + markups.join(", ");
  // The three-argument form replaces all places in one pass, so a name that itself contains "%3"
  // stays as it is.
  return QStringLiteral("%1%2%3").arg(QString::number(index), namePart, markupPart);
}

}  // namespace

ClusterTransformPPImpl::ClusterTransformPPImpl(const J::Cluster& cluster, const J::Object& instance, bool,
                                               QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ClusterTransformPP(parent, name, flags), cluster_(cluster), instance_(instance) {
  // Set before the first display, which reads the buttons to choose the frame.
  rbLocal_->setChecked(true);
  rbWorld_->setEnabled(instance_.valid());
  connect(bgRelative_, &QButtonGroup::idClicked, this, &ClusterTransformPPImpl::onRBChanged);
  // This signal comes from a user's choice only, so setting the current row in code does not raise
  // it.
  connect(comboTransform_, qOverload<int>(&QComboBox::activated), this,
          &ClusterTransformPPImpl::onTransformActivated);
  // A virtual call from a constructor runs this class's version, even if a derived class overrides
  // it.
  onObjectChanged();
}

ClusterTransformPPImpl::~ClusterTransformPPImpl() = default;

void ClusterTransformPPImpl::onObjectChanged() {
  BusyMark busy;
  fillTransformList();
  showCurrentTransform();
}

void ClusterTransformPPImpl::onTransformActivated(int) {
  if (!filling_) showCurrentTransform();
}

void ClusterTransformPPImpl::onRBChanged(int) {
  if (!filling_) showCurrentTransform();
}

// Each transform adds exactly one row, in iterator order, so the row number is also the transform
// index; showCurrentTransform relies on that, and sorting or filtering the rows would break it.
void ClusterTransformPPImpl::fillTransformList() {
  filling_ = true;
  comboTransform_->clear();
  const std::map<unsigned int, QStringList> markups = transformMarkups(cluster_);
  unsigned int index = 0;
  for (J::TransformIterator at = cluster_.transforms(); at.valid(); at.next(), ++index) {
    const auto onIt = markups.find(index);
    comboTransform_->addItem(
        itemText(index, transformDesignName(cluster_, index), onIt == markups.end() ? QStringList() : onIt->second));
  }
  if (comboTransform_->count() > 0) comboTransform_->setCurrentIndex(0);
  filling_ = false;
}

void ClusterTransformPPImpl::showCurrentTransform() {
  if (comboTransform_->count() == 0) {
    clearValues();
    return;
  }
  const int current = comboTransform_->currentIndex();
  J::TransformIterator at = cluster_.transforms();
  // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
  if (current < 0 || !at.index(static_cast<unsigned int>(current))) return;
  const Maths::Vec3f scale = at.scale();
  Maths::Matrix4f matrix = ownMatrix(at);
  // The world frame needs this step too: the walk leads up to the cluster, and only then can the
  // group's matrix be applied.
  if (rbWorld_->isChecked() || rbCluster_->isChecked()) matrix = inCluster(cluster_, current, matrix);
  if (rbWorld_->isChecked() && instance_.valid()) {
    // The world matrix is that of the group holding the instance, and it is the outermost factor.
    matrix = times(matrix, MathsHelpers::worldMatrix(J::Instance::cast(instance_).group()));
  }

  // The translation lies in row 3 of the matrix, so the position shown follows the chosen frame.
  showVector(lbl_px_, lbl_py_, lbl_pz_, Maths::Vec3f(matrix[3].x, matrix[3].y, matrix[3].z));
  // Taken from the combined matrix, so the quaternion and the Euler angles also follow the chosen
  // frame, unlike the scale.
  const Maths::Quat4f orientation(matrix, false);
  showVector(lbl_oex_, lbl_oey_, lbl_oez_, radiansToDegrees(MathsHelpers::quatToEulerYXZ(orientation)));
  lbl_oqx_->setText(number(orientation.x));
  lbl_oqy_->setText(number(orientation.y));
  lbl_oqz_->setText(number(orientation.z));
  lbl_oqw_->setText(number(orientation.w));
  showVector(lbl_sx_, lbl_sy_, lbl_sz_, scale);
  QLabel* const cells[4][4] = {{lbl_m00_, lbl_m01_, lbl_m02_, lbl_m03_},
                               {lbl_m10_, lbl_m11_, lbl_m12_, lbl_m13_},
                               {lbl_m20_, lbl_m21_, lbl_m22_, lbl_m23_},
                               {lbl_m30_, lbl_m31_, lbl_m32_, lbl_m33_}};
  for (unsigned int row = 0; row < 4; ++row) {
    const Maths::Vec4<float>& values = matrix[row];
    cells[row][0]->setText(number(values.x));
    cells[row][1]->setText(number(values.y));
    cells[row][2]->setText(number(values.z));
    cells[row][3]->setText(number(values.w));
  }
}

// Left from an earlier transform, the values would pass for this cluster's.
void ClusterTransformPPImpl::clearValues() {
  // Value labels are told from captions by the "lbl_" prefix of their object names; a new value
  // label needs it too, or it would keep its old text.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->objectName().startsWith(QLatin1String("lbl_"))) label->clear();
  }
}

}  // namespace JEditor
